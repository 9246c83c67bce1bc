#!/usr/bin/env python3
"""Preview documents for the screenshots, made from the layout files as the game puts them
together at run time:

    preview.py guide UI_DH_tanqiu OUT.json   the guide panel holding that explanation
    preview.py shop OUT.json                 the shop on its coins page, as the shop opens it

Standard library only; reads assets/ui/ of the repository this file lives in.
"""

import copy
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
UI = os.path.join(HERE, "..", "..", "assets", "ui")


def load(name):
    with open(os.path.join(UI, name + ".json"), encoding="utf-8") as f:
        return json.load(f)


def find(widget, name):
    if widget.get("name") == name:
        return widget
    for c in widget.get("children", []):
        hit = find(c, name)
        if hit:
            return hit
    return None


def guide(explanation):
    panel = load("UI_JiaoXue")
    dh = load(explanation)
    kuang = find(panel["root"], "Image_kuang")
    # The game puts the explanation's root at (-5, -6) inside the box; its content is what counts.
    content = copy.deepcopy(dh["root"]["children"])
    for c in content:
        x, y = c.get("position", [0, 0])
        c["position"] = [x - 5, y - 6]
    kuang.setdefault("children", []).extend(content)
    panel["timeline"] = dh["timeline"]
    return panel


def shop():
    doc = load("UI_Shop")
    view = find(doc["root"], "ScrollView_huadong")
    width = view["size"][0]
    # Scrolled to 50 %: the second of the three view widths shows.
    for c in view.get("children", []):
        x, y = c.get("position", [0, 0])
        c["position"] = [x - width, y]
    return doc


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "guide":
        out, doc = sys.argv[3], guide(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "shop":
        out, doc = sys.argv[2], shop()
    else:
        print(__doc__, file=sys.stderr)
        return 2
    with open(out, "w", encoding="utf-8") as f:
        json.dump(doc, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
