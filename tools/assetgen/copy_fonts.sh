#!/usr/bin/env bash
# Copies the game's fonts from their Debian packages into assets/ under the names the game uses,
# each with its licence. Run by `make assets`; the copies are committed.
#   fonts-comfortaa       Comfortaa Bold (SIL Open Font License 1.1): the friendly display font
#   fonts-wqy-microhei    WenQuanYi Micro Hei (Apache 2.0 or GPL 3 with the font exception): Chinese
#                         and Latin, for the Chinese texts
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dst="$root/assets"
comfortaa=/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
cjk=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
for f in "$comfortaa" "$cjk"; do
  if [ ! -f "$f" ]; then
    echo "copy_fonts: $f missing (install fonts-comfortaa fonts-wqy-microhei); keeping the committed fonts" >&2
    exit 0
  fi
done
mkdir -p "$dst/fonts"
cp "$comfortaa" "$dst/fonts/Comfortaa-Bold.ttf"
cp "$comfortaa" "$dst/fonts/Marker Felt.ttf"
cp "$comfortaa" "$dst/fontsMarker_Felt.ttf"
cp /usr/share/doc/fonts-comfortaa/copyright "$dst/fonts/Comfortaa-LICENSE.txt"
cp /usr/share/doc/fonts-comfortaa/copyright "$dst/fontsMarker_Felt-LICENSE.txt"
cp "$cjk" "$dst/fonts/wqy-microhei.ttc"
cp /usr/share/doc/fonts-wqy-microhei/copyright "$dst/fonts/wqy-microhei-LICENSE.txt"
