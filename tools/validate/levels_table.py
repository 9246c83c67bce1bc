#!/usr/bin/env python3
"""Writes docs/levels.md from the validator's report and the level maps:
    quorvelle --validate-levels 1-100 --jobs 15 > levels/solutions/report.jsonl
    tools/validate/levels_table.py levels/solutions/report.jsonl > docs/levels.md
Elements are the object names of each map's Role and actor groups, with their counts. Levels
short of three stars are listed with the reason kept for them in short_of_three_stars.json."""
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


def opening(r):
    pulls = r.get("first_pulls", 0)
    return "%d%%" % round(100.0 * r.get("first_pulls_onward", 0) / pulls) if pulls > 1 else "–"


def pages(rows):
    """The opening and the shots a win took, averaged over each page of ten levels."""
    print("| page | levels | mean opening | hardest opening | mean shots used |")
    print("|---|---|---|---|---|")
    for first in range(1, 101, 10):
        page = [r for r in rows if first <= r["level"] < first + 10]
        opened = [r for r in page if r.get("first_pulls", 0) > 1]
        if not page or not opened:
            continue
        shares = [r["first_pulls_onward"] / r["first_pulls"] for r in opened]
        won = [r for r in page if r.get("won")]
        used = sum(r.get("shots_used", 0) for r in won) / len(won) if won else 0
        print("| %d | %d–%d | %d%% | %d%% | %.1f |" % (first // 10 + 1, first, first + 9, round(100 * sum(shares) / len(shares)),
                                                   round(100 * min(shares)), used))
    print()


def main():
    rows = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
    rows.sort(key=lambda r: r["level"])
    print("# Levels and their proven solutions\n")
    won = sum(1 for r in rows if r.get("won"))
    three = sum(1 for r in rows if r.get("won") and r.get("stars", 0) >= 3)
    print("Made by `quorvelle --validate-levels 1-100 --jobs 15 > levels/solutions/report.jsonl` and")
    print("`tools/validate/levels_table.py levels/solutions/report.jsonl > docs/levels.md`.\n")
    print("The validator plays each level headless the way the runner plays a script, starting")
    print("where a player comes from: on the world map built after the level before was won (level")
    print("1: after the story), with the store a player has on arriving there (the level as the")
    print("current one, the skill balls of the chests passed with the potions their opening gives,")
    print("the map's one-shot guides met on the way). It goes in as a player does: it taps a map")
    print("guide's spot, the story dialogue after a page turn and the entry popup's Play button once")
    print("each takes a touch, and waits out a chest's new ball. In the level it waits for the first")
    print("turn and the opening clouds, answers the tutorial's touch steps where the overlay asks for")
    print("them (the forced first pulls of levels 1 and 4 included), and then searches pulls: 40")
    print("directions by 4 lengths a turn, the ten most promising states kept from one turn to the")
    print("next (goal progress, then score, then shots), one child process per state and per shot on")
    print("`--jobs` cores, stopping at the first three-star win. A shot that leaves the cue ball in a")
    print("cannon is played on at sixteen aims (a tap every half second of the cannon's turn) and the")
    print("best of them kept; the script waits and taps as the search did. Each won level's best")
    print("solution is a runner script in `levels/solutions/level_NNN.json`, starting on that map,")
    print("replayed by the `replay` test (and levels 1 to 20 are played in a row through the map from")
    print("a fresh store by another). *Score* is the HUD's score when the win")
    print("is posted; *final* adds the least the settlement pays (500 for each leftover shot); stars")
    print("are counted on the final score.\n")
    print("Today's search plays the same pulls faster: every state it may play on from stays a live")
    print("process, and the next turn's shots are forked from it (nothing is started or replayed); a")
    print("turn stops at its first three-star shot; a level won without three stars stops one turn")
    print("after its best win if that turn finds nothing better; and when a turn's first state wins")
    print("nothing, the state it leads to best is played on alone first. The stored solutions were")
    print("found by the earlier search, which played out every shot of a turn's states; a new run finds other")
    print("lines with the same stars (`--validate-levels 1-100 --jobs 2`: about six minutes here).\n")
    print("**%d of %d levels won, %d of them with three stars.**\n" % (won, len(rows), three))
    print("*Opening* is the share of the first turn's pulls that win or take a step towards the goal")
    print("(– where the tutorial fires the first pull): the lower, the harder the level is to start.\n")
    pages(rows)
    print("| level | goal | shots | elements | opening | used | score | final | stars (at) | result |")
    print("|---|---|---|---|---|---|---|---|---|---|")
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
        print("| %d | %s | %d | %s | %s | %s | %s | %s | %s (%s) | %s |" % (
            r["level"], goal, r.get("shots", 0), elements(r["level"]), opening(r),
            r.get("shots_used", 0) if r.get("won") else "–", r.get("score_at_win", 0) if r.get("won") else "–",
            r.get("final_score", 0) if r.get("won") else "–", r.get("stars", 0), at, result))
    short_of_three(rows)


def short_of_three(rows):
    notes_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "short_of_three_stars.json")
    notes = json.load(open(notes_path)) if os.path.exists(notes_path) else {}
    short = [r for r in rows if r.get("won") and r.get("stars", 0) < 3]
    if not short:
        return
    print("\n## Levels short of three stars\n")
    print("The search plays rough lines (full-power breaks, lost cue balls), so a few levels stay")
    print("under their third star. Those that missed it widely were reworked until they reached it;")
    print("these are left, each for its reason.\n")
    print("| level | final | third star | short by | why it is left |")
    print("|---|---|---|---|---|")
    for r in short:
        third = r["stars_at"][2]
        gap = third - r.get("final_score", 0)
        why = notes.get(str(r["level"]), "short by little, so not reworked")
        print("| %d | %d | %d | %d%% | %s |" % (r["level"], r.get("final_score", 0), third, round(100.0 * gap / third), why))


if __name__ == "__main__":
    main()
