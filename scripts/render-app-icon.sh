#!/usr/bin/env bash
# Renders the application icon's PNG sizes (data/icons/png) from its SVG, with
# GDK's own SVG loader. Run after changing data/icons/com.example.verdalo_app.svg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
/usr/bin/python3 - "$root/data/icons" <<'PY'
import sys
import gi
gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf
icons = sys.argv[1]
for size in (16, 24, 32, 48, 64, 128, 256):
    image = GdkPixbuf.Pixbuf.new_from_file_at_scale(f"{icons}/com.example.verdalo_app.svg", size, size, True)
    image.savev(f"{icons}/png/com.example.verdalo_app-{size}.png", "png", [], [])
PY
