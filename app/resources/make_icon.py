#!/usr/bin/env python3
"""Draws the window icon (512 x 512 RGBA PNG): a dark rounded tile with a green
ring and a quill-like tail forming a Q. Run it to regenerate icon.png."""
import math
import struct
import sys
import zlib

SIZE = 512
TILE = (0x1F, 0x1F, 0x1F)
EDGE = (0x3C, 0x3C, 0x3C)
INK = (0x4A, 0xDE, 0x80)


def rounded_box(px, py, half, radius):
    """Signed distance to a square of half-size `half` centred at the origin."""
    qx = abs(px) - half + radius
    qy = abs(py) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(px, py, ax, ay, bx, by):
    """Distance to a segment and the position along it (0 at a, 1 at b)."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy), t


def coverage(d):
    """Anti-aliased coverage of a signed distance (negative inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def over(dst, colour, alpha):
    return tuple(dst[i] * (1 - alpha) + colour[i] * alpha for i in range(3))


def pixel(x, y):
    cx, cy = x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2
    tile = rounded_box(cx, cy, 232, 96)
    a_tile = coverage(tile)
    if a_tile <= 0.0:
        return (0, 0, 0, 0)
    rgb = over(TILE, EDGE, coverage(abs(tile + 3) - 3))
    ring = abs(math.hypot(cx + 18, cy + 14) - 128) - 26
    rgb = over(rgb, INK, coverage(ring))
    # The tail narrows from 30 to 8 points towards its tip, like a quill.
    dist, t = segment(cx, cy, 30, 40, 176, 176)
    rgb = over(rgb, INK, coverage(dist - (30 - 22 * t)))
    return (round(rgb[0]), round(rgb[1]), round(rgb[2]), round(255 * a_tile))


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    out = sys.argv[1] if len(sys.argv) > 1 else "icon.png"
    with open(out, "wb") as f:
        f.write(png(rows))


if __name__ == "__main__":
    main()
