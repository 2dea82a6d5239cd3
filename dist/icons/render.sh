#!/usr/bin/env bash
# Renders the program icon dorvane.svg to the PNG sizes installed into the
# hicolor theme (png/dorvane-SIZE.png). Run after changing the SVG and commit
# the PNGs; the build only copies them. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p png
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" dorvane.svg -o "png/dorvane-$size.png"
done
