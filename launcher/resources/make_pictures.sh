#!/bin/sh
# Draws the launcher's pictures as PNG files: the banner (482 x 60), the program icon (48 x 48,
# and 128 x 128 for the desktop's icon theme) and the glyphs of the three start buttons
# (32 x 32). Run from this folder; needs ImageMagick and the DejaVu fonts.
set -e

# Icon: an orange disc with a white doorway (the suite's front door) and a green mend mark.
draw_icon() {
  size=$1; out=$2
  convert -size 128x128 xc:none \
    -fill '#ff7f3f' -stroke '#a9461a' -strokewidth 4 -draw "circle 64,64 64,6" \
    -stroke none -fill white -draw "roundrectangle 40,30 88,104 8,8" \
    -fill '#ff7f3f' -draw "rectangle 50,42 78,104" \
    -fill white -draw "circle 72,76 72,72" \
    -stroke '#1f8f3a' -strokewidth 10 -fill none -draw "polyline 70,100 84,114 112,82" \
    -resize ${size}x${size} -depth 8 "$out"
}
draw_icon 48 icon.png
draw_icon 128 icon-128.png

# Glyph of the DBF button: a table sheet with a header row and a grid.
convert -size 32x32 xc:none \
  -fill '#fdfdfd' -stroke '#35506e' -strokewidth 2 -draw "roundrectangle 3,5 29,27 2,2" \
  -stroke none -fill '#3f7fc9' -draw "rectangle 4,6 28,11" \
  -stroke '#9db3cc' -strokewidth 1 \
  -draw "line 4,16 28,16" -draw "line 4,21 28,21" -draw "line 12,12 12,26" -draw "line 20,12 20,26" \
  -depth 8 glyph-dbf.png

# Glyph of the Access button: a database drum.
convert -size 32x32 xc:none \
  -fill '#b8323a' -stroke '#6e1d22' -strokewidth 1.5 \
  -draw "rectangle 6,8 26,24" -draw "ellipse 16,24 10,4 0,180" \
  -stroke none -draw "rectangle 6.8,8 25.2,24" \
  -stroke '#6e1d22' -draw "line 6,8 6,24" -draw "line 26,8 26,24" \
  -fill '#e06a70' -draw "ellipse 16,8 10,4 0,360" \
  -stroke '#f3c4c6' -strokewidth 1 -fill none -draw "ellipse 16,16 10,4 0,180" \
  -depth 8 glyph-mdb.png

# Glyph of the help button: a blue disc with a question mark.
convert -size 32x32 xc:none \
  -fill '#2f6fbf' -stroke '#1d4378' -strokewidth 1.5 -draw "circle 16,16 16,2" \
  -stroke none -fill white -font DejaVu-Sans-Bold -pointsize 20 -gravity center -annotate +0+1 '?' \
  -depth 8 glyph-help.png

# Banner: an orange band that darkens to the right, the icon, the suite's name and a line.
convert -size 60x482 gradient:'#ff9a66'-'#ff7f3f' -rotate -90 +repage -depth 8 \
  icon.png -geometry +10+6 -composite \
  -font DejaVu-Sans-Bold -pointsize 24 -fill white -annotate +68+31 'Sondrake' \
  -font DejaVu-Sans -pointsize 12 -fill '#fff1e8' -annotate +70+50 'Repair tools for damaged DBF tables and Access databases' \
  banner.png
