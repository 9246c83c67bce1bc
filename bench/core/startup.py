#!/usr/bin/env python3
"""Process start to a loaded scene, headless, against an anchor in the same run.

    bench/core/startup.py [BUILD_DIR] [--old OLD_QUORVELLE] [--runs N] [--callgrind]

For each start (level 56, the launch flow, the world map; no frame run) the game, the anchor
(bench/core/StartupAnchor.cpp: SDL_Init and exit, linked as a game links SDL) and, with --old,
another build of the game run in turn N times (15 by default); the medians of their wall-clock
times are printed with the game's ratio to the anchor, and the median page faults of each (minor
faults: pages first touched, a large part of a start's kernel time). --callgrind adds instruction counts
(valgrind --tool=callgrind) and the number of shared libraries each start loads."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

STARTS = [
    ("level 56", {"start": {"level": 56}, "steps": []}),
    ("launch", {"start": "launch", "steps": []}),
    ("map 0", {"start": {"map": 0}, "steps": []}),
]


def run(cmd, env=None):
    """Wall-clock milliseconds and page faults of one run."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, _, usage = os.wait4(p.pid, 0)
    ms = (time.perf_counter() - t0) * 1000.0
    p.returncode = 0  # reaped above
    return ms, usage.ru_minflt + usage.ru_majflt


def instructions(cmd):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "cg.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=no", "--callgrind-out-file=" + out] + cmd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        with open(out) as f:
            for line in f:
                if line.startswith("summary:") or line.startswith("totals:"):
                    return int(line.split()[1])
    return None


def libraries(cmd):
    env = dict(os.environ, LD_DEBUG="files")
    p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True, check=False)
    return sum(1 for line in p.stderr.splitlines() if "calling init:" in line)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--old")
    ap.add_argument("--runs", type=int, default=15)
    ap.add_argument("--callgrind", action="store_true")
    a = ap.parse_args()
    game = os.path.join(a.build, "bin", "quorvelle")
    anchor = os.path.join(a.build, "bin", "startup_anchor")
    for exe in [game, anchor] + ([a.old] if a.old else []):
        if not os.access(exe, os.X_OK):
            sys.exit("startup.py: %s not found (build the game and startup_anchor first)" % exe)
    with tempfile.TemporaryDirectory() as tmp:
        for name, script in STARTS:
            path = os.path.join(tmp, name.replace(" ", "_") + ".json")
            with open(path, "w") as f:
                json.dump(script, f)
            programs = [("game", [game, "--headless", "--script", path]), ("anchor", [anchor])]
            if a.old:
                programs.append(("old", [a.old, "--headless", "--script", path]))
            times = {label: [] for label, _ in programs}
            faults = {label: [] for label, _ in programs}
            for label, cmd in programs:  # warm the page cache
                run(cmd)
            for _ in range(a.runs):
                for label, cmd in programs:
                    ms, flt = run(cmd)
                    times[label].append(ms)
                    faults[label].append(flt)
            med = {label: statistics.median(v) for label, v in times.items()}
            line = "%-9s game %6.1f ms  anchor %6.1f ms  game/anchor %.2f" % (
                name, med["game"], med["anchor"], med["game"] / med["anchor"])
            if a.old:
                line += "  old %6.1f ms  old/anchor %.2f" % (med["old"], med["old"] / med["anchor"])
            print(line, flush=True)
            print("          page faults: " + ", ".join("%s %d" % (label, statistics.median(faults[label]))
                                                     for label, _ in programs), flush=True)
            if a.callgrind:
                counts = ["game %.1f M instructions, %d libraries" % (instructions(programs[0][1]) / 1e6,
                                                                   libraries(programs[0][1]))]
                if a.old:
                    counts.append("old %.1f M, %d libraries" % (instructions(programs[2][1]) / 1e6,
                                                                 libraries(programs[2][1])))
                print("          " + "; ".join(counts), flush=True)
        print("anchor: %.1f M instructions, %d libraries" % (instructions([anchor]) / 1e6, libraries([anchor]))
              if a.callgrind else "", end="\n" if a.callgrind else "")


if __name__ == "__main__":
    main()
