#!/usr/bin/env bash
# Installs what is missing, builds Verdalo for the local sandbox service, starts
# the sandbox and opens the application; the sandbox stops when the app closes.
#
# Settings (environment):
#   VDL_SANDBOX_PORT    port of the sandbox on 127.0.0.1, built into the app (default 8443)
#   VDL_RUN_BUILD_DIR   build folder (default build/ in the checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VDL_RUN_BUILD_DIR:-$root/build}
port=${VDL_SANDBOX_PORT:-8443}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/gen-certs.sh" "$build/certs"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVDL_BUILD_TESTS=OFF -DVDL_BUILD_BENCH=OFF \
  -DVDL_API_URL="https://localhost:$port/service.asmx" \
  -DVDL_EXTRA_CA_FILE="$build/certs/ca.pem"
cmake --build "$build" -j "$(nproc)" --target verdalo_app app verdalo-sandbox

xvfb_pid=""
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting a private Xvfb display (set DISPLAY to use your desktop)." >&2
  source "$root/scripts/xvfb.sh"
  start_xvfb
  xvfb_pid=$VDL_XVFB_PID
fi

# Stops what this script started, by process id: the sandbox and the private
# X server (this trap replaces the one scripts/xvfb.sh set).
sandbox_pid=""
stop_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop_process "$sandbox_pid"
  stop_process "$xvfb_pid"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ -x "$build/bin/verdalo-sandbox" ]; then
  # The sandbox logs one line per request; the log stays in the build folder.
  sandbox_log="$build/sandbox.log"
  "$build/bin/verdalo-sandbox" --port "$port" \
    --cert "$build/certs/server.pem" --key "$build/certs/server-key.pem" >"$sandbox_log" 2>&1 &
  sandbox_pid=$!
  # Start the application only once the sandbox answers, or say why it did not start.
  for _ in $(seq 1 300); do
    grep -q "listening on" "$sandbox_log" && break
    if ! kill -0 "$sandbox_pid" 2>/dev/null; then
      cat "$sandbox_log" >&2
      echo "The sandbox did not start (see above); set VDL_SANDBOX_PORT to use another port." >&2
      sandbox_pid=""
      exit 1
    fi
    sleep 0.1
  done
  cat "$sandbox_log"
  echo "(sandbox log: $sandbox_log)"
fi

"$build/bundle/verdalo_app" "$@"
