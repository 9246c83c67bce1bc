#!/usr/bin/env python3
"""levelgen: turns the designer's level recipes (levels/recipes/*.json) into the game's Tiled
maps (assets/maps/Game6_newmaps1_<n>.tmx).

    levelgen.py [--recipes DIR] [--profile FILE] [--out DIR] [--level N]... [--preview DIR]

The recipe format is described in docs/levels-recipes.md. The maps are written as the Tiled
editor writes them (orthogonal, CSV tile layers, object groups "Role", "coll", "actor",
"decoration" and, when the recipe has a guide point, "lead"), and the same recipes always give
the same bytes. A recipe that breaks a rule of the field (two cue balls, a ball standing in the
water, a sand area that is not a rectangle, too few target balls for its goal, ...) is refused
with a message naming the level and the rule; the other recipes are still written.
"""
import argparse
import json
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import geometry as geo  # noqa: E402
from tileset import Tilesets, TilesetError, corner_grid, fill_region, hash2, relative_source  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TILE = 40
FINE = 10  # resolution of the water outline, pixels
MAP_NAME = "Game6_newmaps1_%d.tmx"
MAPS_DIR = os.path.join(ROOT, "assets", "maps")  # where the maps live; tileset paths start here

# Recipe ball kinds: the map object name and the ball's radius.
BALLS = {
    "cue": ("muqiu", 25.0),
    "target": ("lvqiu", 25.0),
    "big": ("qitaqiu_big", 32.5),
    "small": ("qitaqiu_small", 17.5),
    "black": ("blackball", 25.0),
    "brown": ("qitaqiu_yuan", 25.0),
    "pink": ("qitaqiu_shan", 25.0),
}
GOAL_BALLS = ("target", "big", "small")  # the kinds the ball goal counts

# Recipe actor kinds and their map object names.
ACTORS = {
    "stone_big": "stone_big", "stone_small": "stone_small", "starfish": "starfish",
    "bottle": "bottle", "hole": "hole", "plank": "plank", "ice": "ice", "box": "box",
    "cannon": "pao", "key": "key", "crack": "dilie", "blower": "feng",
}
GENERIC = ("stone_big", "stone_small", "starfish", "bottle", "hole")  # turn, move, rotation
DROPS = {"none": -1, "random": 0, "coins": 1, "souls": 2, "hammer": 3, "line": 4, "steps": 5,
         "hand": 6, "potion_yellow": 7, "potion_blue": 8, "potion_purple": 9}
BLOW = {"left": 1, "up": 2, "right": 3, "down": 4}
TURN = {"cw": 1, "ccw": 2}

WATER, GROUND, SAND, WALL = "~", ".", ":", "#"
TERRAIN = (WATER, GROUND, SAND, WALL)
DEFAULT_LEGEND = {
    "C": {"kind": "cue"}, "o": {"kind": "target"}, "O": {"kind": "big"}, "i": {"kind": "small"},
    "x": {"kind": "black"}, "S": {"kind": "stone_big"}, "s": {"kind": "stone_small"},
    "H": {"kind": "hole"}, "I": {"kind": "ice"}, "B": {"kind": "box"}, "K": {"kind": "key"},
    "T": {"kind": "crack"},
}

# Obstacle outlines in obstacle space (y up), as the field builds their bodies.
STARFISH = [[(-74, -37), (-41, 4), (-12, 34), (28, 22), (25, -14), (-14, -33)],
            [(17, -74), (-14, -33), (25, -14)], [(-66, 52), (-12, 34), (-41, 4)],
            [(24, 78), (28, 22), (-12, 34)], [(80, 2), (25, -14), (28, 22)]]
BOTTLE = [[(90.5, 40.5), (89.5, -36.5), (-28.5, -40.5), (-47.5, -1.5), (-47.5, 14.5), (-27.5, 39.5)],
          [(-88.5, 16.5), (-64.5, 23.5), (-47.5, 14.5), (-47.5, -13.5), (-66.5, -25.5), (-87.5, -17.5)]]
CIRCLES = {"stone_small": 20, "stone_big": 35, "hole": 40, "key": 25, "cannon": 25, "blower": 20}
SQUARES = {"ice": 94, "box": 100, "crack": 30}


class RecipeError(Exception):
    pass


def iround(v):
    return int(math.floor(v + 0.5))


# --- recipe reading -----------------------------------------------------------------------------

