#!/usr/bin/env bash
# Renders the hicolor PNG icons from vomb.svg. The PNGs are committed, so building and
# installing need no SVG renderer; run this (Debian: librsvg2-bin) after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48; do
    rsvg-convert --width "$size" --height "$size" --output "icons/vomb-$size.png" vomb.svg
done
