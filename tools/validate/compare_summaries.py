#!/usr/bin/env python3
"""Plays every stored solution headless through two builds of the game and compares their
summaries byte for byte, to show that a change left what the game does alone:
    tools/validate/compare_summaries.py OLD_BINARY NEW_BINARY [--jobs N] [--levels 1,56,100]
Prints each level whose summary differs (with the first differing event) and a count; exits 1
if any differs or a run fails."""
import argparse
import concurrent.futures
import glob
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run(binary, script):
    p = subprocess.run([binary, "--headless", "--script", script], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, timeout=600)
    return p.returncode, p.stdout


def first_difference(a, b):
    try:
        ja, jb = json.loads(a), json.loads(b)
    except ValueError:
        return "not a summary"
    for i, (ea, eb) in enumerate(zip(ja.get("events", []), jb.get("events", []))):
        if ea != eb:
            return "event %d: %s / %s" % (i, json.dumps(ea), json.dumps(eb))
    for key in sorted(set(ja) | set(jb)):
        if key != "events" and ja.get(key) != jb.get(key):
            return "%s: %s / %s" % (key, json.dumps(ja.get(key)), json.dumps(jb.get(key)))
    return "event count %d / %d" % (len(ja.get("events", [])), len(jb.get("events", [])))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--levels", help="comma-separated level numbers (default: every solution)")
    args = ap.parse_args()
    scripts = sorted(glob.glob(os.path.join(ROOT, "levels", "solutions", "level_*.json")))
    if args.levels:
        wanted = {int(x) for x in args.levels.split(",")}
        scripts = [s for s in scripts if int(os.path.basename(s)[6:9]) in wanted]
    if not scripts:
        sys.exit("no solutions found")

    def both(script):
        return script, run(args.old, script), run(args.new, script)

    bad = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for script, (rc_old, out_old), (rc_new, out_new) in pool.map(both, scripts):
            name = os.path.basename(script)
            if rc_old != rc_new or out_old != out_new:
                bad += 1
                why = ("exit %d / %d" % (rc_old, rc_new) if rc_old != rc_new
                       else first_difference(out_old, out_new))
                print("%s differs: %s" % (name, why))
    print("%d solutions compared, %d differ" % (len(scripts), bad))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
