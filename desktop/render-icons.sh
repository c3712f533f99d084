#!/usr/bin/env bash
# Renders the hicolor PNG icons from vomb.svg, and the window's 48 and 64 pixel icons as XPM
# arrays compiled into the program. The results are committed, so building and installing need
# no SVG renderer; run this (Debian: librsvg2-bin) after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48; do
    rsvg-convert --width "$size" --height "$size" --output "icons/vomb-$size.png" vomb.svg
done
# The 16 and 32 pixel window icons are drawn by hand on the SVG's grid; the larger ones, for
# scaled screens, are rendered from it.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 48 64; do
    rsvg-convert --width "$size" --height "$size" --output "$work/$size.png" vomb.svg
    ../scripts/pngtool.py xpm "$work/$size.png" "icon$size" >"../ui/icon$size.xpm"
done
# The Windows program's icon, 16 to 256 pixels in one file.
ico_pictures=()
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "$work/ico-$size.png" vomb.svg
    ico_pictures+=("$work/ico-$size.png")
done
../scripts/pngtool.py ico ../windows/vomb.ico "${ico_pictures[@]}"
