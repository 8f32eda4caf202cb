#!/bin/sh
# Draws the 16 frames of the repair animation (48 x 48 PNG): a table drum with a scanning
# band moving down it and a spark circling it. Run from this folder; needs ImageMagick.
set -e
for i in $(seq 1 16); do
  a=$(awk -v i="$i" 'BEGIN { printf "%.3f", (i - 1) * 3.14159265 / 8 }')
  x=$(awk -v a="$a" 'BEGIN { printf "%d", 24 + 19 * cos(a) }')
  y=$(awk -v a="$a" 'BEGIN { printf "%d", 24 + 19 * sin(a) }')
  band=$(( 13 + ((i - 1) % 8) * 3 ))
  convert -size 48x48 xc:none \
    -fill '#2f6db5' -stroke '#1b3f6b' -strokewidth 1 \
    -draw "rectangle 12,12 36,36" \
    -draw "ellipse 24,36 12,4 0,180" \
    -fill '#5b95d8' -draw "ellipse 24,12 12,4 0,360" \
    -stroke none -fill '#ffffff80' -draw "rectangle 13,$band 35,$((band + 2))" \
    -fill '#ff8a1e' -stroke '#a34d00' -draw "circle $x,$y $((x + 3)),$y" \
    "animate/frame$(printf %02d "$i").png"
done
