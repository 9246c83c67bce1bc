"""The world map (ten island pages of ten levels) and the map menu over it."""

import json
import os

from lg import F, atlas, box, doc, full_root, img, picture_button, w

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE_W, PAGE_H = 440, 560
CHESTS = {4, 9, 20}

# Rough sizes of what stands on a page, for keeping the pieces apart.
BUTTON_BOX = (64, 52)  # the visible oval of a level button
STARS_BOX = (76, 30)
CHEST_BOX = (70, 64)
FLAG_BOX = (56, 84)


def stops():
    """The ten level stops drawn on each page picture, bottom-left origin (docs/art/map_stops.json)."""
    with open(os.path.join(HERE, "..", "..", "docs", "art", "map_stops.json"), encoding="utf-8") as f:
        data = json.load(f)
    assert data["page_size"] == [PAGE_W, PAGE_H]
    return {p["page"]: p["stops"] for p in data["pages"]}


def gap(a, b):
    """Separation of two boxes (centre x, y, w, h): negative when they overlap."""
    dx = abs(a[0] - b[0]) - (a[2] + b[2]) / 2
    dy = abs(a[1] - b[1]) - (a[3] + b[3]) / 2
    return max(dx, dy)


def inside(b):
    return b[0] - b[2] / 2 >= 6 and b[0] + b[2] / 2 <= PAGE_W - 6 and b[1] - b[3] / 2 >= 6 and b[1] + b[3] / 2 <= PAGE_H - 6


def place(anchor, size, candidates, taken, enough=4):
    """The first candidate offset that keeps `enough` room to everything placed so far, else the
    one that keeps the most."""
    best, best_room = None, None
    for dx, dy in candidates:
        b = (anchor[0] + dx, anchor[1] + dy, size[0], size[1])
        if not inside(b):
            continue
        room = min(gap(b, t) for t in taken)
        if room >= enough:
            best = b
            break
        if best_room is None or room > best_room + 0.5:
            best, best_room = b, room
    taken.append(best)
    return best[0], best[1]


def page(p, pts):
    kids = []
    buttons = [(x, y + 4) for x, y in pts]
    taken = [(x, y, *BUTTON_BOX) for x, y in buttons]
    side_first = [(0, -44), (64, -6), (-64, -6), (62, -20), (-62, -20), (64, 8), (-64, 8)]
    for i, (x, y) in enumerate(buttons):
        lv = (p - 1) * 10 + i + 1
        # Stars under the button where there is room, else beside it on the beach side.
        cands = side_first if x >= PAGE_W / 2 else [(-dx, dy) for dx, dy in side_first]
        sx, sy = place((x, y), STARS_BOX, cands, taken)
        stars = [img(f"Image_xing{s}_LV_{lv}", "UI_WorldMap_xing.png", (16 + 22 * (s - 1), 16)) for s in (1, 2, 3)]
        # The stars are children of their background: a hidden background hides them too.
        kids.append(img(f"Image_xingxingbg_LV_{lv}", "UI_WorldMap_xingbg.png", (sx, sy), children=stars))
        kids.append(w("Button", f"Button_LV_{lv}", (x, y), normal=F("UI_WorldMap_GK_No.png"),
                      pressed=F("UI_WorldMap_GK_An.png"), disabled=F("UI_WorldMap_GK_Suo.png"),
                      swallowTouches=False, children=[atlas(f"AtlasLabel_GK_ShuZi_LV_{lv}", str(lv), "white", (36, 40))]))
    for i, (x, y) in enumerate(buttons):
        lv = (p - 1) * 10 + i + 1
        if lv in CHESTS:
            cands = [(-72, 6), (72, 6), (-70, -20), (70, -20), (-66, 30), (66, 30), (0, -58), (0, 58)]
            cx, cy = place((x, y), CHEST_BOX, cands, taken)
            kids.append(img(f"Image_baoxiang_LV_{lv}", "UI_WorldMap_baoxiang.png", (cx, cy)))
    # The page's flag waits beside its last level; finishing the page plants the red flag there.
    x, y = buttons[-1]
    cands = [(0, 76), (-50, 70), (50, 70), (-70, 34), (70, 34), (-76, 0), (76, 0)]
    fx, fy = place((x, y), FLAG_BOX, cands, taken)
    kids.append(img(f"Image_qizi{p}", "UI_WorldMap_qizi.png", (fx, fy)))
    # At rest the map shows page 1 in focus and page 2 small in the distance, as the map does
    # for a new player; the map places every page itself when it is built.
    if p == 1:
        pos, scale = (240, "46%"), None
    elif p == 2:
        pos, scale = (440, "71%"), 0.1
    else:
        pos, scale = (840, "102%"), 0.1
    return img(f"Image_map{p}", f"UI_WorldMap_map{p}.png", pos, scale=scale, z=10 - p, children=kids)


