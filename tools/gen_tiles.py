#!/usr/bin/env python3
"""Writes the tile palette's two files from their readable source.

assets/program/tiles.txt -> assets/program/TPal.Til (147 tiles of 32 bytes:
8 pattern rows of 4 bytes, byte k holding bit plane k of 8 pixels, the
leftmost pixel in bit 7) and assets/program/TilePal.GM4 (the palette picture:
width word 440, height word 167, then per pixel row 55 bytes of each plane
0-3). Run it from anywhere: python3 tools/gen_tiles.py
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "assets", "program", "tiles.txt")
FONT = os.path.join(ROOT, "assets", "fonts", "rom8x14.bin")
TILES = os.path.join(ROOT, "assets", "program", "TPal.Til")
PICTURE = os.path.join(ROOT, "assets", "program", "TilePal.GM4")

COLS, ROWS = 21, 7
WIDTH, HEIGHT = 440, 167
BYTES = WIDTH // 8
# Where the program looks for a cell and its drag strip, in picture pixels:
# cell (r, k) has its corner at (12 + 20 (k - 1), 8 + 20 r), the strip is
# rows 151-165 from x 8.
CELL_X, CELL_Y, CELL_STEP, CELL_SIZE = 12, 8, 20, 16
STRIP_TOP, STRIP_BOTTOM, STRIP_LEFT, STRIP_RIGHT = 151, 164, 8, 431


def fail(line_no, text):
    sys.exit(f"{SOURCE}:{line_no}: {text}")


def read_source():
    rows, patterns, caption = [], [], ""
    lines = open(SOURCE, encoding="ascii").read().split("\n")
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        i += 1
        if not line or line.startswith("#"):
            continue
        word, _, rest = line.partition(" ")
        if word == "caption":
            caption = rest.strip()
        elif word == "row":
            try:
                ink, paper = (int(v) for v in rest.split())
            except ValueError:
                fail(i, "row wants two colours")
            if not (0 <= ink <= 15 and 0 <= paper <= 15):
                fail(i, "colours are 0-15")
            rows.append((ink, paper))
        elif word == "pattern":
            bits = []
            for _ in range(8):
                if i >= len(lines):
                    fail(i, "pattern cut short")
                row = lines[i].rstrip()
                i += 1
                if len(row) != 8 or set(row) - set("#."):
                    fail(i, "a pattern line is 8 of '#' and '.'")
                bits.append([c == "#" for c in row])
            patterns.append((rest.strip(), bits))
        else:
            fail(i, f"unknown line: {line}")
    if len(rows) != ROWS or len(patterns) != COLS:
        sys.exit(f"{SOURCE}: want {ROWS} rows and {COLS} patterns, "
                 f"have {len(rows)} and {len(patterns)}")
    return rows, patterns, caption


def tile_pixels(rows, patterns, n):
    ink, paper = rows[(n - 1) // COLS]
    bits = patterns[(n - 1) % COLS][1]
    return [[ink if bits[y][x] else paper for x in range(8)] for y in range(8)]


def tile_bytes(pixels):
    out = bytearray()
    for y in range(8):
        for plane in range(4):
            b = 0
            for x in range(8):
                if pixels[y][x] >> plane & 1:
                    b |= 0x80 >> x
            out.append(b)
    return bytes(out)


def picture(rows, patterns, caption):
    pic = [[7] * WIDTH for _ in range(HEIGHT)]

    def fill(x1, y1, x2, y2, c):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                pic[y][x] = c

    # A raised panel; the last row lies under the program's shadow.
    fill(0, 0, WIDTH - 1, 0, 15)
    fill(0, 0, 0, HEIGHT - 2, 15)
    fill(0, HEIGHT - 2, WIDTH - 1, HEIGHT - 2, 8)
    fill(WIDTH - 1, 0, WIDTH - 1, HEIGHT - 2, 8)
    fill(0, HEIGHT - 1, WIDTH - 1, HEIGHT - 1, 0)
    for n in range(1, COLS * ROWS + 1):
        r, k = (n - 1) // COLS, (n - 1) % COLS + 1
        cx, cy = CELL_X + CELL_STEP * (k - 1), CELL_Y + CELL_STEP * r
        fill(cx, cy, cx + CELL_SIZE - 1, cy + CELL_SIZE - 1, 0)
        px = tile_pixels(rows, patterns, n)
        for y in range(CELL_SIZE - 2):
            for x in range(CELL_SIZE - 2):
                pic[cy + 1 + y][cx + 1 + x] = px[y % 8][x % 8]
    fill(STRIP_LEFT, STRIP_TOP, STRIP_RIGHT, STRIP_BOTTOM, 1)
    font = open(FONT, "rb").read()
    left = STRIP_LEFT + ((STRIP_RIGHT - STRIP_LEFT + 1 - 8 * len(caption)) // 2) // 8 * 8
    for i, ch in enumerate(caption.encode("ascii")):
        glyph = font[ch * 14:(ch + 1) * 14]
        for y in range(14):
            for x in range(8):
                if glyph[y] & (0x80 >> x):
                    pic[STRIP_TOP + y][left + 8 * i + x] = 15
    out = bytearray(struct.pack("<HH", WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for plane in range(4):
            for col in range(BYTES):
                b = 0
                for x in range(8):
                    if pic[y][col * 8 + x] >> plane & 1:
                        b |= 0x80 >> x
                out.append(b)
    return bytes(out)


def main():
    rows, patterns, caption = read_source()
    tiles = b"".join(tile_bytes(tile_pixels(rows, patterns, n)) for n in range(1, COLS * ROWS + 1))
    open(TILES, "wb").write(tiles)
    open(PICTURE, "wb").write(picture(rows, patterns, caption))


if __name__ == "__main__":
    main()
