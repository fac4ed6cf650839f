#!/usr/bin/env python3
"""Draws the browser build's app icons: a warm city of the game's palette leaning under a quake,
against the sky, with a crack across the street. Writes icon-192.png, icon-512.png (rounded corners)
and icon-maskable-512.png (full bleed, the city inside the central safe circle) into the folder given."""
import math
import os
import struct
import sys
import zlib

SKY_TOP, SKY_LOW = (58, 123, 213), (159, 211, 245)
SUN = (255, 209, 102)
GROUND, ROAD, CRACK = (122, 90, 58), (69, 72, 82), (30, 22, 18)
WINDOW = (255, 243, 214)
# Buildings: left, right, top (0 is the icon's top), colour, tilt in degrees about the foot's middle.
BUILDINGS = [
    (0.10, 0.27, 0.42, (231, 111, 81), -5),
    (0.27, 0.45, 0.30, (244, 162, 97), 3),
    (0.47, 0.60, 0.50, (42, 157, 143), -2),
    (0.62, 0.80, 0.36, (233, 196, 106), 8),
    (0.80, 0.92, 0.55, (231, 111, 81), -4),
]
STREET = 0.74


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def crack_y(x):
    """The crack's jagged centre line across the street."""
    return STREET + 0.09 + 0.035 * math.sin(x * 37.0) * math.cos(x * 11.0)


def colour(x, y):
    """The picture's colour at (x, y), both 0..1 from the top left."""
    if y >= STREET:
        if y < STREET + 0.05:
            return ROAD
        if abs(y - crack_y(x)) < 0.012 + 0.01 * abs(math.sin(x * 23.0)):
            return CRACK
        return GROUND
    for left, right, top, col, tilt in BUILDINGS:
        a = math.radians(tilt)
        cx = (left + right) / 2
        # Turn the point back about the building's foot to test it against the upright box.
        dx, dy = x - cx, y - STREET
        ux = cx + dx * math.cos(a) + dy * math.sin(a)
        uy = STREET - dx * math.sin(a) + dy * math.cos(a)
        if left <= ux <= right and top <= uy <= STREET:
            wx = (ux - left) / (right - left)
            wy = (uy - top) / 0.07
            if 0.2 < (wx * 3) % 1 < 0.75 and 0.25 < wy % 1 < 0.7 and uy < STREET - 0.06:
                return WINDOW
            return col
    if (x - 0.78) ** 2 + (y - 0.18) ** 2 < 0.085**2:
        return SUN
    return mix(SKY_TOP, SKY_LOW, min(1.0, y / STREET))


def draw(size, maskable):
    scale = 0.78 if maskable else 1.0  # a maskable icon keeps its subject inside the central 80 %
    radius = 0.2  # rounded corners of the plain icons
    rows = []
    n = 3  # samples per pixel side
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(n):
                for sx in range(n):
                    u = (px + (sx + 0.5) / n) / size
                    v = (py + (sy + 0.5) / n) / size
                    if not maskable:
                        cx, cy = min(max(u, radius), 1 - radius), min(max(v, radius), 1 - radius)
                        if (u - cx) ** 2 + (v - cy) ** 2 > radius**2:
                            continue
                    c = colour((u - 0.5) / scale + 0.5, (v - 0.5) / scale + 0.5)
                    r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            k = n * n
            row += bytes([round(r / a) if a else 0, round(g / a) if a else 0, round(b / a) if a else 0, round(255 * a / k)])
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: web-icons.py FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, size, maskable in [("icon-192.png", 192, False), ("icon-512.png", 512, False), ("icon-maskable-512.png", 512, True)]:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw(size, maskable))


if __name__ == "__main__":
    main()
