#!/bin/sh
# Instructions per frame of play in real levels, headless: callgrind of a level's stored
# solution minus callgrind of the same script cut after its first `until` step (start-up and
# the first turn), divided by the frames in between, and that against the anchor measured by
# the same build: the simulation library alone on the 30-ball field of bin/physics_bench,
# ((count at 601 frames - count at 1) / 600).
# usage: bench/level/level-frame-cost.sh [BUILD_DIR] [LEVEL...]   (default levels 56 100 85 47)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-perf}
[ $# -gt 0 ] && shift
levels=${*:-56 100 85 47}
bin=$build/bin/quorvelle
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

ir_of() { sed -n 's/^summary: //p' "$1"; }
anchor_frames() {  # frames -> instructions of the library-only field
  valgrind --tool=callgrind --dump-instr=no --callgrind-out-file="$tmp/anchor.out" \
    "$build/bin/physics_bench" --only raw --balls 30 --frames "$1" >/dev/null 2>&1
  ir_of "$tmp/anchor.out"
}
anchor=$(( ($(anchor_frames 601) - $(anchor_frames 1)) / 600 ))
echo "anchor (library alone, 30 balls, this build): $anchor instructions a frame"

count() {  # script -> "instructions frames"
  valgrind --tool=callgrind --dump-instr=no --callgrind-out-file="$tmp/cg.out" \
    "$bin" --headless --script "$1" >"$tmp/summary" 2>/dev/null
  ir=$(sed -n 's/^summary: //p' "$tmp/cg.out")
  frames=$(sed -n 's/^{"frames": *\([0-9]*\).*/\1/p' "$tmp/summary")
  echo "$ir $frames"
}

for lv in $levels; do
  full=$(printf '%s/levels/solutions/level_%03d.json' "$root" "$lv")
  python3 - "$full" "$tmp/cut.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
steps = s["steps"]
i = next(k for k, st in enumerate(steps) if "until" in st)
s["steps"] = steps[: i + 1]
json.dump(s, open(sys.argv[2], "w"))
PY
  set -- $(count "$full"); ir_full=$1 fr_full=$2
  set -- $(count "$tmp/cut.json"); ir_cut=$1 fr_cut=$2
  awk -v lv="$lv" -v a="$ir_full" -v b="$ir_cut" -v fa="$fr_full" -v fb="$fr_cut" -v anc="$anchor" 'BEGIN {
    per = (a - b) / (fa - fb);
    printf "level %d: %d frames of play, %.1f k instructions a frame, %.2fx the anchor\n", lv, fa - fb, per / 1000, per / anc }'
done
