#!/usr/bin/env python3
"""Offscreen screenshots and draw calls of the world map and of levels, for checking that a
change to how pictures are batched leaves every picture the same.

  bench/map/screens.py --game build/bin/quorvelle --out DIR [--levels 1,56,100]

For each level the stored solution in levels/solutions/ is played offscreen with a screenshot
after every step (the map before the level, the entry popup, the field before, during and after
each shot) and three more once the level is won (the win popup as its counters run), written to
DIR/level_NNN_SS.png. Then the level's frame statistics are printed: the same solution started
straight in the level (from its first wait for the field), median draw calls over the run.
Compare two folders with --compare DIR_A DIR_B.
"""
import argparse
import filecmp
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def shots_script(level, out):
    with open(os.path.join(ROOT, "levels", "solutions", "level_%03d.json" % level)) as f:
        script = json.load(f)
    steps = []
    n = 0

    def shot():
        nonlocal n
        steps.append({"screenshot": os.path.join(out, "level_%03d_%02d.png" % (level, n))})
        n += 1

    for step in script["steps"]:
        steps.append(step)
        shot()
    for _ in range(3):
        steps.append({"wait": 1.0})
        shot()
    script["steps"] = steps
    return script


def stats_script(level):
    with open(os.path.join(ROOT, "levels", "solutions", "level_%03d.json" % level)) as f:
        script = json.load(f)
    steps = script["steps"]
    first = next(i for i, s in enumerate(steps) if s.get("until") == "touchenable_true")
    script["start"] = {"level": level}
    script["steps"] = steps[first:]
    script["frame_stats"] = True
    return script


def run(game, script):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump(script, f)
        path = f.name
    try:
        p = subprocess.run([game, "--offscreen", "--script", path], capture_output=True, text=True)
    finally:
        os.unlink(path)
    if p.returncode != 0:
        sys.exit("screens: the game failed (%d): %s" % (p.returncode, p.stderr[-2000:]))
    return json.loads(p.stdout.strip().splitlines()[-1])


def compare(a, b):
    names = sorted(set(os.listdir(a)) | set(os.listdir(b)))
    differ = [n for n in names if not (os.path.exists(os.path.join(a, n)) and os.path.exists(os.path.join(b, n))
                                        and filecmp.cmp(os.path.join(a, n), os.path.join(b, n), shallow=False))]
    for n in differ:
        print("differs:", n)
    print("%d pictures, %d differ" % (len(names), len(differ)))
    return 1 if differ else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "bin", "quorvelle"))
    ap.add_argument("--out")
    ap.add_argument("--levels", default="1,56,100")
    ap.add_argument("--compare", nargs=2)
    a = ap.parse_args()
    if a.compare:
        return compare(*a.compare)
    if not a.out:
        ap.error("--out or --compare is needed")
    os.makedirs(a.out, exist_ok=True)
    os.environ.setdefault("QV_ASSETS", os.path.join(ROOT, "assets"))
    for level in [int(x) for x in a.levels.split(",")]:
        run(a.game, shots_script(level, os.path.abspath(a.out)))
        s = run(a.game, stats_script(level))
        dc = s["frame_stats"]["draw_calls"]
        print("level %d: %d frames, draw calls median %s, mean %s, max %s" %
              (level, s["frames"], dc["median"], dc["mean"], dc["max"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
