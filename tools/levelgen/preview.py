"""Pictures of the levels for looking at them: each map is copied with one more object group of
tile objects (a marker picture for every ball, obstacle and decoration, at its real size and
turn) and rendered by the editor's own `tmxrasterizer`, once with the field's art and once with
the "coll" pieces drawn over it."""
import math
import os
import shutil
import subprocess

import geometry as geo
from levelgen import BOTTLE, STARFISH, write_tmx
from png import Image

# marker name -> (width, height)
SIZES = {}


def _disc(img, cx, cy, r, rgba, ring=None):
    for y in range(int(cy - r - 2), int(cy + r + 3)):
        for x in range(int(cx - r - 2), int(cx + r + 3)):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if d <= r:
                a = min(1.0, r - d + 0.5)
                col = rgba
                if ring and d > r - ring[0]:
                    col = ring[1]
                img.blend(x, y, col[:3] + (int(col[3] * a),))


def _poly(img, pts, rgba, outline=None):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    for y in range(int(min(ys)), int(max(ys)) + 1):
        for x in range(int(min(xs)), int(max(xs)) + 1):
            p = (x + 0.5, y + 0.5)
            if geo.point_in_convex(p, pts):
                edge = outline and min(geo.point_segment_distance(p, pts[i], pts[(i + 1) % len(pts)])
                                       for i in range(len(pts))) < 2
                img.blend(x, y, outline if edge else rgba)


def _ball(d, colour, face=True):
    img = Image(d, d)
    r = d / 2
    _disc(img, r + 1, r + 2, r - 1, (0, 0, 0, 70))
    _disc(img, r, r, r - 1, colour + (255,), ring=(2, (40, 40, 40, 255)))
    _disc(img, r - r * 0.35, r - r * 0.4, r * 0.25, (255, 255, 255, 110))
    if face:
        for ex in (-0.3, 0.3):
            _disc(img, r + ex * r, r + 0.05 * r, max(1.5, r * 0.1), (30, 30, 30, 255))
    return img


