"""Small helpers for writing layout documents (docs/layout-format.md) as Python data."""

import json
import os

_assets = None
_png_size = None


def set_assets(assets, png_size):
    global _assets, _png_size
    _assets, _png_size = assets, png_size


# ---------------------------------------------------------------------------------------------
# Output: JSON with short objects and arrays kept on one line, so that a diff shows a widget.


def _num(v):
    if isinstance(v, bool) or not isinstance(v, float):
        return v
    r = round(v, 2)
    return int(r) if r == int(r) else r


def _clean(v):
    if isinstance(v, dict):
        return {k: _clean(x) for k, x in v.items()}
    if isinstance(v, list):
        return [_clean(x) for x in v]
    return _num(v)


def _dump(v, indent):
    one = json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
    nested = isinstance(v, dict) and ("children" in v or "tracks" in v or "bones" in v or "armatures" in v)
    if len(one) + indent <= 110 and not nested:
        return one
    pad = " " * (indent + 2)
    if isinstance(v, dict):
        items = [pad + json.dumps(k) + ": " + _dump(x, indent + 2) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    if isinstance(v, list):
        items = [pad + _dump(x, indent + 2) for x in v]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    return one


def dump(doc):
    return _dump(_clean(doc), 0) + "\n"


# ---------------------------------------------------------------------------------------------
# Widgets


def F(name):
    """A sprite frame from a loaded sheet."""
    return {"frame": name}


def FILE(path):
    """A picture file under assets/."""
    return {"file": path}


def w(kind, name=None, pos=None, **fields):
    d = {"kind": kind}
    if name:
        d["name"] = name
    if pos is not None:
        d["position"] = list(pos)
    for k, v in fields.items():
        if v is None:
            continue
        if k == "children":
            v = [c for c in v if c is not None]
            if not v:
                continue
        d[k] = v
    return d


def img(name, frame, pos, **fields):
    return w("ImageView", name, pos, image=F(frame) if isinstance(frame, str) else frame, **fields)


def box(name, frame, pos, size, insets, **fields):
    """A stretched (nine-slice) picture."""
    return img(name, frame, pos, size=list(size), scale9=True, capInsets=list(insets), **fields)


def button(name, base, pos, **fields):
    """A button from the _n / _p / _d pictures of one base name."""
    return w("Button", name, pos, normal=F(base + "_n.png"), pressed=F(base + "_p.png"),
             disabled=F(base + "_d.png"), **fields)


BUTTON_SIZES = {"": (220, 84), "_s": (150, 64)}


def caption_button(name, colour, caption, pos, small=False, scale=None, extra=None, shift=0):
    """A coloured button with a caption picture on it (moved `shift` to the right), and any extra
    children."""
    size = BUTTON_SIZES["_s" if small else ""]
    base = "UI_anniu_" + colour + ("_s" if small else "")
    kids = [img(None, caption, (size[0] / 2 + shift, size[1] / 2 + 3))] + (extra or [])
    return button(name, base, pos, pressedZoom=True, scale=scale, children=kids)


def picture_button(name, frame, pos, **fields):
    return w("Button", name, pos, normal=F(frame), pressed=F(frame), disabled=F(frame), **fields)


# The character maps the layouts use: file, first character, number of glyphs.
FONTS = {
    "gold": ("res/number_gold.png", "/", 11),
    "white": ("res/number_white.png", "/", 11),
    "small": ("res/number_small.png", "/", 11),
    "counter": ("res/UI_WorldMap_jinbishuzi.png", "0", 10),
    "daily": ("res/UI_MR_jingyuanshuzi.png", "0", 10),
}


def font_cell(font):
    path, first, count = FONTS[font]
    wpx, hpx = _png_size(os.path.join(_assets, path))
    if wpx % count:
        raise SystemExit(f"layoutgen: {path} is {wpx} wide, not {count} equal glyphs")
    return wpx // count, hpx


def atlas(name, text, font, pos, **fields):
    path, first, _ = FONTS[font]
    cw, ch = font_cell(font)
    return w("TextAtlas", name, pos, text=text, charMap=path, itemSize=[cw, ch], startChar=first, **fields)


FONT_FILE = "fonts/Comfortaa-Bold.ttf"
INK = "#2b3557"


def text(name, s, pos, size=20, color=INK, area=None, h="center", v="center", **fields):
    return w("Text", name, pos, text=s, font=FONT_FILE, fontSize=size, hAlign=h, vAlign=v,
             area=list(area) if area else None, color=color, **fields)


def full_root(children, name="Panel_root", **fields):
    """The root of a screen: the whole visible area."""
    return w("Layout", name, None, size=["100%", "100%"], children=children, **fields)


# ---------------------------------------------------------------------------------------------
# Popup panels

LARGE = ("UI_bg_tanchuang.png", 440, 560)
SMALL = ("UI_bg_tanchuang_xiao.png", 420, 320)


def ribbon(title, width, top, name="Image_biaoti"):
    """The red title ribbon across the top edge of a panel, with a caption picture or children."""
    kids = [img(None, title, (170, 48))] if isinstance(title, str) else title
    return img(name, "UI_bg_biaoti.png", (width / 2, top - 8), children=kids)


def panel(children, title=None, kind=LARGE, close=True, name="Image_bg", pos=("50%", "50%"), **fields):
    frame, pw, ph = kind
    kids = []
    if title is not None:
        kids.append(ribbon(title, pw, ph))
    kids.extend(children)
    if close:
        kids.append(button("Button_guanbi", "UI_anniu_guanbi", (pw - 20, ph - 18), pressedZoom=True, z=5))
    return img(name, frame, pos, children=kids, **fields)


def doc(root, timeline=None, comment=None):
    d = {"version": 1}
    if comment:
        d["comment"] = comment
    d["root"] = root
    if timeline:
        d["timeline"] = timeline
    return d


# ---------------------------------------------------------------------------------------------
# Timelines


def key(frame, value, ease=None, rate=None):
    k = {"frame": frame, "value": value}
    if ease:
        k["ease"] = ease
    if rate is not None:
        k["rate"] = rate
    return k


def track(target, **props):
    t = {"target": target}
    t.update(props)
    return t


def timeline(animations, tracks, fps=60):
    return {"fps": fps,
            "animations": [{"name": n, "start": a, "end": b} for n, a, b in animations],
            "tracks": tracks}


def pop_timeline(target="Image_bg", extra_tracks=None):
    """"jinru": the panel grows out of the middle with a little overshoot; "tuichu": it swells a
    touch and shrinks away (well inside the 50 frames the popup waits for it)."""
    tracks = [track(target,
                    scale=[key(0, 0.2, "backOut", None), key(22, 1.0), key(30, 1.0, "sineOut"), key(36, 1.06, "sineIn"),
                           key(48, 0.3)],
                    opacity=[key(0, 0), key(8, 255), key(38, 255), key(48, 0)])]
    return timeline([("jinru", 0, 22), ("tuichu", 30, 48)], tracks + (extra_tracks or []))
