#!/bin/bash
# Renders the mode menu's tile pictures from the driving scenes themselves (tools/tiles.scn under
# Xvfb) and writes them small, as JPEG, to content/pictures/tile_NAME.jpg. Run it again after a
# scene's look changes:
#
#     tools/make_tiles.sh [build/release/roadmere]
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/release/roadmere}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 640x360x24" "$game" --window --no-vsync --width 640 --height 360 \
  --data-dir "$work/data" --scenario tools/tiles.scn --screenshot-dir "$work/shots" >"$work/log" 2>&1 ||
  { cat "$work/log"; exit 1; }
for shot in "$work"/shots/*.png; do
  name=$(basename "$shot" .png)
  convert "$shot" -resize 384x216 -strip -quality 78 "content/pictures/tile_$name.jpg"
  echo "wrote content/pictures/tile_$name.jpg ($(( $(stat -c %s "content/pictures/tile_$name.jpg") / 1024 )) KB)"
done
