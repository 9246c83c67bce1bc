#!/bin/sh
# Screenshots of every layout and skeletal animation, drawn offscreen by the game's viewer with
# every sheet of the start-up load list loaded, into docs/art/layouts/.
#
#   tools/layoutgen/screenshots.sh [QUORVELLE_BINARY]    (default: build/bin/quorvelle)
#
# A layout with a timeline is shown at a telling frame of its main animation; an armature after
# a telling number of frames of its animation. Run from anywhere; needs Mesa for the offscreen GL.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=${1:-$root/build/bin/quorvelle}
out=$root/docs/art/layouts
mkdir -p "$out"
cd "$root"
export SDL_VIDEODRIVER=offscreen QV_ASSETS="$root/assets"

sheets="res/UI_zhuangshi res/UI_zi maps/MapRes res/UI_bg5 res/UI_bg1 res/UI_zhuangshi2 images/ball res/UI_bg3
res/UI_bg2 Levels/levels maps/mapres2 animation/tianmishiguang/tianmishiguang0 res/UI_bg res/UI_bg4 res/UI_anniu
animation/tanqiu0 animation/houzi_fuhuo0 res/CG res/UI_bg6 res/UI_bg7 res/UI_bg8 res/UI_bg9"
atlases=""
for s in $sheets; do atlases="$atlases --atlas $s.plist"; done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

shot() {  # shot FILE.png viewer-arguments...
  name=$1
  shift
  # shellcheck disable=SC2086
  if ! "$bin" "$@" $atlases --offscreen --screenshot "$out/$name" >/dev/null 2>"$tmp/log"; then
    echo "screenshots: $name failed:" >&2
    cat "$tmp/log" >&2
    exit 1
  fi
  # Placeholders for pictures the sheets do not hold yet are worth a line.
  grep -i 'missing\|placeholder\|no sprite frame' "$tmp/log" | sed "s/^/screenshots: $name: /" >&2 || true
}

# The frame of "guide_act" that tells each explanation best.
dh_frame() {
  case $1 in
    UI_DH_tanqiu) echo 60 ;; UI_DH_gengan) echo 52 ;; UI_DH_suogan) echo 44 ;; UI_DH_dinggan) echo 50 ;;
    UI_DH_bushu) echo 62 ;; UI_DH_qingchu) echo 66 ;; UI_DH_yidong) echo 124 ;; UI_DH_heiqiu) echo 100 ;;
    UI_DH_yuanqiu) echo 82 ;; UI_DH_shanqiu) echo 36 ;; *) echo 90 ;;
  esac
}

for f in assets/ui/*.json; do
  n=$(basename "$f" .json)
  case $n in
    UI_DH_*)
      # Shown in the guide panel, as the game shows it.
      python3 "$here/preview.py" guide "$n" "$tmp/$n.json"
      shot "$n.png" --show-layout "$tmp/$n.json" --animation guide_act --once --frames "$(dh_frame "$n")" ;;
    CG) shot "$n.png" --show-layout "$n.csb" --animation act --once --frames 300 ;;
    UI_Shop)
      python3 "$here/preview.py" shop "$tmp/$n.json"
      shot "$n.png" --show-layout "$tmp/$n.json" ;;
    *) shot "$n.png" --show-layout "$n.csb" ;;
  esac
done
# The story at its three captions.
shot CG_1.png --show-layout CG.csb --animation act --once --frames 120
shot CG_3.png --show-layout CG.csb --animation act --once --frames 560

shot armature_houzi_fuhuo.png --show-armature animation/houzi_fuhuo.ExportJson houzi_fuhuo --animation fuhuo --frames 12
shot armature_tanqiu.png --show-armature animation/tanqiu.ExportJson tanqiu --animation shibai --frames 60
shot armature_tianmishiguang.png --show-armature animation/tianmishiguang/tianmishiguang.ExportJson tianmishiguang \
  --animation tianmishiguang --frames 50
shot armature_tianmishiguang_end.png --show-armature animation/tianmishiguang/tianmishiguang.ExportJson tianmishiguang \
  --animation tianmishiguang --frames 120
shot armature_xuanguantishi.png --show-armature animation/xuanguantishi.ExportJson xuanguantishi \
  --animation xuanguantishi --frames 20
shot armature_kaishiyouxi_texiao.png --show-armature animation/kaishiyouxi_texiao/kaishiyouxi_texiao.csb \
  kaishiyouxi_texiao --animation kaishiyouxi_texiao --frames 20
echo "screenshots: written to docs/art/layouts/"
