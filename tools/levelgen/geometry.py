"""Geometry for the level tool: rectangles from grids, convex pieces from outlines, distances."""
import math


def largest_rectangles(grid):
    """Covers the true cells of a boolean grid (list of rows) with non-overlapping rectangles,
    largest first. Returns (x, y, w, h) in cells. Ties go to the first rectangle in reading
    order, so the result is the same on every run."""
    h = len(grid)
    w = len(grid[0]) if h else 0
    left = [row[:] for row in grid]
    out = []
    while True:
        best = None  # (area, -y, -x, x, y, w, h)
        heights = [0] * w
        for y in range(h):
            for x in range(w):
                heights[x] = heights[x] + 1 if left[y][x] else 0
            # largest rectangle in the histogram ending at row y
            stack = []
            for x in range(w + 1):
                cur = heights[x] if x < w else 0
                start = x
                while stack and stack[-1][1] >= cur:
                    sx, sh = stack.pop()
                    if sh > 0:
                        area = sh * (x - sx)
                        cand = (area, -(y - sh + 1), -sx, sx, y - sh + 1, x - sx, sh)
                        if best is None or cand[:3] > best[:3]:
                            best = cand
                    start = sx
                stack.append((start, cur))
        if best is None:
            return out
        _, _, _, bx, by, bw, bh = best
        out.append((bx, by, bw, bh))
        for yy in range(by, by + bh):
            for xx in range(bx, bx + bw):
                left[yy][xx] = False


def cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def signed_area(pts):
    s = 0.0
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        s += x0 * y1 - x1 * y0
    return s / 2


def is_convex(pts):
    """True for a simple convex polygon with at least three corners (collinear corners allowed,
    as long as the outline turns one way)."""
    n = len(pts)
    if n < 3 or abs(signed_area(pts)) < 1e-9:
        return False
    sign = 0
    for i in range(n):
        c = cross(pts[i], pts[(i + 1) % n], pts[(i + 2) % n])
        if abs(c) < 1e-9:
            continue
        s = 1 if c > 0 else -1
        if sign == 0:
            sign = s
        elif s != sign:
            return False
    return True


def _point_in_triangle(p, a, b, c):
    d1, d2, d3 = cross(a, b, p), cross(b, c, p), cross(c, a, p)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def triangulate(pts):
    """Ear clipping of a simple polygon; returns triangles with the outline's winding made
    counter-clockwise (in the coordinates given)."""
    poly = list(pts)
    if signed_area(poly) < 0:
        poly.reverse()
    idx = list(range(len(poly)))
    tris = []
    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = poly[i0], poly[i1], poly[i2]
            if cross(a, b, c) <= 1e-9:
                continue
            if any(_point_in_triangle(poly[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            tris.append([a, b, c])
            idx.pop(k)
            break
        else:
            raise ValueError("outline is not a simple polygon")
    tris.append([poly[i] for i in idx])
    return tris


def convex_pieces(pts):
    """Splits a simple outline into convex pieces: triangles, then neighbours merged while the
    union stays convex."""
    if is_convex(pts):
        return [list(pts)]
    pieces = triangulate(pts)
    merged = True
    while merged:
        merged = False
        for i in range(len(pieces)):
            for j in range(i + 1, len(pieces)):
                u = _merge(pieces[i], pieces[j])
                if u is not None and is_convex(u):
                    pieces[i] = u
                    pieces.pop(j)
                    merged = True
                    break
            if merged:
                break
    return pieces


def _merge(a, b):
    """Joins two counter-clockwise polygons that share exactly one edge; None otherwise."""
    for i in range(len(a)):
        p, q = a[i], a[(i + 1) % len(a)]
        for j in range(len(b)):
            if b[j] == q and b[(j + 1) % len(b)] == p:
                out = []
                # a from q round to p, then b after p round to before q
                for k in range(len(a)):
                    out.append(a[(i + 1 + k) % len(a)])
                for k in range(2, len(b)):
                    out.append(b[(j + k) % len(b)])
                return out
    return None


def point_segment_distance(p, a, b):
    ax, ay = a
    bx, by = b
    px, py = p
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / L))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def point_in_convex(p, pts):
    sign = 0
    for i in range(len(pts)):
        c = cross(pts[i], pts[(i + 1) % len(pts)], p)
        if abs(c) < 1e-9:
            continue
        s = 1 if c > 0 else -1
        if sign == 0:
            sign = s
        elif s != sign:
            return False
    return True


def circle_polygon_gap(center, radius, pts):
    """Distance from the circle's rim to a convex polygon; negative when they overlap."""
    if point_in_convex(center, pts):
        return -radius
    d = min(point_segment_distance(center, pts[i], pts[(i + 1) % len(pts)])
            for i in range(len(pts)))
    return d - radius


def rect_points(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def rotate(p, degrees):
    """Turns a point about the origin clockwise on screen, in y-down coordinates."""
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    x, y = p
    return (x * c - y * s, x * s + y * c)
