#!/usr/bin/env bash
# Copies the game's fonts from their Debian packages into assets/ under the names the game uses,
# each with its licence. Run by `make assets`; the copies are committed.
#   fonts-comfortaa       Comfortaa Bold (SIL Open Font License 1.1): the friendly display font
#   fonts-droid-fallback  Droid Sans Fallback (Apache 2.0): CJK-capable, for the Chinese texts
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dst="$root/assets"
comfortaa=/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
droid=/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf
for f in "$comfortaa" "$droid"; do
  if [ ! -f "$f" ]; then
    echo "copy_fonts: $f missing (install fonts-comfortaa fonts-droid-fallback); keeping the committed fonts" >&2
    exit 0
  fi
done
mkdir -p "$dst/fonts"
cp "$comfortaa" "$dst/fonts/Comfortaa-Bold.ttf"
cp "$comfortaa" "$dst/fonts/Marker Felt.ttf"
cp "$comfortaa" "$dst/fontsMarker_Felt.ttf"
cp /usr/share/doc/fonts-comfortaa/copyright "$dst/fonts/Comfortaa-LICENSE.txt"
cp /usr/share/doc/fonts-comfortaa/copyright "$dst/fontsMarker_Felt-LICENSE.txt"
cp "$droid" "$dst/fonts/DroidSansFallback.ttf"
cp /usr/share/doc/fonts-droid-fallback/copyright "$dst/fonts/DroidSansFallback-LICENSE.txt"
