#!/bin/sh
# Draws the panel's pictures (our own artwork). Needs ImageMagick and
# fonts-liberation. Run from any folder; writes next to this script.
set -eu
cd "$(dirname "$0")"
FONT=Liberation-Sans-Bold
NAVY='#1a2c5e'

# Splash background, 520 x 400: navy band on the left, light panel where the
# card picture and the texts go.
convert -size 520x400 gradient:'#f4f6fa'-'#c9d2e3' \
    -fill "$NAVY" -draw 'rectangle 0,0 52,399' \
    -fill '#2f4a8f' -draw 'rectangle 53,0 58,399' \
    -fill none -stroke '#8a98b8' -strokewidth 1 -draw 'rectangle 62,34 515,241' \
    -stroke none -fill white -font "$FONT" -pointsize 13 \
    -draw "translate 33,390 rotate -90 text 0,0 'QUORVEL  INSTRUMENTS'" \
    -define png:color-type=2 PNG24:fp_splash.png

# The card, 452 x 194: green board, gold edge fingers, a front connector,
# driver chips, a FIFO memory and status lamps.
convert -size 452x194 xc:'#e8ecf2' \
    -fill '#1f6b3a' -stroke '#0f3d20' -strokewidth 2 -draw 'roundrectangle 10,8 440,176 6,6' \
    -stroke none -fill '#c9a227' \
    -draw 'rectangle 60,176 64,188' -draw 'rectangle 70,176 74,188' -draw 'rectangle 80,176 84,188' \
    -draw 'rectangle 90,176 94,188' -draw 'rectangle 100,176 104,188' -draw 'rectangle 110,176 114,188' \
    -draw 'rectangle 120,176 124,188' -draw 'rectangle 130,176 134,188' -draw 'rectangle 140,176 144,188' \
    -draw 'rectangle 150,176 154,188' -draw 'rectangle 300,176 304,188' -draw 'rectangle 310,176 314,188' \
    -draw 'rectangle 320,176 324,188' -draw 'rectangle 330,176 334,188' -draw 'rectangle 340,176 344,188' \
    -draw 'rectangle 350,176 354,188' -draw 'rectangle 360,176 364,188' -draw 'rectangle 370,176 374,188' \
    -fill '#9aa3ad' -stroke '#4b525a' -strokewidth 1 -draw 'rectangle 400,30 436,150' \
    -fill '#2b2f33' -draw 'rectangle 408,38 428,142' \
    -fill '#202326' -stroke '#555' \
    -draw 'rectangle 40,30 110,70' -draw 'rectangle 130,30 200,70' -draw 'rectangle 220,30 290,70' \
    -draw 'rectangle 40,100 110,140' -draw 'rectangle 130,100 200,140' -draw 'rectangle 220,100 290,140' \
    -draw 'rectangle 310,60 380,120' \
    -stroke none -fill '#c0c4c8' -font Liberation-Mono -pointsize 9 \
    -draw "text 50,54 'GRP 1-2'" -draw "text 140,54 'GRP 3-4'" -draw "text 230,54 'GRP 5-6'" \
    -draw "text 50,124 'DRV 1'" -draw "text 140,124 'DRV 2'" -draw "text 230,124 'DRV 3'" \
    -draw "text 322,94 'FIFO 32K'" \
    -fill '#30e060' -draw 'circle 382,20 385,20' -fill '#f0c020' -draw 'circle 370,20 373,20' \
    -fill '#e8ecf2' -font "$FONT" -pointsize 11 -draw "text 20,164 '48-CH DIGITAL I/O  7248'" \
    -define png:color-type=2 PNG24:vk7248fp_splash.png

# Maker's logo for the title strip and the About box.
convert -size 150x60 xc:"$NAVY" \
    -fill '#4f7bd9' -draw 'circle 28,30 28,12' -fill "$NAVY" -draw 'circle 28,30 28,19' \
    -fill '#4f7bd9' -draw 'polygon 32,36 46,50 40,52 28,40' \
    -fill white -font "$FONT" -pointsize 19 -draw "text 54,37 'QUORVEL'" \
    -type TrueColor BMP3:quorvel-logo.bmp

logo() { # name text
    convert -size 90x60 xc:"$NAVY" -fill none -stroke white -strokewidth 2 \
        -draw 'roundrectangle 8,10 81,49 6,6' -stroke none -fill white -font "$FONT" \
        -pointsize 24 -gravity center -draw "text 0,0 '$2'" -type TrueColor BMP3:"$1"
}
logo vxi-logo.bmp VXI
logo lxi-logo.bmp LXI
