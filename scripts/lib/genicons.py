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

# The Windows program icon: PNG images of the same drawing inside an ICO.
def png_bytes(w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))

sizes = (16, 32, 48, 256)
images = [png_bytes(n, n, lambda x, y, n=n: icon(x, y, n)) for n in sizes]
ico = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for n, data in zip(sizes, images):
    ico += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open("resources/icons/Tessaline.ico", "wb").write(ico + b"".join(images))

# Command and alert icons: 16-px grid, 1.5 stroke, round caps, drawn in the
# text colour; buttons tint them through icon.color.
STROKE = '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16" ' \
         'fill="none" stroke="#e8e6e3" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">%s</svg>\n'
FILLED = '<path fill="#e8e6e3" stroke="none" d="%s"/>'
SVGS = {
    "undo": '<path d="M5 3.5 2.5 6 5 8.5"/><path d="M2.5 6H10a3.5 3.5 0 0 1 0 7H6"/>',
    "redo": '<path d="M11 3.5 13.5 6 11 8.5"/><path d="M13.5 6H6a3.5 3.5 0 0 0 0 7h4"/>',
    "play": FILLED % "M4.5 2.8v10.4a.6.6 0 0 0 .9.5l8-5.2a.6.6 0 0 0 0-1l-8-5.2a.6.6 0 0 0-.9.5z",
    "stop": FILLED % "M4 3h8a1 1 0 0 1 1 1v8a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1z",
    "rewind": '<path d="M3 3v10"/><path d="M13 3.5 6.5 8l6.5 4.5z"/>',
    "forward": '<path d="M13 3v10"/><path d="M3 3.5 9.5 8 3 12.5z"/>',
    "back": '<path d="M8.5 3.5 4 8l4.5 4.5"/><path d="M13 3.5 8.5 8l4.5 4.5"/>',
    "ahead": '<path d="M7.5 3.5 12 8l-4.5 4.5"/><path d="M3 3.5 7.5 8 3 12.5"/>',
    "loop": '<path d="M3 7V6a2 2 0 0 1 2-2h8"/><path d="M11 2l2 2-2 2"/>'
            '<path d="M13 9v1a2 2 0 0 1-2 2H3"/><path d="M5 14l-2-2 2-2"/>',
    "open": '<path d="M2 12.5V4a1 1 0 0 1 1-1h3l1.5 1.5H12a1 1 0 0 1 1 1V7"/>'
            '<path d="M2 12.5 4 7.5h10.5l-2 5z"/>',
    "save": '<path d="M3 2.5h8l2.5 2.5v8.5H3z"/><path d="M5.5 2.5v3h4v-3"/><path d="M5.5 13.5v-4h5v4"/>',
    "export": '<path d="M8 10V2.5"/><path d="M5 5.5l3-3 3 3"/><path d="M3 9v4.5h10V9"/>',
    "transfer": '<path d="M2.5 5.5h10"/><path d="M10 3l2.5 2.5L10 8"/><path d="M13.5 10.5h-10"/>'
                '<path d="M6 8l-2.5 2.5L6 13"/>',
    "devices": '<path d="M5.5 2v3.5"/><path d="M10.5 2v3.5"/><path d="M3.5 5.5h9v2a4.5 4.5 0 0 1-9 0z"/>'
               '<path d="M8 12v2"/>',
    "menu": '<path d="M2.5 4h11"/><path d="M2.5 8h11"/><path d="M2.5 12h11"/>',
    "zoom-in": '<circle cx="7" cy="7" r="4.5"/><path d="M10.5 10.5 14 14"/><path d="M5 7h4"/><path d="M7 5v4"/>',
    "zoom-out": '<circle cx="7" cy="7" r="4.5"/><path d="M10.5 10.5 14 14"/><path d="M5 7h4"/>',
    "close": '<path d="M4 4l8 8"/><path d="M12 4l-8 8"/>',
    "question": '<path d="M5.8 5.8a2.3 2.3 0 1 1 3.4 2c-.8.4-1.2.9-1.2 1.7v.5"/>'
                + FILLED % "M8 11.6a.9.9 0 1 1 0 1.8.9.9 0 0 1 0-1.8z",
    "done": '<path d="M3 8.5 6.5 12 13 4.5"/>',
    "error": '<path d="M8 3v6"/>' + FILLED % "M8 11.6a.9.9 0 1 1 0 1.8.9.9 0 0 1 0-1.8z",
}
SVGS["device"] = SVGS["devices"]  # the alert kind shows the plug of the command
os.makedirs("resources/pic/ui", exist_ok=True)
for name, body in SVGS.items():
    open("resources/pic/ui/%s.svg" % name, "w").write(STROKE % body)