def world_map():
    st = stops()
    pages = [page(p, st[p]) for p in range(1, 11)]
    return doc(full_root(pages), comment="World map: ten island pages, ten levels each along the path drawn on the page.")


# ---------------------------------------------------------------------------------------------
# Map menu


def counter(name, pos, icon_name, icon, label_name, plus=True, icon_left=False):
    """A navy counter pill: an icon at one end, the number, a plus sign."""
    ix, lx, px = (20, 70, 106) if icon_left else (104, 58, 16)
    kids = [img(icon_name, icon, (ix, 23), scale=0.85), atlas(label_name, "0", "counter", (lx, 23), scale=1.2)]
    if plus:
        kids.append(img(None, "UI_WorldMap_jia.png", (px, 23), scale=0.7))
    return w("Button", name, pos, normal=F("UI_WorldMap_countbg.png"), pressed=F("UI_WorldMap_countbg.png"),
             disabled=F("UI_WorldMap_countbg.png"), scale9=True, capInsets=[22, 10, 106, 26], size=[124, 46],
             pressedZoom=True, children=kids)


def bubble(name, icon, pos, icon_name=None, scale=None):
    return picture_button(name, "UI_WorldMap_paopao.png", pos, pressedZoom=True, scale=scale,
                          children=[img(icon_name, icon, (44, 44))])


def map_menu():
    top_h = 230
    claim = box("Image_newshengzi", "UI_bg_neikuang.png", (266, 140), (128, 150), (30, 30, 60, 60), children=[
        img("Image_icon", "UI_WorldMap_jinbi.png", (34, 112), scale=0.75),
        atlas("AtlasLabel_daojushuzi", "100", "white", (84, 112)),
        img(None, "UI_Skill_dot_yellow.png", (118, 144), size=[30, 30], scale9=True, capInsets=[13, 13, 4, 4],
            children=[atlas("AtlasLabel_shengshuzi", "5", "small", (15, 15))]),
        w("Button", "Button_lingqu", (64, 46), normal=F("UI_anniu_orange_s_n.png"), pressed=F("UI_anniu_orange_s_p.png"),
          disabled=F("UI_anniu_orange_s_d.png"), scale=0.74, pressedZoom=True,
          children=[img("Image_lingquzi", "UI_zi_lingqu.png", (75, 35))]),
    ])
    top = [
        counter("Button_shengming", (88, 130), None, "UI_WIN_xin.png", "AtlasLabel_shengmingshuzi", icon_left=True),
        box("Image_shengmingdaojibg", "UI_WorldMap_countbg.png", (88, 88), (124, 46), (22, 10, 106, 26), scale=0.72,
            children=[atlas("AtlasLabel_shenmingdaoji", "4/59", "white", (62, 23))]),
        claim,
        counter("Button_jinbibg", (402, 158), "Image_jinbi", "UI_WorldMap_jinbi.png", "AtlasLabel_jinbishuzi"),
        counter("Button_jingyuan", (402, 62), "Image_jingyuan", "UI_UP_jingyuan.png", "AtlasLabel_jingyuanshuzi"),
        bubble("Button_XXJL", "UI_anniu_xxjl.png", (50, 30), scale=0.8),
    ]
    # The bottom row starts at the screen's bottom-left corner, so the positions of its bubbles
    # are also screen positions (the settings fan opens from the settings bubble).
    bottom = [
        bubble("Button_paopao1", "UI_anniu_shezhi.png", (64, 56)),
        bubble("Button_paopao2", "UI_anniu_beibao.png", (190, 56), icon_name="Image_icon2"),
        bubble("Button_paopao3", "UI_anniu_chengjiu.png", (302, 56)),
        bubble("Button_paopao4", "UI_anniu_shangdian.png", (416, 56)),
    ]
    kids = [
        w("Layout", "Panel_shang", (0, "100%"), anchor=[0, 1], size=["100%", top_h], children=top),
        w("Layout", "Panel_xia", (0, 0), size=["100%", 120], children=bottom),
    ]
    return doc(full_root(kids), comment="Map menu: lives, coins and souls, the free gift, star rewards, and the four bubbles.")


def layouts():
    return [("UI_WorldMap", world_map()), ("UI_WorldMap_UI", map_menu())]
