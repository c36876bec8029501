#!/usr/bin/env bash
# Runs a test program on a private D-Bus session bus with the GTK accessibility
# bridge on, so that an AT-SPI client can attach to it as a screen reader does.
set -euo pipefail
export NO_AT_BRIDGE=0
exec dbus-run-session -- "$@"
