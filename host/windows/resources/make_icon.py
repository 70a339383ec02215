#!/usr/bin/env python3
"""Draws the program icon (a gold piece on a golden board over desert sand) and writes it as a .ico file.

Usage: make_icon.py OUTPUT.ico
Only the standard library is used, so every build machine can run it.
"""
import math
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 2  # per axis, for smooth edges
SIZES = (16, 24, 32, 48, 64, 128, 256)

SAND_TOP = (236, 204, 140)
SAND_BOTTOM = (196, 136, 66)
DUNE = (176, 112, 50)
GOLD = (222, 178, 62)
GOLD_LIGHT = (255, 232, 150)
GOLD_DARK = (140, 98, 24)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def rounded_square(x, y, inset, radius):
    # Distance-based test for a square with rounded corners on [inset, 1 - inset].
    cx = min(max(x, inset + radius), 1 - inset - radius)
    cy = min(max(y, inset + radius), 1 - inset - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius and inset <= x <= 1 - inset and inset <= y <= 1 - inset


def near_segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2


LO, HI = 0.2, 0.8
STEP = (HI - LO) / 2
LINES = []
for i in range(3):
    v = LO + i * STEP
    LINES.append((LO, v, HI, v))
    LINES.append((v, LO, v, HI))
LINES.append((LO, LO, HI, HI))
LINES.append((LO, HI, HI, LO))
NODES = [(LO + i * STEP, LO + j * STEP) for i in range(3) for j in range(3)]


def sample(x, y):
    """Colour (r, g, b, a) of the point (x, y) of the unit square, y downwards."""
    if not rounded_square(x, y, 0.02, 0.2):
        return (0, 0, 0, 0)
    if not rounded_square(x, y, 0.06, 0.16):
        # Gold frame, lit from the top left.
        return mix(GOLD_LIGHT, GOLD_DARK, (x + y) / 2) + (255,)
    colour = mix(SAND_TOP, SAND_BOTTOM, y)
    if y > 0.74 + 0.05 * math.sin(x * 7.0):
        colour = mix(colour, DUNE, 0.55)
    r = math.hypot(x - 0.5, y - 0.5)
    if r <= 0.17:
        # The piece: a gold disc with a dark rim and a highlight towards the top left.
        if r > 0.145:
            return GOLD_DARK + (255,)
        shine = max(0.0, 1.0 - math.hypot(x - 0.45, y - 0.44) / 0.13)
        return mix(GOLD, GOLD_LIGHT, shine) + (255,)
    for nx, ny in NODES:
        if (x - nx) ** 2 + (y - ny) ** 2 <= 0.035 ** 2:
            return GOLD_DARK + (255,) if (x - nx) ** 2 + (y - ny) ** 2 > 0.022 ** 2 else GOLD + (255,)
    for line in LINES:
        if near_segment(x, y, *line, 0.028):
            return GOLD + (255,)
    return colour + (255,)


def render():
    """Premultiplied RGBA floats of the SIZE x SIZE master image."""
    pixels = []
    n = SAMPLES * SAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = sample((px + (sx + 0.5) / SAMPLES) / SIZE, (py + (sy + 0.5) / SAMPLES) / SIZE)
                    w = a / 255.0
                    acc[0] += r * w
                    acc[1] += g * w
                    acc[2] += b * w
                    acc[3] += a
            row.append([v / n for v in acc])
        pixels.append(row)
    return pixels


def downscale(master, size):
    """Area average of the master image onto size x size pixels, as straight RGBA bytes."""
    out = bytearray()
    scale = SIZE / size
    for y in range(size):
        y0, y1 = int(y * scale), max(int(y * scale) + 1, int((y + 1) * scale))
        for x in range(size):
            x0, x1 = int(x * scale), max(int(x * scale) + 1, int((x + 1) * scale))
            acc = [0.0, 0.0, 0.0, 0.0]
            for yy in range(y0, y1):
                for xx in range(x0, x1):
                    p = master[yy][xx]
                    for i in range(4):
                        acc[i] += p[i]
            count = (y1 - y0) * (x1 - x0)
            a = acc[3] / count
            w = a / 255.0
            rgb = [0, 0, 0] if w == 0 else [min(255, round(acc[i] / count / w)) for i in range(3)]
            out += bytes(rgb + [min(255, round(a))])
    return bytes(out)


def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    master = render()
    images = [png(size, downscale(master, size)) for size in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory = b""
    for size, image in zip(SIZES, images):
        edge = 0 if size == 256 else size  # 0 stands for 256 in an icon directory
        directory += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(sys.argv[1], "wb") as f:
        f.write(header + directory + b"".join(images))


if __name__ == "__main__":
    main()
