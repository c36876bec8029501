#!/usr/bin/env bash
# Installs the Debian 12 packages Verdalo needs to build, run and test.
# Idempotent and non-interactive: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang ccache
  libgtk-3-dev libgtkmm-3.0-dev libsoup-3.0-dev glib-networking librsvg2-common
  libxml2-dev nlohmann-json3-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gettext xvfb xauth xdotool imagemagick gnutls-bin libgnutls28-dev at-spi2-core dbus python3-pyatspi
  fonts-dejavu-core adwaita-icon-theme
  desktop-file-utils appstream lintian help2man dpkg-dev file x11-utils devscripts
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
