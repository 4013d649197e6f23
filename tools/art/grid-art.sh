#!/usr/bin/env bash
# Draws the question-grid and type-tab pictures of the practice windows into assets/pic, each
# also at twice its size (name@2x.bmp). Cells: pale = unanswered, green with a tick = right, red
# with a cross = wrong; the pressed versions carry a dark outline. The cell number is drawn by the
# button over the picture. Run by hand when the artwork changes; the BMP files are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../assets/pic"
. "$here/scale.sh"
mkdir -p "$out"

# cell FILE TOP BOTTOM BORDER BORDERWIDTH MARK
cell() {
  local file=$1 top=$2 bottom=$3 border=$4 bw=$5 mark=$6
  local W=44 H=32 args=()
  case $mark in
    tick) args=(-stroke '#1e7a3c' -strokewidth "$(l 2.5)" -fill none
                -draw "polyline $(p 31),$(p 23) $(p 35),$(p 27) $(p 41),$(p 18)") ;;
    cross) args=(-stroke '#b3261e' -strokewidth "$(l 2.5)" -draw "line $(p 32),$(p 19) $(p 40),$(p 27)"
                 -draw "line $(p 40),$(p 19) $(p 32),$(p 27)") ;;
  esac
  convert -size "$(l $W)x$(l $H)" gradient:"$top"-"$bottom" \
    -fill none -stroke "$border" -strokewidth "$(l "$bw")" \
    -draw "roundrectangle $(p $(( bw / 2 ))),$(p $(( bw / 2 ))) $(p $(( W - 1 - bw / 2 ))),$(p $(( H - 1 - bw / 2 ))) $(l 5),$(l 5)" \
    "${args[@]}" -type TrueColor "BMP3:$out/$(named "$file")"
}

for scale in 1 2; do
  at $scale
  # Released: light surfaces with a thin border.
  cell qorvup.bmp '#ffffff' '#e8f1f3' '#9dbdc6' 1 none
  cell qorvyes.bmp '#e9f8ec' '#bfe6c8' '#4fa865' 1 tick
  cell qorvno.bmp '#fdeeec' '#f4c4be' '#cf5a4e' 1 cross
  # Pressed (the question on screen): a shade deeper, inverted light, dark teal outline.
  cell qorvdw.bmp '#cfe4ea' '#f2f8fa' '#0f5e6e' 3 none
  cell qorvdw_r.bmp '#a9dcb6' '#e3f5e7' '#0f5e6e' 3 tick
  cell qorvdw_w.bmp '#f1b3ab' '#fbe6e3' '#0f5e6e' 3 cross

  # Type tabs: released pale with a teal edge, pressed deep teal (the caption turns white).
  TW=120 TH=26
  convert -size "$(l $TW)x$(l $TH)" gradient:'#ffffff'-'#deebef' -fill none -stroke '#8fb3bd' -strokewidth "$(l 1)" \
    -draw "roundrectangle $(p 0),$(p 0) $(p $(( TW - 1 ))),$(p $(( TH - 1 ))) $(l 6),$(l 6)" \
    -type TrueColor "BMP3:$out/$(named qorvtxup.bmp)"
  convert -size "$(l $TW)x$(l $TH)" gradient:'#1f7894'-'#3a9dbd' -fill none -stroke '#0f5e6e' -strokewidth "$(l 2)" \
    -draw "roundrectangle $(p 1),$(p 1) $(p $(( TW - 2 ))),$(p $(( TH - 2 ))) $(l 6),$(l 6)" \
    -type TrueColor "BMP3:$out/$(named qorvtxdw.bmp)"
done
