"""Reading the .tsx files of the tileset profile and choosing their tiles by Wang id, for the
tile layers of a level.

A layer of the profile names a Wang set and the region of the level it covers ("land",
"grass", "sand", "wall", "all"). For a "corner" set every grid corner gets the set's inside
colour when any (rule "any") or all (rule "all") of the four cells round it belong to the
region, and each cell takes the tile with its four corners' colours. For a "mixed" set (blob
tiles, edges and corners) each cell of the region takes the tile whose edges and corners say
which neighbours belong to the region.
"""
import os
import xml.etree.ElementTree as ET

# Tiled's Wang id order: top, top-right, right, bottom-right, bottom, bottom-left, left, top-left.
N, E, S, W, NE, SE, SW, NW = 1, 2, 4, 8, 16, 32, 64, 128
WANG_ORDER = (N, NE, E, SE, S, SW, W, NW)


class TilesetError(Exception):
    pass


def hash2(x, y, seed=0):
    """A small integer hash, the same on every run."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return h ^ (h >> 16)


def reduce_mask(m):
    """Drops the corner bits of a blob mask whose two sides are not both set."""
    for c, a, b in ((NE, N, E), (SE, S, E), (SW, S, W), (NW, N, W)):
        if m & c and not (m & a and m & b):
            m &= ~c
    return m


class Tilesets:
    """The profile's .tsx files in map order, with their first global ids."""

    def __init__(self, paths, name_property):
        self.paths = list(paths)
        self.first_gids = []
        self.named = {}     # tile name -> [gids]
        self.wangsets = {}  # set name -> (type, {wang id: [gids]})
        gid = 1
        for path in self.paths:
            try:
                root = ET.parse(path).getroot()
            except (OSError, ET.ParseError) as e:
                raise TilesetError(f"{path}: cannot read the tileset: {e}")
            if root.tag != "tileset" or not root.get("tilecount"):
                raise TilesetError(f"{path}: not a tileset with a tile count")
            self.first_gids.append(gid)
            for tile in root.findall("tile"):
                tid = int(tile.get("id"))
                for prop in tile.findall("properties/property"):
                    if prop.get("name") == name_property:
                        self.named.setdefault(prop.get("value"), []).append(gid + tid)
            for ws in root.findall("wangsets/wangset"):
                by_id = {}
                for wt in ws.findall("wangtile"):
                    wid = tuple(int(v) for v in wt.get("wangid").split(","))
                    by_id.setdefault(wid, []).append(gid + int(wt.get("tileid")))
                name = ws.get("name")
                if name in self.wangsets:
                    raise TilesetError(f"{path}: a second Wang set named '{name}'")
                self.wangsets[name] = (ws.get("type", "mixed"), by_id)
            gid += int(root.get("tilecount"))
        self.end_gid = gid  # the first id after the last tileset
    def named_tiles(self, name):
        ids = self.named.get(name)
        if not ids:
            raise TilesetError(f"no tile of the tilesets is named '{name}'")
        return sorted(ids)

    def wangset(self, name):
        if name not in self.wangsets:
            raise TilesetError(f"no Wang set of the tilesets is named '{name}'")
        return self.wangsets[name]


def _pick(ids, x, y, seed):
    ids = sorted(ids)
    return ids[hash2(x, y, seed) % len(ids)]


def _best(by_id, want):
    """The tiles whose Wang id equals `want`; else those that agree in the most places."""
    if want in by_id:
        return by_id[want]
    best, score = None, -1
    for wid in sorted(by_id):
        s = sum((2 if i % 2 == 0 else 1) for i in range(8) if wid[i] == want[i])
        if s > score:
            best, score = by_id[wid], s
    return best


def corner_grid(region, rule):
    """Booleans for the (h + 1) x (w + 1) grid corners: inside by the rule "any" or "all"."""
    h, w = len(region), len(region[0])

    def at(x, y):
        return 0 <= x < w and 0 <= y < h and region[y][x]

    out = []
    for cy in range(h + 1):
        row = []
        for cx in range(w + 1):
            cells = [at(cx - dx, cy - dy) for dx in (0, 1) for dy in (0, 1)]
            row.append(any(cells) if rule == "any" else all(cells))
        out.append(row)
    return out


def fill_region(tilesets, step, region, seed):
    """Global tile ids (or None) for every cell, row by row, painting `region` with the Wang
    set the painting step names."""
    kind, by_id = tilesets.wangset(step["wangset"])
    h, w = len(region), len(region[0])
    out_colour, in_colour = step.get("colours", [0, 1])
    out = [[None] * w for _ in range(h)]
    if kind == "corner":
        corners = corner_grid(region, step.get("corners", "any"))
        for y in range(h):
            for x in range(w):
                tr, br = corners[y][x + 1], corners[y + 1][x + 1]
                bl, tl = corners[y + 1][x], corners[y][x]
                if not (tr or br or bl or tl) and not step.get("paint_outside"):
                    continue
                c = [in_colour if v else out_colour for v in (tr, br, bl, tl)]
                want = (0, c[0], 0, c[1], 0, c[2], 0, c[3])
                out[y][x] = _pick(_best(by_id, want), x, y, seed)
    elif kind == "mixed":
        def at(x, y):
            return 0 <= x < w and 0 <= y < h and region[y][x]

        for y in range(h):
            for x in range(w):
                if not region[y][x]:
                    continue
                m = 0
                for bit, dx, dy in ((N, 0, -1), (E, 1, 0), (S, 0, 1), (W, -1, 0),
                                    (NE, 1, -1), (SE, 1, 1), (SW, -1, 1), (NW, -1, -1)):
                    if at(x + dx, y + dy):
                        m |= bit
                m = reduce_mask(m)
                want = tuple(in_colour if m & bit else out_colour for bit in WANG_ORDER)
                out[y][x] = _pick(_best(by_id, want), x, y, seed)
    else:
        raise TilesetError(f"Wang set '{step['wangset']}' is of type '{kind}'; the level tool "
                           "paints 'corner' and 'mixed' sets")
    return out


def relative_source(tsx_path, map_dir):
    return os.path.relpath(tsx_path, map_dir).replace(os.sep, "/")
