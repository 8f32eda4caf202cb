#!/bin/sh
# Draws HVN's banner (523 x 60) and program icon (48 x 48) as PNG files. Run from this folder;
# needs ImageMagick and the DejaVu fonts.
set -e
# Icon: a table sheet (header row and grid) with a green mend mark.
convert -size 48x48 xc:none \
  -fill '#fdfdfd' -stroke '#35506e' -strokewidth 2 -draw "roundrectangle 5,7 43,41 3,3" \
  -stroke none -fill '#3f7fc9' -draw "rectangle 6,8 42,15" \
  -stroke '#9db3cc' -strokewidth 1 \
  -draw "line 6,23 42,23" -draw "line 6,31 42,31" -draw "line 18,16 18,40" -draw "line 30,16 30,40" \
  -stroke '#1f8f3a' -strokewidth 4 -fill none -draw "polyline 22,30 28,36 40,22" \
  -depth 8 icon.png
# Banner: a blue band that fades to the right, the icon, the product name and a line.
convert -size 60x523 gradient:'#6fa3dd'-'#1d4f8c' -rotate -90 +repage -depth 8 \
  icon.png -geometry +10+6 -composite \
  -font DejaVu-Sans-Bold -pointsize 24 -fill white -annotate +68+31 'Halvern' \
  -font DejaVu-Sans -pointsize 12 -fill '#dce9f8' -annotate +70+50 'Recovers what damaged dBASE and FoxPro tables still hold' \
  banner.png
