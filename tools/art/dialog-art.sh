#!/usr/bin/env bash
# Draws the message dialog's pictures (title strip, four 32x32 icons) into assets/ui, each also at
# twice its size (name@2x.png); the title strip also heads the framed secondary windows, the icons
# also go to the system message boxes. Run by hand when the artwork changes; the PNGs are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../assets/ui"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
. "$here/scale.sh"
mkdir -p "$out"

for scale in 1 2; do
  at $scale
  # Title strip: deep teal to sea blue, with a soft light band and fine diagonal lines.
  lines=""
  for x in $(seq -40 12 480); do lines+="line $(p "$x"),$(p 34) $(p $((x+34))),$(p 0) "; done
  convert -size "$(l 480)x$(l 34)" gradient:'#0f5e6e'-'#2f8fb0' \
    \( -size "$(l 480)x$(l 34)" xc:none -fill 'rgba(255,255,255,0.10)' -draw "rectangle $(p 0),$(p 0) $(p 480),$(p 12)" \) -composite \
    \( -size "$(l 480)x$(l 34)" xc:none -stroke 'rgba(255,255,255,0.06)' -strokewidth "$(l 1)" \
       -draw "$lines" \) -composite \
    "$out/$(named dlg-title.png)"

  # The icons are drawn on a canvas of twice their size and scaled down, for smooth edges; the
  # drawing is written for the 64-pixel canvas of the 32-pixel icon and D scales it.
  icon=$(( 32 * scale ))
  D=$scale
  q() { awk -v v="$1" -v s="$D" 'BEGIN { printf "%g", v * s + (s - 1) / 2 }'; }
  w() { awk -v v="$1" -v s="$D" 'BEGIN { printf "%g", v * s }'; }
  c=$(w 64)
  # Information: blue disc with a white "i".
  convert -size ${c}x${c} xc:none -fill '#2b7bd6' -stroke '#1a5aa6' -strokewidth "$(w 2)" -draw "circle $(q 32),$(q 32) $(q 32),$(q 3)" \
    -stroke none -fill white -draw "circle $(q 32),$(q 18) $(q 32),$(q 13)" -draw "roundrectangle $(q 27),$(q 26) $(q 37),$(q 50) $(w 3),$(w 3)" \
    -resize ${icon}x${icon} "$out/$(named icon-info.png)"
  # Warning: amber triangle with a dark "!".
  convert -size ${c}x${c} xc:none -fill '#f2b01e' -stroke '#c48708' -strokewidth "$(w 2)" \
    -draw "polygon $(q 32),$(q 4) $(q 61),$(q 58) $(q 3),$(q 58)" \
    -stroke none -fill '#3b2a05' -draw "roundrectangle $(q 29),$(q 20) $(q 35),$(q 43) $(w 2),$(w 2)" -draw "circle $(q 32),$(q 50) $(q 32),$(q 46)" \
    -resize ${icon}x${icon} "$out/$(named icon-warning.png)"
  # Error: red disc with a white cross.
  convert -size ${c}x${c} xc:none -fill '#d83b32' -stroke '#a5241d' -strokewidth "$(w 2)" -draw "circle $(q 32),$(q 32) $(q 32),$(q 3)" \
    -stroke white -strokewidth "$(w 7)" -draw "line $(q 21),$(q 21) $(q 43),$(q 43)" -draw "line $(q 43),$(q 21) $(q 21),$(q 43)" \
    -resize ${icon}x${icon} "$out/$(named icon-error.png)"
  # Question: teal disc with a white "?".
  convert -size ${c}x${c} xc:none -fill '#1f9a8a' -stroke '#137265' -strokewidth "$(w 2)" -draw "circle $(q 32),$(q 32) $(q 32),$(q 3)" \
    -fill white -stroke white -strokewidth "$(w 3)" -font "$font" -pointsize "$(w 42)" -gravity center -annotate +0+"$(w 1)" '?' \
    -resize ${icon}x${icon} "$out/$(named icon-question.png)"
done
