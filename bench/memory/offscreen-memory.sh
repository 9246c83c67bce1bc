#!/bin/sh
# Memory of offscreen play: level 56 with a shot every 10 s, for 1 and for 10 minutes of play
# (virtual time), the resident size sampled every 5 s. Prints the peak of each run and how much
# the 10-minute run grew after its first minute of play; a flat run grows by next to nothing.
# First, the launch flow (20 s: loading, story, map), whose peak the kernel reports at exit.
#
#   bench/memory/offscreen-memory.sh [BUILD_DIR] [LEVEL]
#   QV_MEMORY_RUNS=launch bench/memory/offscreen-memory.sh   (only the launch flow; also "play")
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
level=${2:-56}
bin=$build/bin/quorvelle
[ -x "$bin" ] || { echo "no $bin: build first" >&2; exit 2; }
work=$(mktemp -d)
pid=
# Stopped early, the run being sampled stops too.
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# A script of `minutes` minutes of play: the first turn, then a shot and 9.8 s of waiting, over.
script() {
  python3 - "$1" "$level" <<'EOF'
import json, sys
minutes, level = float(sys.argv[1]), int(sys.argv[2])
steps = [{"timeout": 10.0, "until": "touchenable_true"}]
for i in range(int(minutes * 6)):
    steps.append({"drag": [[240, 400], [240 - 30 * ((i % 3) - 1), 330]], "frames": 5})
    steps.append({"wait": 9.8})
print(json.dumps({"clock": 1767225600, "seed": 0, "start": {"level": level}, "steps": steps}))
EOF
}

# Runs one script offscreen; writes "seconds rss_kb peak_kb" lines to $2.
sample() {
  cd "$root"
  "$bin" --offscreen --script "$1" >/dev/null 2>&1 &
  pid=$!
  t=0
  while kill -0 "$pid" 2>/dev/null; do
    awk -v t="$t" '/^VmRSS/ {r=$2} /^VmHWM/ {h=$2} END {if (r) print t, r, h}' "/proc/$pid/status" 2>/dev/null >>"$2" || true
    sleep 5
    t=$((t + 5))
  done
  wait "$pid" || true
}

runs=${QV_MEMORY_RUNS:-launch play}
case " $runs " in
  *" launch "*)
    echo '{"start": "launch", "steps": [{"wait": 20}]}' >"$work/launch.json"
    # The kernel's peak resident size of the whole run (VmHWM at exit), in kB.
    peak=$(cd "$root" && python3 - "$bin" "$work/launch.json" <<'EOF'
import resource, subprocess, sys
subprocess.run([sys.argv[1], "--offscreen", "--script", sys.argv[2]], stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
EOF
)
    echo "launch flow (20 s):               peak $((peak / 1024)) MB"
    ;;
esac
case " $runs " in *" play "*) ;; *) exit 0 ;; esac

script 1 >"$work/one.json"
script 10 >"$work/ten.json"
sample "$work/one.json" "$work/one.rss"
one_peak=$(sort -n -k3 "$work/one.rss" | tail -n 1 | awk '{print $3}')
echo "level $level, 1 minute of play:   peak $((one_peak / 1024)) MB"
sample "$work/ten.json" "$work/ten.rss"
ten_peak=$(sort -n -k3 "$work/ten.rss" | tail -n 1 | awk '{print $3}')
echo "level $level, 10 minutes of play: peak $((ten_peak / 1024)) MB; grew $(((ten_peak - one_peak) / 1024)) MB after the first minute"
