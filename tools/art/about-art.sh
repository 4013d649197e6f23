#!/usr/bin/env bash
# Draws the about window's artwork into assets/ui/about.png, and at twice its size into
# about@2x.png. Run by hand; the PNGs are committed. The version is not drawn here: the window
# shows the build's own.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../assets/ui"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
. "$here/scale.sh"

for scale in 1 2; do
  at $scale
  convert -size "$(l 480)x$(l 300)" gradient:'#eaf5f8'-'#ffffff' \
    -fill '#0f5e6e' -draw "rectangle $(p 0),$(p 0) $(p 480),$(p 96)" \
    -fill '#2f8fb0' -draw "polygon $(p 0),$(p 96) $(p 480),$(p 60) $(p 480),$(p 96)" \
    -fill 'rgba(255,255,255,0.12)' -draw "circle $(p 420),$(p 20) $(p 470),$(p 20)" -draw "circle $(p 60),$(p 90) $(p 80),$(p 90)" \
    -fill none -stroke '#2f8fb0' -strokewidth "$(l 3)" -draw "roundrectangle $(p 34),$(p 128) $(p 96),$(p 196) $(l 6),$(l 6)" \
    -stroke '#2f8fb0' -strokewidth "$(l 2)" -draw "line $(p 65),$(p 128) $(p 65),$(p 196)" \
    -draw "line $(p 44),$(p 146) $(p 58),$(p 146)" -draw "line $(p 44),$(p 158) $(p 58),$(p 158)" \
    -draw "line $(p 72),$(p 146) $(p 88),$(p 146)" -draw "line $(p 72),$(p 158) $(p 88),$(p 158)" \
    -fill '#f2b01e' -stroke none \
    -draw "polygon $(p 80),$(p 186) $(p 96),$(p 206) $(p 112),$(p 180) $(p 106),$(p 176) $(p 96),$(p 194) $(p 86),$(p 180)" \
    -font "$font" -fill white -pointsize "$(l 38)" -annotate +"$(l 30)"+"$(l 58)" 'Prepdesk' \
    -pointsize "$(l 15)" -annotate +"$(l 32)"+"$(l 84)" '职业资格考试学习与模拟系统' \
    -fill '#1f2d33' -pointsize "$(l 16)" -annotate +"$(l 128)"+"$(l 146)" '章节练习 · 法规考点 · 模拟考试' \
    -pointsize "$(l 16)" -annotate +"$(l 128)"+"$(l 172)" '学习计划 · 学习日志 · 成绩统计' \
    -fill '#5a6b70' -pointsize "$(l 12)" -annotate +"$(l 128)"+"$(l 234)" '© 2026 Prepdesk 开发组  保留所有权利' \
    "$out/$(named about.png)"
done
