#!/usr/bin/env python3
"""Draws the rice paper texture of the "Ink on rice paper" preset (render/Presets/looks/rice-paper.png).

Procedural and seeded, so the picture is the program's own and the same on every run: a warm
off-white ground with soft tileable cloudiness and scattered short fibres. 128 x 128, tiles without
seams. Usage: tools/make-rice-paper.py OUTPUT.png
"""
import math
import random
import struct
import sys
import zlib

N = 128
rng = random.Random(18)


def tile_noise(cells):
    """Value noise on a grid of cells x cells that wraps around, smoothly interpolated."""
    grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    out = [[0.0] * N for _ in range(N)]
    for y in range(N):
        for x in range(N):
            fx, fy = x * cells / N, y * cells / N
            x0, y0 = int(fx), int(fy)
            tx, ty = fx - x0, fy - y0
            tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
            a = grid[y0 % cells][x0 % cells]
            b = grid[y0 % cells][(x0 + 1) % cells]
            c = grid[(y0 + 1) % cells][x0 % cells]
            d = grid[(y0 + 1) % cells][(x0 + 1) % cells]
            out[y][x] = (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty
    return out


coarse, fine = tile_noise(4), tile_noise(16)
shade = [[0.6 * coarse[y][x] + 0.4 * fine[y][x] for x in range(N)] for y in range(N)]
# Fibres: short bent strokes, a little darker or lighter than the ground, wrapping at the edges.
for _ in range(70):
    x, y = rng.uniform(0, N), rng.uniform(0, N)
    angle, length = rng.uniform(0, math.pi), rng.uniform(6, 22)
    tone = rng.choice((-0.35, -0.25, 0.3))
    for step in range(int(length * 2)):
        angle += rng.uniform(-0.15, 0.15)
        x, y = x + 0.5 * math.cos(angle), y + 0.5 * math.sin(angle)
        shade[int(y) % N][int(x) % N] += tone

rows = b""
for y in range(N):
    row = bytearray([0])
    for x in range(N):
        s = max(0.0, min(1.2, shade[y][x]))
        r, g, b = 242 - 20 * (1 - s), 234 - 22 * (1 - s), 214 - 26 * (1 - s)
        row += bytes(int(max(0, min(255, v))) for v in (r, g, b))
    rows += bytes(row)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
with open(sys.argv[1], "wb") as f:
    f.write(png)