class Level:
    """One recipe, read and checked; positions in pixels, y down, as in the file."""

    def __init__(self, recipe, path, profile):
        self.path = path
        self.recipe = recipe
        self.profile = profile
        self.warnings = []
        try:
            self.number = int(recipe["level"])
        except (KeyError, TypeError, ValueError):
            raise RecipeError(f"{path}: no level number")
        self.where = f"level {self.number} ({os.path.basename(path)})"
        self._read_goal()
        self._read_terrain()
        self.balls, self.actors, self.decorations = [], [], []
        self.tiles = []  # (tile name, col, row)
        self._read_markers()
        for entry in recipe.get("balls", []):
            self._add_ball_entry(entry)
        for entry in recipe.get("actors", []):
            self._add_actor(entry, self._position(entry))
        for entry in recipe.get("decorations", []):
            kind = entry.get("kind", "tree_shadow")
            self.decorations.append((kind, self._position(entry)))
        self.lead = self._point(recipe["lead"], "lead") if "lead" in recipe else None
        for entry in recipe.get("tiles", []):
            col, row = entry.get("at", [None, None])
            if not isinstance(col, int) or not isinstance(row, int):
                self.fail(f"tile {entry.get('tile')!r}: 'at' must be a whole cell [col, row]")
            self.tiles.append((entry["tile"], col, row))
        self.scatter = recipe.get("scatter")
        self._build_coll()
        self.check_visible_water()
        self._check()

    def fail(self, msg):
        raise RecipeError(f"{self.where}: {msg}")

    def warn(self, msg):
        self.warnings.append(f"{self.where}: warning: {msg}")

    # goal and terrain

    def _read_goal(self):
        g = self.recipe.get("goal")
        if not isinstance(g, dict) or g.get("kind") not in ("balls", "keys"):
            self.fail("'goal' must be {\"kind\": \"balls\" or \"keys\", \"shots\": n, \"target\": n}")
        self.goal_kind = 0 if g["kind"] == "balls" else 1
        self.shots = int(g.get("shots", 0))
        self.target = int(g.get("target", 0))
        if self.shots < 1 or self.target < 1:
            self.fail("the goal needs at least one shot and a target of at least one")

    def _read_terrain(self):
        rows = self.recipe.get("terrain")
        if not isinstance(rows, list) or not rows:
            self.fail("'terrain' must be a list of rows")
        self.height = len(rows)
        self.width = len(rows[0])
        size = self.recipe.get("size")
        if size and (size[0] != self.width or size[1] != self.height):
            self.fail(f"'size' says {size[0]} x {size[1]}, the terrain is {self.width} x {self.height}")
        legend = dict(DEFAULT_LEGEND)
        legend.update(self.recipe.get("legend", {}))
        self.legend = legend
        self.grid = []
        self.marks = []  # (char, col, row)
        for r, row in enumerate(rows):
            if len(row) != self.width:
                self.fail(f"terrain row {r} has {len(row)} cells, the first has {self.width}")
            cells = []
            for c, ch in enumerate(row):
                if ch in TERRAIN:
                    cells.append(ch)
                elif ch in legend:
                    self.marks.append((ch, c, r))
                    under = legend[ch].get("on", GROUND)
                    if under not in TERRAIN or under == WATER:
                        self.fail(f"legend '{ch}': 'on' must be one of . : #")
                    cells.append(under)
                else:
                    self.fail(f"terrain row {r}, column {c}: unknown character '{ch}'")
            self.grid.append(cells)
        for r in range(self.height):
            for c in range(self.width):
                edge = r in (0, self.height - 1) or c in (0, self.width - 1)
                if edge and self.grid[r][c] != WATER:
                    self.fail(f"land at the map's border (column {c}, row {r}): keep a ring of water")
        self.pixel_width = self.width * TILE
        self.pixel_height = self.height * TILE

    def region(self, *chars):
        return [[cell in chars for cell in row] for row in self.grid]

    # positions

    def _point(self, v, what):
        if not (isinstance(v, list) and len(v) == 2 and all(isinstance(a, (int, float)) for a in v)):
            self.fail(f"{what}: a position is [column, row] in tiles")
        return (v[0] * TILE, v[1] * TILE)

    def _position(self, entry):
        if "px" in entry:
            p = entry["px"]
            if not (isinstance(p, list) and len(p) == 2):
                self.fail(f"{entry.get('kind')}: 'px' is [x, y] in pixels")
            return (float(p[0]), float(p[1]))
        if "at" in entry:
            return self._point(entry["at"], entry.get("kind", "object"))
        self.fail(f"{entry.get('kind', 'object')}: no position ('at' or 'px')")

    def check_visible_water(self):
        """Water the land's corner tiles would paint over: a water cell whose four corners
        all touch land shows no water, yet balls are lost on it."""
        steps = [st for entry in self.profile.get("layers", []) for st in entry.get("paint", [entry])]
        for entry in steps:
            if entry.get("region") != "land" or entry.get("corners", "any") != "any":
                continue
            corners = corner_grid(self.region(GROUND, SAND, WALL), "any")
            for r in range(self.height):
                for c in range(self.width):
                    if self.grid[r][c] == WATER and corners[r][c] and corners[r][c + 1] and \
                            corners[r + 1][c] and corners[r + 1][c + 1]:
                        self.fail(f"the water at column {c}, row {r} is too narrow to be seen: "
                                  "keep water at least two cells across")

    def _read_markers(self):
        for ch, c, r in self.marks:
            entry = dict(self.legend[ch])
            off = entry.pop("offset", [0, 0])
            entry.pop("on", None)
            pos = ((c + 0.5 + off[0]) * TILE, (r + 0.5 + off[1]) * TILE)
            kind = entry.get("kind")
            if kind in BALLS:
                self._add_ball(entry, pos)
            elif kind in ACTORS:
                self._add_actor(entry, pos)
            elif kind == "tree_shadow":
                self.decorations.append((kind, pos))
            else:
                self.fail(f"legend '{ch}': unknown kind {kind!r}")

    # balls

    def _add_ball_entry(self, entry):
        if "line" in entry:
            line = entry["line"]
            a = self._point(line["from"], "line")
            b = self._point(line["to"], "line")
            n = int(line["count"])
            if n < 2:
                self.fail("a line needs at least two balls")
            for i in range(n):
                t = i / (n - 1)
                self._add_ball(entry, (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
        elif "rack" in entry:
            rack = entry["rack"]
            apex = self._point(rack["apex"], "rack")
            rows = int(rack["rows"])
            radius = BALLS.get(entry.get("kind"), (None, 25.0))[1]
            step = 2 * radius + float(rack.get("gap", 2))
            # rows grow away from the apex, opposite to where it points
            dirs = {"up": (0, 1), "down": (0, -1), "left": (1, 0), "right": (-1, 0)}
            if rack.get("towards") not in dirs:
                self.fail("a rack points 'up', 'down', 'left' or 'right'")
            ax, ay = dirs[rack["towards"]]
            px, py = -ay, ax
            for k in range(rows):
                for j in range(k + 1):
                    along = k * step * math.sqrt(3) / 2
                    across = (j - k / 2) * step
                    self._add_ball(entry, (apex[0] + ax * along + px * across,
                                          apex[1] + ay * along + py * across))
        else:
            self._add_ball(entry, self._position(entry))

    def _add_ball(self, entry, pos):
        kind = entry.get("kind")
        if kind not in BALLS:
            self.fail(f"unknown ball kind {kind!r}")
        name, radius = BALLS[kind]
        props = {}
        if kind != "cue":
            drop = entry.get("drop", "random")
            if isinstance(drop, str):
                drop = {"kind": drop}
            if drop.get("kind") not in DROPS:
                self.fail(f"unknown drop kind {drop.get('kind')!r}")
            props["dropID"] = DROPS[drop["kind"]]
            props["dropchance"] = int(drop.get("chance", 0))
            props["dropnum"] = int(drop.get("num", 0))
            if kind == "pink":
                d = int(entry.get("direction", 1))
                if d not in (1, 2, 3, 4):
                    self.fail("a pink ball's direction is 1 to 4")
                props["direction"] = d
        props.update(entry.get("props", {}))
        self.balls.append({"kind": kind, "name": name, "r": radius,
                           "x": iround(pos[0]), "y": iround(pos[1]), "props": props})

    # actors

    def _add_actor(self, entry, pos):
        kind = entry.get("kind")
        kind = {v: k for k, v in ACTORS.items()}.get(kind, kind)  # map names are accepted too
        if kind not in ACTORS:
            self.fail(f"unknown actor kind {entry.get('kind')!r}")
        props = {"Rotation": 0, "center": -1, "end_x": -1, "end_y": -1, "turn": 0}
        rotation = entry.get("rotation", 0)
        if rotation:
            if kind not in GENERIC:
                self.fail(f"{kind}: only stones, starfish, bottles and holes can be turned "
                          "('rotation'); the field places the others upright")
            props["Rotation"] = int(rotation)
        if "turn" in entry:
            if kind not in GENERIC:
                self.fail(f"{kind}: only stones, starfish, bottles and holes keep turning")
            if entry["turn"] not in TURN:
                self.fail("'turn' is 'cw' or 'ccw'")
            props["turn"] = TURN[entry["turn"]]
        if "move" in entry:
            if kind not in GENERIC:
                self.fail(f"{kind}: only stones, starfish, bottles and holes can move")
            dx, dy = entry["move"]
            ex, ey = iround(dx * TILE), iround(-dy * TILE)
            if ex == -1 or ey == -1:
                self.fail("a move of -1 pixel cannot be written (-1 means 'no move')")
            props["end_x"], props["end_y"] = ex, ey
        if "center" in entry:
            if kind not in GENERIC and kind != "plank":
                self.fail(f"{kind}: 'center' is for stones, starfish, bottles, holes and planks")
            props["center"] = int(entry["center"])
        if kind == "plank" and entry.get("nail"):
            props["turn"] = 1
        if kind == "blower":
            if entry.get("blow") not in BLOW:
                self.fail("a blower needs 'blow': 'left', 'up', 'right' or 'down'")
            props["Rotation"] = BLOW[entry["blow"]]
        props.update(entry.get("props", {}))
        self.actors.append({"kind": kind, "name": ACTORS[kind], "x": iround(pos[0]),
                            "y": iround(pos[1]), "props": props})

    # the "coll" group

    def _build_coll(self):
        shore = int(self.recipe.get("shore", self.profile.get("shore", 20)))
        if shore < 0 or shore % FINE:
            self.fail(f"'shore' is a multiple of {FINE} pixels")
        k = shore // FINE
        f = TILE // FINE
        fw, fh = self.width * f, self.height * f
        land = [[False] * fw for _ in range(fh)]
        for r in range(self.height):
            for c in range(self.width):
                if self.grid[r][c] == WATER:
                    continue
                for y in range(max(0, r * f - k), min(fh, (r + 1) * f + k)):
                    for x in range(max(0, c * f - k), min(fw, (c + 1) * f + k)):
                        land[y][x] = True
        water = [[not v for v in row] for row in land]
        self.water_rects = []
        margin = 200  # pieces at the border reach past it, for anything that leaves the map
        for x, y, w, h in geo.largest_rectangles(water):
            x0, y0, x1, y1 = x * FINE, y * FINE, (x + w) * FINE, (y + h) * FINE
            x0 = x0 - margin if x == 0 else x0
            y0 = y0 - margin if y == 0 else y0
            x1 = x1 + margin if x + w == fw else x1
            y1 = y1 + margin if y + h == fh else y1
            self.water_rects.append(geo.rect_points(x0, y0, x1 - x0, y1 - y0))
        pad = int(self.profile.get("wall_pad", 0))
        self.wall_pieces = [geo.rect_points(x * TILE - pad, y * TILE - pad, w * TILE + 2 * pad,
                                            h * TILE + 2 * pad)
                            for x, y, w, h in geo.largest_rectangles(self.region(WALL))]
        self.sand_pieces = self._sand_rects()
        self.extra_water = []
        for entry in self.recipe.get("polygons", []):
            pts = [self._point(p, "polygon") for p in entry.get("points", [])]
            kind = entry.get("kind")
            if len(pts) < 3:
                self.fail("a polygon needs at least three points")
            if kind == "sand":
                if not geo.is_convex(pts):
                    self.fail("a sand polygon must be convex: a ball leaving one piece of sand "
                              "for the next would lose the slowing")
                self.sand_pieces.append(pts)
            elif kind in ("wall", "water"):
                try:
                    pieces = geo.convex_pieces(pts)
                except ValueError as e:
                    self.fail(f"{kind} polygon: {e}")
                (self.wall_pieces if kind == "wall" else self.extra_water).extend(pieces)
            else:
                self.fail(f"polygon kind {kind!r}: 'wall', 'water' or 'sand'")
        self._check_convex()

    def _sand_rects(self):
        sand = self.region(SAND)
        seen = [[False] * self.width for _ in range(self.height)]
        comps = []
        for r in range(self.height):
            for c in range(self.width):
                if sand[r][c] and not seen[r][c]:
                    stack, cells = [(c, r)], []
                    seen[r][c] = True
                    while stack:
                        x, y = stack.pop()
                        cells.append((x, y))
                        for dx in (-1, 0, 1):
                            for dy in (-1, 0, 1):
                                nx, ny = x + dx, y + dy
                                if 0 <= nx < self.width and 0 <= ny < self.height and \
                                        sand[ny][nx] and not seen[ny][nx]:
                                    seen[ny][nx] = True
                                    stack.append((nx, ny))
                    comps.append(cells)
        rects = []
        for cells in comps:
            xs = [x for x, _ in cells]
            ys = [y for _, y in cells]
            x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
            if len(cells) != (x1 - x0 + 1) * (y1 - y0 + 1):
                self.fail(f"the sand area at column {x0}, row {y0} is not a rectangle: a ball "
                          "crossing from one piece of sand to the next would lose the slowing; "
                          "make it a rectangle or split it into areas two cells apart")
            rects.append((x0, y0, x1, y1))
        for i in range(len(rects)):
            for j in range(i + 1, len(rects)):
                a, b = rects[i], rects[j]
                gap_x = max(b[0] - a[2], a[0] - b[2]) - 1
                gap_y = max(b[1] - a[3], a[1] - b[3]) - 1
                if max(gap_x, gap_y) < 2:
                    self.fail(f"sand areas at column {a[0]}, row {a[1]} and column {b[0]}, row "
                              f"{b[1]} are closer than two cells: a ball could touch both")
        pad = int(self.profile.get("sand_pad", 0))
        return [geo.rect_points(x0 * TILE - pad, y0 * TILE - pad, (x1 - x0 + 1) * TILE + 2 * pad,
                                (y1 - y0 + 1) * TILE + 2 * pad)
                for x0, y0, x1, y1 in rects]

    def _check_convex(self):
        for p in self.sand_pieces + self.wall_pieces + self.water_rects + self.extra_water:
            if not geo.is_convex(p):
                self.fail("internal: a coll piece is not convex")

    # checks

    def footprints(self, actor, pos=None):
        """Convex outlines (pixels, y down) or circles (("circle", centre, r)) of an actor."""
        x, y = pos if pos else (actor["x"], actor["y"])
        kind = actor["kind"]
        rot = actor["props"].get("Rotation", 0) if kind in GENERIC else 0
        if kind in CIRCLES:
            out = [("circle", (x, y), CIRCLES[kind])]
            if kind == "blower":
                d = actor["props"]["Rotation"]
                cx, cy, w, h = {1: (-70, 0, 100, 50), 2: (0, -70, 50, 100),
                                3: (70, 0, 100, 50), 4: (0, 70, 50, 100)}[d]
                out.append(("wind", geo.rect_points(x + cx - w / 2, y + cy - h / 2, w, h)))
            return out
        if kind in SQUARES:
            s = SQUARES[kind]
            return [("poly", geo.rect_points(x - s / 2, y - s / 2, s, s))]
        if kind == "plank":
            c = actor["props"]["center"]
            off = 0 if c == -1 else 90 - 180 * c / 100
            return [("poly", geo.rect_points(x + off - 90, y - 27.5, 180, 55))]
        pieces = STARFISH if kind == "starfish" else BOTTLE
        out = []
        for piece in pieces:
            pts = [geo.rotate((px, -py), rot) for px, py in piece]
            out.append(("poly", [(x + px, y + py) for px, py in pts]))
        return out

    def sweep(self, actor):
        """Footprints over the actor's whole life: along its move, round its turn."""
        p = actor["props"]
        if actor["kind"] in GENERIC and p["turn"] in (1, 2):
            reach = max((math.hypot(px, py) for piece in (STARFISH if actor["kind"] == "starfish"
                                                         else BOTTLE) for px, py in piece),
                        default=0) if actor["kind"] in ("starfish", "bottle") else \
                CIRCLES.get(actor["kind"], 0)
            base = [("circle", (actor["x"], actor["y"]), reach)]
        else:
            base = None
        out = []
        moves = p["end_x"] != -1 and p["end_y"] != -1 and actor["kind"] in GENERIC
        steps = 8 if moves else 0
        for i in range(steps + 1):
            t = i / steps if steps else 0
            pos = (actor["x"] + t * p["end_x"], actor["y"] - t * p["end_y"]) if moves else None
            if base:
                cx, cy = pos if pos else (actor["x"], actor["y"])
                out.append(("circle", (cx, cy), base[0][2]))
            else:
                out.extend(self.footprints(actor, pos))
        return out

    def _over_water(self, actor):
        for fp in self.footprints(actor):
            if fp[0] == "wind":
                continue
            for poly in self.water_rects + self.extra_water:
                if fp[0] == "circle":
                    if geo.circle_polygon_gap(fp[1], fp[2], poly) < 0:
                        return True
                elif any(geo.point_in_convex(p, poly) for p in fp[1]):
                    return True
        return False

    @staticmethod
    def _gap(center, r, fp):
        if fp[0] == "circle":
            return math.hypot(center[0] - fp[1][0], center[1] - fp[1][1]) - r - fp[2]
        return geo.circle_polygon_gap(center, r, fp[1])

    def _check(self):
        cues = [b for b in self.balls if b["kind"] == "cue"]
        if len(cues) != 1:
            self.fail(f"{len(cues)} cue balls; a level has exactly one")
        for b in self.balls:
            c = (b["x"], b["y"])
            if not (0 < c[0] < self.pixel_width and 0 < c[1] < self.pixel_height):
                self.fail(f"{b['kind']} ball at {c} is outside the map")
            for poly in self.water_rects + self.extra_water:
                if geo.circle_polygon_gap(c, b["r"], poly) < 1:
                    self.fail(f"{b['kind']} ball at {c} touches the water")
            for poly in self.wall_pieces:
                if geo.circle_polygon_gap(c, b["r"], poly) < 1:
                    self.fail(f"{b['kind']} ball at {c} touches a wall")
            for poly in self.sand_pieces:
                if geo.circle_polygon_gap(c, b["r"], poly) < 1:
                    self.fail(f"{b['kind']} ball at {c} starts on sand (it would show its "
                              "distance plate from the start)")
        for i, a in enumerate(self.balls):
            for b in self.balls[i + 1:]:
                d = math.hypot(a["x"] - b["x"], a["y"] - b["y"])
                if d < a["r"] + b["r"] + 1:
                    self.fail(f"balls at ({a['x']}, {a['y']}) and ({b['x']}, {b['y']}) overlap")
        for actor in self.actors:
            where = (actor["x"], actor["y"])
            if not (0 < where[0] < self.pixel_width and 0 < where[1] < self.pixel_height):
                self.fail(f"{actor['kind']} at {where} is outside the map")
            col, row = int(where[0] // TILE), int(where[1] // TILE)
            if self.grid[row][col] == WATER:
                self.warn(f"{actor['kind']} at {where} stands in the water")
            elif self._over_water(actor):
                self.warn(f"{actor['kind']} at {where} reaches out over the water")
            for fp in self.sweep(actor):
                for b in self.balls:
                    gap = self._gap((b["x"], b["y"]), b["r"], fp)
                    if gap >= 1:
                        continue
                    if fp[0] == "wind":
                        self.warn(f"{b['kind']} ball at ({b['x']}, {b['y']}) starts in a blower's wind")
                    elif actor["kind"] == "crack":
                        self.warn(f"{b['kind']} ball at ({b['x']}, {b['y']}) stands on a crack "
                                  "and falls when it opens")
                    else:
                        self.fail(f"{b['kind']} ball at ({b['x']}, {b['y']}) touches the "
                                  f"{actor['kind']} at {where}")
        if self.goal_kind == 0:
            have = sum(1 for b in self.balls if b["kind"] in GOAL_BALLS)
            if have < self.target:
                self.fail(f"the goal needs {self.target} target balls, the field has {have}")
        else:
            keys = sum(1 for a in self.actors if a["kind"] == "key")
            balls = sum(1 for b in self.balls if b["kind"] != "cue")
            if keys < self.target:
                self.fail(f"the goal needs {self.target} keys, the field has {keys} key holes")
            if balls < self.target:
                self.fail(f"the goal needs {self.target} keys, the field has {balls} balls to bring them")


# --- tile layers --------------------------------------------------------------------------------

def tile_layers(level, profile, tilesets):
    """(layer name, rows of global tile ids or None) in drawing order. A layer is painted by
    its steps in order, a later step's tile replacing an earlier one in the same cell."""
    regions = {"land": level.region(GROUND, SAND, WALL), "grass": level.region(GROUND, WALL),
               "sand": level.region(SAND), "wall": level.region(WALL),
               "all": [[True] * level.width for _ in range(level.height)]}
    out = []
    seed = 0
    for entry in profile["layers"]:
        rows = [[None] * level.width for _ in range(level.height)]
        for step in entry.get("paint", [entry]):
            seed += 1
            if "fill" in step:
                ids = tilesets.named_tiles(step["fill"])
                part = [[ids[hash2(c, r, 101 + level.number) % len(ids)] for c in range(level.width)]
                        for r in range(level.height)]
            elif "wangset" in step:
                part = fill_region(tilesets, step, regions[step["region"]], seed + 7 * level.number)
            elif step.get("details") or step.get("decorations"):
                part = decoration_tiles(level, profile, tilesets, regions,
                                        details=bool(step.get("details")))
            else:
                continue
            for r in range(level.height):
                for c in range(level.width):
                    if part[r][c] is not None:
                        rows[r][c] = part[r][c]
        out.append((entry["name"], rows))
    return out


def decoration_tiles(level, profile, tilesets, regions, details):
    """The recipe's decoration tiles and its scattered ones: the ground details (tiles that are
    grass or sand all over, which replace the ground where it is that all over) when `details`
    is set, the others (things standing on the ground or floating) when it is not."""
    h, w = level.height, level.width
    full = {"grass": corner_grid(regions["grass"], "all"),
            "sand": corner_grid(regions["land"], "any")}
    walls = corner_grid(regions["wall"], "any")  # where the walls' tiles reach
    needs = profile.get("details", {})

    def fits(name, c, r):
        need = needs.get(name, "land")
        around = [(c + dx, r + dy) for dx in (0, 1) for dy in (0, 1)]
        if any(walls[y][x] for x, y in around):
            return False
        if need == "land":
            return level.grid[r][c] != WATER
        if need == "water":
            return not any(full["sand"][y][x] for x, y in around)
        if need == "grass":
            return all(full["grass"][y][x] for x, y in around)
        return all(full["sand"][y][x] and not full["grass"][y][x] for x, y in around)

    def under_object(c, r):
        """True when something standing on the field covers part of the cell."""
        cell = geo.rect_points(c * TILE, r * TILE, TILE, TILE)
        centre = ((c + 0.5) * TILE, (r + 0.5) * TILE)
        for b in level.balls:
            if geo.circle_polygon_gap((b["x"], b["y"]), b["r"], cell) < 0:
                return True
        for a in level.actors:
            for fp in level.sweep(a):
                if fp[0] == "circle":
                    if geo.circle_polygon_gap(fp[1], fp[2], cell) < 0:
                        return True
                elif fp[0] == "poly" and (any(geo.point_in_convex(q, cell) for q in fp[1]) or
                                          any(geo.point_in_convex(q, fp[1]) for q in cell) or
                                          geo.point_in_convex(centre, fp[1])):
                    return True
        return False

    def wanted(name):
        return (name in needs and needs[name] in ("grass", "sand")) == details

    rows = [[None] * w for _ in range(h)]
    for name, c, r in level.tiles:
        if not wanted(name):
            continue
        if not (0 <= c < w and 0 <= r < h):
            level.fail(f"tile '{name}' at column {c}, row {r} is outside the map")
        if not fits(name, c, r):
            level.fail(f"tile '{name}' at column {c}, row {r} needs "
                       f"{needs.get(name, 'land')} all round it, away from the walls")
        if not details and under_object(c, r):
            level.fail(f"tile '{name}' at column {c}, row {r} would stand over a ball or an "
                       "obstacle")
        rows[r][c] = tilesets.named_tiles(name)[0]
    sc = level.scatter
    if sc:
        names = sc.get("tiles", [])
        density = float(sc.get("density", 0.1))
        seed = int(sc.get("seed", 1))
        taken = {(c, r) for _, c, r in level.tiles}
        for r in range(h):
            for c in range(w):
                if (c, r) in taken or not names:
                    continue
                if under_object(c, r):
                    continue
                hv = hash2(c, r, seed)
                name = names[(hv >> 10) % len(names)]
                if (hv % 1000) / 1000.0 < density and wanted(name) and fits(name, c, r):
                    rows[r][c] = tilesets.named_tiles(name)[0]
    return rows


# --- writing ------------------------------------------------------------------------------------

def xml_escape(s):
    return (str(s).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def props_xml(props, indent):
    if not props:
        return []
    out = [f"{indent}<properties>"]
    for k in sorted(props):
        v = props[k]
        if isinstance(v, bool):
            out.append(f'{indent} <property name="{k}" type="bool" value="{str(v).lower()}"/>')
        elif isinstance(v, int):
            out.append(f'{indent} <property name="{k}" type="int" value="{v}"/>')
        elif isinstance(v, float):
            out.append(f'{indent} <property name="{k}" type="float" value="{v:g}"/>')
        else:
            out.append(f'{indent} <property name="{k}" value="{xml_escape(v)}"/>')
    out.append(f"{indent}</properties>")
    return out


def fmt(v):
    v = iround(v)
    return str(v)


def write_tmx(level, profile, tilesets, sources, extra_tilesets=(), extra_groups=()):
    """The map file's text. `sources` are the .tsx paths as the map names them."""
    layers = tile_layers(level, profile, tilesets)
    layer_id = 0
    object_id = 0

    def next_layer():
        nonlocal layer_id
        layer_id += 1
        return layer_id

    def next_object():
        nonlocal object_id
        object_id += 1
        return object_id

    body = [f' <tileset firstgid="{gid}" source="{xml_escape(src)}"/>'
            for gid, src in list(zip(tilesets.first_gids, sources)) + list(extra_tilesets)]
    for name, rows in layers:
        body.append(f' <layer id="{next_layer()}" name="{name}" width="{level.width}" '
                    f'height="{level.height}">')
        body.append('  <data encoding="csv">')
        text = ",\n".join(",".join(str(0 if t is None else t) for t in row) for row in rows)
        body.append(text)
        body.append("</data>")
        body.append(" </layer>")

    def point(name, x, y, props):
        out = [f'  <object id="{next_object()}" name="{name}" x="{fmt(x)}" y="{fmt(y)}">']
        out += props_xml(props, "   ")
        out += ["   <point/>", "  </object>"]
        return out

    def polygon(name, pts):
        x0, y0 = iround(pts[0][0]), iround(pts[0][1])
        rel = " ".join(f"{iround(px) - x0},{iround(py) - y0}" for px, py in pts)
        return [f'  <object id="{next_object()}" name="{name}" x="{x0}" y="{y0}">',
                f'   <polygon points="{rel}"/>', "  </object>"]

    def group(name, colour, objects):
        gid = next_layer()
        if not objects:
            body.append(f' <objectgroup color="{colour}" id="{gid}" name="{name}"/>')
            return
        body.append(f' <objectgroup color="{colour}" id="{gid}" name="{name}">')
        body.extend(objects)
        body.append(" </objectgroup>")

    role = []
    for b in level.balls:
        role += point(b["name"], b["x"], b["y"], b["props"])
    group("Role", "#ff3c3c", role)
    coll = []
    for pts in level.water_rects + level.extra_water:
        coll += polygon("water", pts)
    for pts in level.wall_pieces:
        coll += polygon("qiang", pts)
    for pts in level.sand_pieces:
        coll += polygon("shadi", pts)
    group("coll", "#2050c0", coll)
    actors = []
    for a in level.actors:
        actors += point(a["name"], a["x"], a["y"], a["props"])
    group("actor", "#ffb000", actors)
    deco = []
    for kind, (x, y) in level.decorations:
        deco += point(kind, x, y, {})
    group("decoration", "#30a030", deco)
    if level.lead is not None:
        group("lead", "#ff00ff", point("yindao", level.lead[0], level.lead[1], {}))
    for name, colour, objects_fn in extra_groups:
        group(name, colour, objects_fn(next_object))

    head = ['<?xml version="1.0" encoding="UTF-8"?>',
            f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" '
            f'renderorder="right-down" width="{level.width}" height="{level.height}" '
            f'tilewidth="{TILE}" tileheight="{TILE}" infinite="0" nextlayerid="{layer_id + 1}" '
            f'nextobjectid="{object_id + 1}">']
    lines = head + body + ["</map>"]
    return "\n".join(lines) + "\n"


# --- driver -------------------------------------------------------------------------------------

def load_profile(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def read_recipes(folder, wanted):
    out = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json") or name == "tileset.json":
            continue
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            try:
                recipe = json.load(f)
            except json.JSONDecodeError as e:
                raise RecipeError(f"{path}: not JSON: {e}")
        if wanted and recipe.get("level") not in wanted:
            continue
        out.append((recipe, path))
    return out


def write_if_changed(path, data):
    old = None
    if os.path.exists(path):
        with open(path, "rb") as f:
            old = f.read()
    new = data if isinstance(data, bytes) else data.encode("utf-8")
    if old != new:
        with open(path, "wb") as f:
            f.write(new)
    return old != new


def main(argv=None):
    ap = argparse.ArgumentParser(description="Writes the level maps from their recipes.")
    ap.add_argument("--recipes", default=os.path.join(ROOT, "levels", "recipes"))
    ap.add_argument("--profile", default=None, help="tileset profile (default: RECIPES/tileset.json)")
    ap.add_argument("--out", default=MAPS_DIR)
    ap.add_argument("--level", type=int, action="append", default=[])
    ap.add_argument("--preview", default=None, help="also render pictures of the levels here")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args(argv)

    profile = load_profile(args.profile or os.path.join(args.recipes, "tileset.json"))
    tsx_paths = [os.path.normpath(os.path.join(MAPS_DIR, p)) for p in profile["tilesets"]]
    try:
        tilesets = Tilesets(tsx_paths, profile.get("name_property", "name"))
        recipes = read_recipes(args.recipes, set(args.level))
    except (TilesetError, RecipeError) as e:
        print(f"levelgen: {e}", file=sys.stderr)
        return 1
    # The maps name their tilesets relative to the maps folder, wherever they are written.
    sources = [relative_source(p, MAPS_DIR) for p in tsx_paths]
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    levels = []
    for recipe, path in recipes:
        try:
            level = Level(recipe, path, profile)
            text = write_tmx(level, profile, tilesets, sources)
        except (RecipeError, TilesetError) as e:
            print(f"levelgen: {e}", file=sys.stderr)
            failed += 1
            continue
        for w in level.warnings:
            print(f"levelgen: {w}", file=sys.stderr)
        write_if_changed(os.path.join(args.out, MAP_NAME % level.number), text)
        levels.append(level)
        if not args.quiet:
            goals = sum(1 for b in level.balls if b["kind"] in GOAL_BALLS)
            keys = sum(1 for a in level.actors if a["kind"] == "key")
            pieces = len(level.water_rects) + len(level.extra_water) + len(level.wall_pieces) + \
                len(level.sand_pieces)
            print(f"level {level.number}: {goals} target balls, {keys} key holes, "
                  f"{len(level.actors)} actors, {pieces} coll pieces")
    if args.preview and levels:
        import preview
        preview.render(levels, args.preview, profile, tilesets, tsx_paths)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
