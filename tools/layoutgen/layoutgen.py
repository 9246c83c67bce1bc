#!/usr/bin/env python3
"""Writes the game's layout files and skeletal animations.

    tools/layoutgen/layoutgen.py [--root DIR] [--check]

Layouts go to DIR/assets/ui/<name>.json (docs/layout-format.md), skeletal animations to
DIR/assets/animation/... (docs/armature-format.md). DIR defaults to the repository this file
lives in. Before anything is written every layout is checked against tools/layoutgen/required.json
(every widget the code finds by name, with its kind, and every animation it plays) and against
the rules the code relies on (unique names, timeline targets, the exit animation's length);
a failed check writes nothing and exits with status 1.

--check writes nothing: it compares the files on disk with what would be written (exit status 1
when they differ) and lists the sprite frames the files use that no sheet of the start-up load
list holds yet.

Python 3 standard library only; the output is the same byte for byte on every run.
"""

import argparse
import json
import os
import plistlib
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import lg  # noqa: E402  (shared helpers)
import screens_level  # noqa: E402
import screens_map  # noqa: E402
import screens_popups  # noqa: E402
import screens_guide  # noqa: E402
import armatures  # noqa: E402

# The sprite sheets the game loads at start-up, in request order.
SHEETS = [
    "res/UI_zhuangshi", "res/UI_zi", "maps/MapRes", "res/UI_bg5", "res/UI_bg1", "res/UI_zhuangshi2",
    "images/ball", "res/UI_bg3", "res/UI_bg2", "Levels/levels", "maps/mapres2",
    "animation/tianmishiguang/tianmishiguang0", "res/UI_bg", "res/UI_bg4", "res/UI_anniu",
    "animation/tanqiu0", "animation/houzi_fuhuo0", "res/CG", "res/UI_bg6", "res/UI_bg7", "res/UI_bg8",
    "res/UI_bg9",
]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    return struct.unpack(">II", head[16:24])


def sheet_frames(assets):
    names = set()
    for s in SHEETS:
        path = os.path.join(assets, s + ".plist")
        if not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            names.update(plistlib.load(f).get("frames", {}).keys())
    return names


# ---------------------------------------------------------------------------------------------
# Checks


def expand(pattern):
    names = [pattern["name"]]
    for key, values in sorted(pattern["values"].items()):
        if isinstance(values, str):
            a, b = values.split("..")
            values = list(range(int(a), int(b) + 1))
        names = [n.replace("{" + key + "}", str(v)) for n in names for v in values]
    return names


def required_widgets(entry):
    out = dict(entry.get("widgets", {}))
    for p in entry.get("patterns", []):
        for n in expand(p):
            out[n] = p["kind"]
    return out


def walk(widget, parent=None):
    yield widget, parent
    for c in widget.get("children", []):
        yield from walk(c, widget)


def check_layout(name, doc, entry, errors):
    where = "ui/" + name + ".json"
    seen = {}
    for w, _ in walk(doc["root"]):
        n = w.get("name")
        if n:
            if n in seen:
                errors.append(f"{where}: the name \"{n}\" is used twice")
            seen[n] = w["kind"]
    for n, kind in sorted(required_widgets(entry).items()):
        if n not in seen:
            errors.append(f"{where}: no widget \"{n}\"")
        elif seen[n] != kind:
            errors.append(f"{where}: \"{n}\" is a {seen[n]}, the game uses it as a {kind}")
    tl = doc.get("timeline", {})
    anims = {a["name"]: a for a in tl.get("animations", [])}
    for a in entry.get("animations", []):
        if a not in anims:
            errors.append(f"{where}: no animation \"{a}\"")
    # A popup waits 50 frames (0.8333 s at 60 fps) after starting "tuichu", then goes.
    if "tuichu" in anims and anims["tuichu"]["end"] - anims["tuichu"]["start"] > 50:
        errors.append(f"{where}: \"tuichu\" is longer than the 50 frames the popup waits for it")
    for t in tl.get("tracks", []):
        if t["target"] not in seen:
            errors.append(f"{where}: a track for \"{t['target']}\", which the tree does not have")


def check_armature(path, doc, entry, errors):
    arms = {a["name"]: a for a in doc["armatures"]}
    for arm, movements in entry.items():
        if arm not in arms:
            errors.append(f"{path}: no armature \"{arm}\"")
            continue
        have = [m["name"] for m in arms[arm].get("animations", [])]
        for m in movements:
            if m not in have:
                errors.append(f"{path}: armature \"{arm}\" has no animation \"{m}\"")


def frames_used(doc):
    out = set()

    def pic(v):
        if isinstance(v, dict) and isinstance(v.get("frame"), str):
            out.add(v["frame"])

    def visit(v):
        if isinstance(v, dict):
            pic(v)
            for x in v.values():
                visit(x)
        elif isinstance(v, list):
            for x in v:
                visit(x)

    visit(doc)
    return out


# ---------------------------------------------------------------------------------------------


def build(assets):
    lg.set_assets(assets, png_size)
    layouts = {}
    for module in (screens_level, screens_map, screens_popups, screens_guide):
        for name, doc in module.layouts():
            if name in layouts:
                raise SystemExit(f"layoutgen: {name} is made twice")
            layouts[name] = doc
    anims = armatures.armatures()
    return layouts, anims


def main():
    ap = argparse.ArgumentParser(description="Writes the layout files and skeletal animations.")
    ap.add_argument("--root", default=os.path.dirname(os.path.dirname(HERE)))
    ap.add_argument("--check", action="store_true", help="compare with the files on disk, write nothing")
    args = ap.parse_args()
    assets = os.path.join(args.root, "assets")
    with open(os.path.join(HERE, "required.json"), encoding="utf-8") as f:
        required = json.load(f)

    layouts, anims = build(assets)
    errors = []
    for csb in required["layouts"]:
        if csb[:-4] not in layouts:
            errors.append(f"no layout made for {csb}")
    for name, doc in layouts.items():
        check_layout(name, doc, required["layouts"].get(name + ".csb", {}), errors)
    for path, entry in required["armatures"].items():
        file = path[:-4] + ".ExportJson" if path.endswith(".csb") else path
        if file not in anims:
            errors.append(f"no armature file made for {path}")
        else:
            check_armature(file, anims[file], entry, errors)
    if errors:
        for e in errors:
            print("layoutgen: " + e, file=sys.stderr)
        return 1

    outputs = {os.path.join(assets, "ui", n + ".json"): lg.dump(d) for n, d in sorted(layouts.items())}
    outputs.update({os.path.join(assets, p): lg.dump(d) for p, d in sorted(anims.items())})

    if args.check:
        status = 0
        for path, text in outputs.items():
            old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
            if old != text:
                print(f"layoutgen: {os.path.relpath(path, args.root)} differs from what the generator makes")
                status = 1
        have = sheet_frames(assets)
        missing = set()
        for doc in list(layouts.values()) + list(anims.values()):
            missing |= frames_used(doc) - have
        for m in sorted(missing):
            print(f"layoutgen: frame {m} is in no sheet of the load list yet")
        return status

    for path, text in outputs.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print(f"layoutgen: {len(layouts)} layouts, {len(anims)} armature files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