def _markers():
    m = {}
    m["muqiu"] = _ball(50, (228, 60, 56))
    m["lvqiu"] = _ball(50, (96, 200, 80))
    m["qitaqiu_big"] = _ball(65, (96, 200, 80))
    m["qitaqiu_small"] = _ball(35, (96, 200, 80))
    m["blackball"] = _ball(50, (44, 44, 52))
    brown = Image(160, 160)
    _disc(brown, 80, 80, 80, (150, 100, 60, 60))
    brown.paste(_ball(50, (150, 100, 60)), 55, 55)
    m["qitaqiu_yuan"] = brown
    pink = Image(160, 160)
    _disc(pink, 80, 80, 80, (240, 130, 180, 50))
    pink.paste(_ball(50, (240, 130, 180)), 55, 55)
    m["qitaqiu_shan"] = pink
    stone_big = Image(70, 70)
    _disc(stone_big, 35, 35, 34, (150, 146, 140, 255), ring=(3, (80, 76, 72, 255)))
    m["stone_big"] = stone_big
    stone_small = Image(40, 40)
    _disc(stone_small, 20, 20, 19, (150, 146, 140, 255), ring=(3, (80, 76, 72, 255)))
    m["stone_small"] = stone_small
    hole = Image(80, 80)
    _disc(hole, 40, 40, 39, (30, 24, 20, 255), ring=(5, (110, 80, 50, 255)))
    m["hole"] = hole
    for name, pieces, colour in (("starfish", STARFISH, (240, 140, 60)),
                                 ("bottle", BOTTLE, (120, 200, 150))):
        xs = [p[0] for pc in pieces for p in pc]
        ys = [-p[1] for pc in pieces for p in pc]
        w = int(math.ceil(max(abs(v) for v in xs))) * 2 + 2
        h = int(math.ceil(max(abs(v) for v in ys))) * 2 + 2
        img = Image(w, h)
        for pc in pieces:
            _poly(img, [(w / 2 + x, h / 2 - y) for x, y in pc], colour + (255,), (90, 60, 30, 255))
        m[name] = img
    plank = Image(180, 55)
    _poly(plank, geo.rect_points(0, 0, 180, 55), (176, 122, 70, 255), (96, 60, 30, 255))
    _disc(plank, 90, 27, 4, (60, 60, 60, 255))
    m["plank"] = plank
    ice = Image(94, 94)
    _poly(ice, geo.rect_points(0, 0, 94, 94), (190, 235, 255, 220), (90, 160, 220, 255))
    m["ice"] = ice
    box = Image(100, 100)
    _poly(box, geo.rect_points(0, 0, 100, 100), (196, 140, 80, 255), (110, 70, 30, 255))
    _poly(box, [(8, 14), (14, 8), (92, 86), (86, 92)], (150, 100, 50, 255))
    m["box"] = box
    key = Image(60, 60)
    for cx, cy, r in ((20, 34, 14), (40, 34, 14), (30, 24, 16)):
        _disc(key, cx, cy, r, (250, 250, 255, 255))
    _disc(key, 30, 22, 6, (240, 190, 40, 255))
    _poly(key, geo.rect_points(28, 26, 4, 14), (240, 190, 40, 255))
    m["key"] = key
    crack = Image(100, 60)
    _poly(crack, geo.rect_points(10, 10, 80, 40), (90, 70, 50, 200), (50, 40, 30, 255))
    for x in (10, 90):
        for y in (10, 30, 50):
            _disc(crack, x, y, 4, (250, 220, 60, 255))
    _poly(crack, geo.rect_points(35, 15, 30, 30), (20, 10, 10, 255))
    m["dilie"] = crack
    cannon = Image(60, 60)
    _disc(cannon, 30, 30, 25, (70, 70, 80, 255))
    _poly(cannon, geo.rect_points(30, 22, 30, 16), (50, 50, 60, 255))
    m["pao"] = cannon
    shadow = Image(200, 100)
    for k in range(3):
        a = math.radians(-30 + 30 * k)
        for t in range(10, 190, 4):
            x = 200 - t * math.cos(a)
            y = 50 + t * math.sin(a) * 0.8
            _disc(shadow, x, y, 12 - t / 25, (20, 60, 30, 40))
    m["tree_shadow"] = shadow
    lead = Image(30, 30)
    _poly(lead, [(15, 2), (28, 15), (15, 28), (2, 15)], (255, 0, 255, 220), (120, 0, 120, 255))
    m["yindao"] = lead
    for direction, (w, h) in {1: (140, 50), 2: (50, 140), 3: (140, 50), 4: (50, 140)}.items():
        img = Image(w, h)
        # the blower's housing and the wind area beside it, on the blowing side
        hx, hy = {1: (120, 25), 2: (25, 120), 3: (20, 25), 4: (25, 20)}[direction]
        wx, wy, ww, wh = {1: (0, 0, 100, 50), 2: (0, 0, 50, 100), 3: (40, 0, 100, 50),
                          4: (0, 40, 50, 100)}[direction]
        _poly(img, geo.rect_points(wx, wy, ww, wh), (200, 240, 255, 110), (120, 180, 220, 160))
        _disc(img, hx, hy, 19, (120, 130, 150, 255), ring=(3, (60, 60, 70, 255)))
        m[f"feng_{direction}"] = img
    return m


def _marker_for(obj_name, props):
    if obj_name == "feng":
        return f"feng_{props.get('Rotation', 3)}"
    return obj_name


