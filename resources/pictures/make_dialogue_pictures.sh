#!/usr/bin/env bash
# Redraws the entry windows' pictures with ImageMagick: the background "6.png" (a small link graph on
# a light gradient), the chosen-path mark "checkmark.png" and the window icon "icon.ico".
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
convert -size 1050x700 gradient:'#f4f7fb'-'#dbe6f3' \
  -stroke '#7a9cc6' -strokewidth 3 -draw "line 200,350 420,220" -draw "line 420,220 650,330" \
  -draw "line 650,330 860,210" -draw "line 420,220 520,520" -draw "line 650,330 520,520" -draw "line 200,350 520,520" \
  -fill '#3d6fb0' -stroke none -draw "circle 200,350 228,350" -draw "circle 420,220 440,220" \
  -draw "circle 650,330 676,330" -draw "circle 860,210 880,210" -draw "circle 520,520 548,520" 6.png
convert -size 32x32 xc:none -stroke '#2e9d3a' -strokewidth 5 -fill none -draw "polyline 5,17 13,25 27,8" checkmark.png
convert -size 64x64 xc:none -stroke '#3d6fb0' -strokewidth 4 -draw "line 14,44 32,16" -draw "line 32,16 50,44" \
  -draw "line 14,44 50,44" -fill '#3d6fb0' -stroke none -draw "circle 14,44 22,44" -draw "circle 32,16 40,16" \
  -draw "circle 50,44 58,44" -define icon:auto-resize=64,32,16 icon.ico
