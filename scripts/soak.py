#!/usr/bin/env python3
"""Soak test: plays random shots on every level with the sanitizer build for a given time.

    python3 scripts/soak.py --game build-asan/bin/quorvelle [--minutes 10] [--jobs 4] [--seed S]
                            [--findings DIR]

Each run starts one level (1 to 100 in turn, round and round) and fires up to a dozen random
pulls, each once the field takes touches again, until the level is won or lost. A run that exits
with anything but 0, or whose log holds a sanitizer report, is a finding: its script and log are
kept in the findings folder. At the end one table gives the runs, shots, wins, defeats and
findings; the exit status is 1 when there were findings.
"""
import argparse
import concurrent.futures
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import time

LEVELS = 100
SHOTS_PER_RUN = 12
MARKERS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "AddressSanitizer:DEADLYSIGNAL")


def script_for(level, rng):
    steps = [{"wait": 1.5}]
    for _ in range(SHOTS_PER_RUN):
        x0, y0 = rng.uniform(60, 420), rng.uniform(150, 650)
        length, angle = rng.uniform(15, 220), rng.uniform(0, 6.2832)
        x1 = min(max(x0 + length * math.cos(angle), 0), 480)
        y1 = min(max(y0 + length * math.sin(angle), 0), 800)
        steps.append({"until": "touchenable_true", "timeout": 20})
        steps.append({"drag": [[round(x0, 1), round(y0, 1)], [round(x1, 1), round(y1, 1)]],
                      "frames": rng.randint(2, 20)})
        if rng.random() < 0.1:
            steps.append({"tap": [rng.uniform(0, 480), rng.uniform(0, 800)]})
    steps.append({"wait": 8})
    return {"clock": 1767225600 + rng.randint(0, 10 ** 8), "seed": rng.randint(0, 2 ** 32),
            "store": {"cur_lv": LEVELS, "PotionYellow": 3, "PotionBlue": 3, "PotionPurple": 3},
            "start": {"level": level}, "steps": steps}


def run_one(game, level, seed, findings):
    rng = random.Random(seed)
    script = script_for(level, rng)
    with tempfile.TemporaryDirectory(prefix="qv-soak-") as tmp:
        path = os.path.join(tmp, "script.json")
        with open(path, "w") as f:
            json.dump(script, f)
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
                   UBSAN_OPTIONS="print_stacktrace=1")
        try:
            p = subprocess.run([game, "--headless", "--script", path], capture_output=True, text=True,
                               timeout=600, env=env)
            status, out, err = p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired:
            status, out, err = "hang (over 10 minutes)", "", ""
    shots = sum(1 for s in script["steps"] if "drag" in s)
    wins = defeats = 0
    fired = 0
    try:
        summary = json.loads(out.splitlines()[0]) if out else None
    except (ValueError, IndexError):
        summary = None
    if summary:
        names = [e["name"] for e in summary["events"]]
        wins = names.count("game_win")
        defeats = 1 if "defeat" in names else 0
        fired = names.count("ball_start_moving") or shots
    finding = status != 0 or any(m in err for m in MARKERS)
    if finding:
        os.makedirs(findings, exist_ok=True)
        base = os.path.join(findings, "level_%03d_seed_%d" % (level, seed))
        with open(base + ".json", "w") as f:
            json.dump(script, f)
        with open(base + ".log", "w") as f:
            f.write("status: %s\n%s" % (status, err))
    return {"level": level, "shots": fired, "wins": min(wins, 1), "defeats": defeats, "finding": finding}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True)
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--findings", default="soak-findings")
    a = ap.parse_args()
    if not os.access(a.game, os.X_OK):
        print("soak: %s is not a program (build the sanitizer build first)" % a.game, file=sys.stderr)
        return 2
    seed = a.seed if a.seed is not None else random.randrange(2 ** 31)
    rng = random.Random(seed)
    deadline = time.time() + a.minutes * 60
    totals = {"runs": 0, "shots": 0, "wins": 0, "defeats": 0, "findings": 0}
    next_level = 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        running = set()
        while True:
            while time.time() < deadline and len(running) < a.jobs:
                running.add(pool.submit(run_one, a.game, next_level, rng.randrange(2 ** 31), a.findings))
                next_level = next_level % LEVELS + 1
            if not running:
                break
            done, running = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for d in done:
                r = d.result()
                totals["runs"] += 1
                totals["shots"] += r["shots"]
                totals["wins"] += r["wins"]
                totals["defeats"] += r["defeats"]
                totals["findings"] += 1 if r["finding"] else 0
    print("| soak (seed %d, %.1f min) | count |" % (seed, a.minutes))
    print("|---|---|")
    for k in ("runs", "shots", "wins", "defeats", "findings"):
        print("| %s | %d |" % (k, totals[k]))
    if totals["findings"]:
        print("findings kept in %s" % a.findings)
    return 1 if totals["findings"] else 0


if __name__ == "__main__":
    sys.exit(main())
