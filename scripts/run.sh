#!/usr/bin/env bash
# Installs what is missing, builds Verdalo for the local sandbox service, starts
# the sandbox and opens the application; the sandbox stops when the app closes.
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

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting a private Xvfb display (set DISPLAY to use your desktop)." >&2
  source "$root/scripts/xvfb.sh"
  start_xvfb
fi

sandbox_pid=""
if [ -x "$build/bin/verdalo-sandbox" ]; then
  "$build/bin/verdalo-sandbox" --port "$port" \
    --cert "$build/certs/server.pem" --key "$build/certs/server-key.pem" &
  sandbox_pid=$!
fi
cleanup() { [ -n "$sandbox_pid" ] && kill "$sandbox_pid" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM

"$build/bundle/verdalo_app" "$@"
