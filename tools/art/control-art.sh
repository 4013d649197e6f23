#!/usr/bin/env bash
# Draws the pictures of the program's own controls into assets/ui: the arrow of drop-down lists
# (list-arrow.png, and list-arrow-off.png for a disabled list), a small chevron in the style's
# deep teal, each also at twice its size (name@2x.png). Run by hand when the artwork changes;
# the PNGs are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../assets/ui"
. "$here/scale.sh"
mkdir -p "$out"

# arrow FILE COLOUR: drawn at 48 x 32 and scaled down for smooth edges.
arrow() {
  convert -size 48x32 xc:none -fill none -stroke "$2" -strokewidth 7 \
    -draw 'stroke-linecap round stroke-linejoin round polyline 8,8 24,24 40,8' \
    -resize "$(l 12)x$(l 8)" "$out/$(named "$1")"
}
for scale in 1 2; do
  at $scale
  arrow list-arrow.png '#0f5e6e'
  arrow list-arrow-off.png '#9aa8ad'
done
