#!/usr/bin/env bash
# Draws the exam answer sheet's "answered" picture (qorvover.bmp, and qorvover@2x.bmp at twice
# the size) into assets/pic, in the same cell style as the practice grid: a pale blue surface
# with a filled dot, meaning an answer is recorded but not yet marked. The other six sheet
# pictures are the practice grid's (tools/art/grid-art.sh). Run by hand when the artwork
# changes; the BMPs are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../assets/pic"
. "$here/scale.sh"
mkdir -p "$out"

W=44 H=32
for scale in 1 2; do
  at $scale
  convert -size "$(l $W)x$(l $H)" gradient:'#e6f0fb'-'#bcd3ee' \
    -fill none -stroke '#4f7fb8' -strokewidth "$(l 1)" \
    -draw "roundrectangle $(p 0),$(p 0) $(p $(( W - 1 ))),$(p $(( H - 1 ))) $(l 5),$(l 5)" \
    -fill '#2d5f9a' -stroke none -draw "circle $(p 36),$(p 23) $(p 39),$(p 23)" \
    -type TrueColor "BMP3:$out/$(named qorvover.bmp)"
done
