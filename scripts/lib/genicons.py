# Draws the program's own bitmap resources (program icon, the view and zoom
# button images) into resources/. Run from the repository root.
import struct, zlib, os

def png(path, w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(data)

ACCENT = (0xff, 0x76, 0x23, 255)
DARK = (0x15, 0x17, 0x1a, 255)
CONTROL = (0x30, 0x34, 0x3a, 255)
TEXT = (0xe8, 0xe6, 0xe3, 255)
CLEAR = (0, 0, 0, 0)

def rounded(x, y, w, h, r):
    cx = min(max(x, r), w - 1 - r)
    cy = min(max(y, r), h - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

# Program icon: an accent tile with three stacked bars (a style's sections).
def icon(x, y, n=256):
    if not rounded(x, y, n, n, n // 6):
        return CLEAR
    s = n / 256
    for i, top in enumerate((70, 118, 166)):
        if top * s <= y < (top + 28) * s and (56 + 24 * i) * s <= x < (200 - 24 * (2 - i)) * s:
            return DARK
    return ACCENT
png("resources/icons/Tessaline.png", 256, 256, icon)

# Button images, 24 x 24: a glyph on a control face, lit in accent when on.
def glyph(kind, x, y):
    c = 11.5
    dx, dy = x - c, y - c
    if kind == "up":
        return dy >= -5 and dy <= 4 and abs(dx) <= (dy + 5) * 0.8
    if kind == "down":
        return dy <= 5 and dy >= -4 and abs(dx) <= (5 - dy) * 0.8
    if kind == "next":
        return dx >= -5 and dx <= 4 and abs(dy) <= (dx + 5) * 0.8 and False or (dx <= 5 and dx >= -4 and abs(dy) <= (5 - dx) * 0.8)
    if kind == "previous":
        return dx >= -5 and dx <= 4 and abs(dy) <= (dx + 5) * 0.8
    if kind == "zoomin":
        return (abs(dx) <= 1.2 and abs(dy) <= 6) or (abs(dy) <= 1.2 and abs(dx) <= 6)
    if kind == "zoomout":
        return abs(dy) <= 1.2 and abs(dx) <= 6
    return False

for kind in ("up", "down", "next", "previous", "zoomin", "zoomout"):
    for state in ("on", "off"):
        def pixel(x, y, kind=kind, state=state):
            if not rounded(x, y, 24, 24, 5):
                return CLEAR
            if glyph(kind, x, y):
                return DARK if state == "on" else TEXT
            return ACCENT if state == "on" else CONTROL
        png("resources/newPrefix/img/view_%s_%s.png" % (kind, state), 24, 24, pixel)

# The logo image of the images collection.
png("resources/img/logo.png", 64, 64, lambda x, y: icon(x * 4, y * 4))