def _objects(level, gids, sizes):
    def make(next_object):
        out = []

        def tile_object(name, cx, cy, rotation=0, centre_offset=(0, 0)):
            w, h = sizes[name]
            ox, oy = centre_offset
            bx, by = geo.rotate((-w / 2 + ox, h / 2 + oy), rotation)
            out.append(f'  <object id="{next_object()}" gid="{gids[name]}" x="{cx + bx:g}" '
                       f'y="{cy + by:g}" width="{w}" height="{h}"'
                       + (f' rotation="{rotation:g}"' if rotation else "") + "/>")

        for name, (x, y) in level.decorations:
            if name == "tree_shadow":
                # as the field places it: 100 px off the object, reaching back towards the middle
                if x < level.pixel_width * 0.5:
                    tile_object(name, x, y, 180)
                else:
                    tile_object(name, x, y)
        for a in level.actors:
            p = a["props"]
            name = _marker_for(a["name"], p)
            rot = p["Rotation"] if a["kind"] in ("stone_big", "stone_small", "starfish", "bottle",
                                                 "hole") else 0
            off = (0, 0)
            if a["kind"] == "plank" and p["center"] != -1:
                off = (90 - 180 * p["center"] / 100, 0)
            if name.startswith("feng_"):
                d = p["Rotation"]
                off = {1: (-50, 0), 2: (0, -50), 3: (50, 0), 4: (0, 50)}[d]
            tile_object(name, a["x"], a["y"], rot, off)
            if p["end_x"] != -1 and p["end_y"] != -1:
                tile_object("yindao", a["x"] + p["end_x"], a["y"] - p["end_y"])
        for b in level.balls:
            tile_object(b["name"], b["x"], b["y"])
        if level.lead:
            tile_object("yindao", level.lead[0], level.lead[1])
        return out
    return make


def render(levels, out_dir, profile, tilesets, tsx_paths):
    os.makedirs(out_dir, exist_ok=True)
    markers = _markers()
    names = sorted(markers)
    sizes = {}
    tiles = []
    for i, name in enumerate(names):
        img = markers[name]
        sizes[name] = (img.width, img.height)
        img.save(os.path.join(out_dir, f"m_{name}.png"))
        tiles.append(f' <tile id="{i}">\n  <image width="{img.width}" height="{img.height}" '
                     f'source="m_{name}.png"/>\n </tile>')
    tw = max(w for w, _ in sizes.values())
    th = max(h for _, h in sizes.values())
    with open(os.path.join(out_dir, "markers.tsx"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<tileset version="1.8" tiledversion="1.8.2" name="markers" tilewidth="{tw}" '
                f'tileheight="{th}" tilecount="{len(names)}" columns="0">\n'
                ' <grid orientation="orthogonal" width="1" height="1"/>\n'
                + "\n".join(tiles) + "\n</tileset>\n")
    first = tilesets.end_gid
    gids = {name: first + i for i, name in enumerate(names)}
    sources = [os.path.relpath(p, out_dir) for p in tsx_paths]
    rasterizer = shutil.which("tmxrasterizer")
    for level in levels:
        text = write_tmx(level, profile, tilesets, sources,
                         extra_tilesets=[(first, "markers.tsx")],
                         extra_groups=[("preview", "#000000", _objects(level, gids, sizes))])
        path = os.path.join(out_dir, f"level_{level.number:03d}.tmx")
        with open(path, "w") as f:
            f.write(text)
        if not rasterizer:
            continue
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        base = [rasterizer, "--hide-layer", "Role", "--hide-layer", "actor",
                "--hide-layer", "decoration", "--hide-layer", "lead"]
        subprocess.run(base + ["--hide-layer", "coll", path,
                               os.path.join(out_dir, f"level_{level.number:03d}.png")],
                       env=env, check=False, stderr=subprocess.DEVNULL)
        subprocess.run(base + [path, os.path.join(out_dir, f"level_{level.number:03d}_coll.png")],
                       env=env, check=False, stderr=subprocess.DEVNULL)
    sheet = [os.path.join(out_dir, f"level_{lv.number:03d}.png") for lv in levels]
    sheet = [p for p in sheet if os.path.exists(p)]
    if sheet:
        contact_sheet(sheet, os.path.join(out_dir, "levels.png"))


def contact_sheet(paths, out_path, columns=5):
    """Half-size pictures side by side, in rows of `columns`."""
    from png import decode, half
    pics = []
    for p in paths:
        with open(p, "rb") as f:
            pics.append(half(decode(f.read())))
    if not pics:
        return
    w = max(p.width for p in pics)
    h = max(p.height for p in pics)
    rows = (len(pics) + columns - 1) // columns
    sheet = Image(columns * (w + 4), rows * (h + 4), (255, 255, 255, 255))
    for i, p in enumerate(pics):
        sheet.paste(p, (i % columns) * (w + 4), (i // columns) * (h + 4))
    sheet.save(out_path)
