# Shared by the art scripts: draws each picture at its size and at twice its size, the second
# saved as "name@2x.ext" beside the first for screens that scale by two.
#   at SCALE     sets the scale the helpers below use (1 or 2)
#   p VALUE      a coordinate at that scale (pixel centres stay on pixel centres)
#   l VALUE      a length (stroke, radius, size) at that scale
#   named FILE   FILE with "@2x" before its extension when drawing at twice the size
S=1
at() { S=$1; }
p() { awk -v v="$1" -v s="$S" 'BEGIN { printf "%g", v * s + (s - 1) / 2 }'; }
l() { awk -v v="$1" -v s="$S" 'BEGIN { printf "%g", v * s }'; }
named() { if [ "$S" = 1 ]; then echo "$1"; else echo "${1%.*}@${S}x.${1##*.}"; fi; }
