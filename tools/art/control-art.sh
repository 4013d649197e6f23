#!/usr/bin/env bash
# Draws the pictures of the program's own controls into assets/ui: the arrow of drop-down lists
# (list-arrow.png, and list-arrow-off.png for a disabled list), a small chevron in the style's
# deep teal. Run by hand when the artwork changes; the PNGs are committed.
set -euo pipefail
out="$(cd "$(dirname "$0")/../.." && pwd)/assets/ui"
mkdir -p "$out"

# arrow FILE COLOUR: drawn at four times the size and scaled down for smooth edges.
arrow() {
  convert -size 48x32 xc:none -fill none -stroke "$2" -strokewidth 7 \
    -draw 'stroke-linecap round stroke-linejoin round polyline 8,8 24,24 40,8' -resize 12x8 "$out/$1"
}
arrow list-arrow.png '#0f5e6e'
arrow list-arrow-off.png '#9aa8ad'
