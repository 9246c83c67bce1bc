"""Minimal PNG writing for the level tool's pictures (RGBA, 8 bits a channel).

An image is a width, a height and a bytearray of width * height * 4 bytes, rows from the top.
The encoder uses no filter and a fixed compression level, so the same pixels give the same
bytes on every run.
"""
import struct
import zlib


class Image:
    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = bytearray(bytes(fill) * (width * height))

    def get(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.pixels[i:i + 4])

    def put(self, x, y, rgba):
        if 0 <= x < self.width and 0 <= y < self.height:
            i = (y * self.width + x) * 4
            self.pixels[i:i + 4] = bytes(rgba)

    def blend(self, x, y, rgba):
        """Paints `rgba` over the pixel (source-over)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = rgba
        if a <= 0:
            return
        if a >= 255:
            self.put(x, y, (r, g, b, 255))
            return
        i = (y * self.width + x) * 4
        dr, dg, db, da = self.pixels[i:i + 4]
        sa = a / 255.0
        da_f = da / 255.0
        oa = sa + da_f * (1 - sa)
        if oa <= 0:
            return

        def mix(s, d):
            return int(round((s * sa + d * da_f * (1 - sa)) / oa))

        self.pixels[i:i + 4] = bytes((mix(r, dr), mix(g, dg), mix(b, db), int(round(oa * 255))))

    def paste(self, other, dx, dy):
        """Copies `other` into this image with its top-left corner at (dx, dy)."""
        for y in range(other.height):
            ty = dy + y
            if not 0 <= ty < self.height:
                continue
            src = other.pixels[y * other.width * 4:(y + 1) * other.width * 4]
            x0 = max(0, -dx)
            x1 = min(other.width, self.width - dx)
            if x1 <= x0:
                continue
            di = (ty * self.width + dx + x0) * 4
            self.pixels[di:di + (x1 - x0) * 4] = src[x0 * 4:x1 * 4]

    def encode(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        raw = bytearray()
        stride = self.width * 4
        for y in range(self.height):
            raw.append(0)
            raw += self.pixels[y * stride:(y + 1) * stride]
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.encode())


def decode(data):
    """Reads an 8-bit, non-interlaced RGB or RGBA PNG (what the editor's renderer writes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, bytearray()
    width = height = colour = None
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("only 8-bit RGB or RGBA PNGs without interlacing are read")
        elif kind == b"IDAT":
            idat += body
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(bytes(idat))
    stride = width * bpp
    img = Image(width, height)
    prev = bytearray(stride)
    p = 0
    for y in range(height):
        f = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        if bpp == 4:
            img.pixels[y * width * 4:(y + 1) * width * 4] = line
        else:
            for x in range(width):
                img.pixels[(y * width + x) * 4:(y * width + x) * 4 + 4] = bytes(line[x * 3:x * 3 + 3]) + b"\xff"
        prev = line
    return img


def half(img):
    """Halves the size with a 2 x 2 box filter."""
    out = Image(img.width // 2, img.height // 2)
    src, w = img.pixels, img.width
    for y in range(out.height):
        for x in range(out.width):
            i = ((2 * y) * w + 2 * x) * 4
            j = i + w * 4
            out.pixels[(y * out.width + x) * 4:(y * out.width + x) * 4 + 4] = bytes(
                (src[i + k] + src[i + 4 + k] + src[j + k] + src[j + 4 + k]) // 4 for k in range(4))
    return out
