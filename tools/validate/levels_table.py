#!/usr/bin/env python3
"""Writes docs/levels.md from the validator's report and the level maps:
    quorvelle --validate-levels 1-20 > report.jsonl
    tools/validate/levels_table.py report.jsonl > docs/levels.md
Elements are the object names of each map's Role and actor groups, with their counts."""
import collections
import json
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def elements(level):
    path = os.path.join(ROOT, "assets", "maps", "Game6_newmaps1_%d.tmx" % level)
    if not os.path.exists(path):
        return "(no map)"
    counts = collections.Counter()
    for group in ET.parse(path).getroot().iter("objectgroup"):
        if group.get("name") in ("Role", "actor"):
            for obj in group.iter("object"):
                counts[obj.get("name")] += 1
    return ", ".join("%s ×%d" % (k, v) if v > 1 else k for k, v in sorted(counts.items()))


def main():
    rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
    rows.sort(key=lambda r: r["level"])
    print("# Levels and their proven solutions\n")
    print("Made by `quorvelle --validate-levels 1-20` and `tools/validate/levels_table.py`. Each won")
    print("level's best solution is a runner script in `levels/solutions/level_NNN.json`, replayed by")
    print("the `replay` test. *Score* is the HUD's score when the win is posted; *final* adds the least")
    print("the settlement pays (500 for each leftover shot); stars are counted on the final score.\n")
    print("| level | goal | shots | elements | used | score | final | stars (at) | result |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        at = "/".join(str(s) for s in r.get("stars_at", []))
        goal = "%d %s" % (r.get("target", 0), r.get("goal", "?"))
        if r.get("won"):
            result = "won"
        else:
            result = "**not won**: best left %s of the goal (score %s); %s" % (
                r.get("best_need"), r.get("best_score"), r.get("note", ""))
            if r.get("goal_met_score_short"):
                result += "; %d shots met the goal under one star" % r["goal_met_score_short"]
        print("| %d | %s | %d | %s | %s | %s | %s | %s (%s) | %s |" % (
            r["level"], goal, r.get("shots", 0), elements(r["level"]),
            r.get("shots_used", 0) if r.get("won") else "–", r.get("score_at_win", 0) if r.get("won") else "–",
            r.get("final_score", 0) if r.get("won") else "–", r.get("stars", 0), at, result))


if __name__ == "__main__":
    main()
