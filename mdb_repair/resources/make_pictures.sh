#!/bin/sh
# Draws MRV's banner (479 x 60) and program icon (48 x 48) as PNG files. Run from this folder;
# needs ImageMagick and the DejaVu fonts.
set -e
# Icon: a database drum (three stacked discs) with a green mend mark.
convert -size 48x48 xc:none \
  -fill '#f6f1ea' -stroke '#7a3b12' -strokewidth 2 \
  -draw "rectangle 8,12 36,38" \
  -draw "ellipse 22,38 14,5 0,180" \
  -stroke none -fill '#f6f1ea' -draw "rectangle 9,12 35,37" \
  -stroke '#7a3b12' -strokewidth 2 -fill none \
  -draw "line 8,12 8,38" -draw "line 36,12 36,38" \
  -draw "ellipse 22,38 14,5 0,180" \
  -stroke '#c9793f' -strokewidth 1 -draw "ellipse 22,21 14,5 0,180" -draw "ellipse 22,29 14,5 0,180" \
  -stroke '#7a3b12' -strokewidth 2 -fill '#ff7f3f' -draw "ellipse 22,12 14,5 0,360" \
  -stroke '#1f8f3a' -strokewidth 4 -fill none -draw "polyline 26,32 32,38 44,24" \
  -depth 8 icon.png
# Banner: the panel's orange (red 255, green 127, blue 63) deepening to the right, the icon,
# the product name and a line.
convert -size 60x479 gradient:'#ff9a66'-'#ff7f3f' -rotate -90 +repage -depth 8 \
  icon.png -geometry +10+6 -composite \
  -font DejaVu-Sans-Bold -pointsize 24 -fill white -annotate +68+31 'Miravel' \
  -font DejaVu-Sans -pointsize 12 -fill '#fff1e6' -annotate +70+50 'Recovers the tables and relations of damaged Access databases' \
  banner.png
