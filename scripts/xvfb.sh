# Sourced by the scripts: start_xvfb starts a private X server when none is set,
# waits for it to be ready, exports DISPLAY and stops it when the shell exits.
start_xvfb() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${VDL_FORCE_XVFB:-}" ]; then return 0; fi
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  VDL_XVFB_PID=$!
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
  trap 'kill "$VDL_XVFB_PID" 2>/dev/null || true' EXIT
}
