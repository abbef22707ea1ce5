#!/usr/bin/env python3
"""Builds the designer's block fonts (.GFN) from tools/block_fonts.txt.

A .GFN file is a run of records of N bytes. Record 1 starts with N as
decimal text and a CR LF; record k + 1 holds the character of code 31 + k
(k = 1 the space, k = 95 the tilde): byte 0 the number L of stroke bytes,
then L bytes, two per stroke (from, to), each point y * 16 + x on a 16 x 16
grid with y growing downwards; the rest of the record is 0.

Each glyph of the source is a small picture; its ink is covered by
horizontal and vertical strokes, the longest first, and a lone pixel becomes
a point stroke, so that the painted strokes give back the picture.

Usage: tools/gen_blockfonts.py [--source tools/block_fonts.txt] [--out assets/program]
"""
import argparse
import os
import sys

GRID = 16
FIRST, LAST = 32, 126


def parse(path):
    """The fonts of the source: a list of (name, base or None, {code: rows})."""
    fonts = []
    with open(path, encoding='ascii') as f:
        lines = [line.rstrip('\n') for line in f]
    i = 0
    while i < len(lines):
        line, where = lines[i], f'{path}:{i + 1}'
        i += 1
        if not line.strip() or line.startswith(';'):
            continue
        words = line.split()
        if words[0] == 'font' and len(words) == 2:
            fonts.append((words[1], None, {}))
        elif words[0] == 'bold' and len(words) == 4 and words[2] == 'from':
            fonts.append((words[1], words[3], {}))
        elif words[0] == 'block' and len(words) == 2 and fonts:
            chars = words[1]
            rows = []
            while i < len(lines) and lines[i].strip():
                rows.append(lines[i].split(' '))
                i += 1
            glyphs = fonts[-1][2]
            for number, row in enumerate(rows, 1):
                if len(row) != len(chars):
                    sys.exit(f'{where}: row {number} has {len(row)} glyphs, not {len(chars)}')
            if len(rows) > GRID:
                sys.exit(f'{where}: more than {GRID} rows')
            for k, ch in enumerate(chars):
                picture = [row[k] for row in rows]
                width = len(picture[0])
                if width > GRID or any(len(r) != width for r in picture):
                    sys.exit(f'{where}: glyph {ch!r} has rows of differing widths or is too wide')
                if set(''.join(picture)) - set('#.'):
                    sys.exit(f'{where}: glyph {ch!r} holds characters other than "#" and "."')
                if ord(ch) in glyphs:
                    sys.exit(f'{where}: glyph {ch!r} is drawn twice')
                glyphs[ord(ch)] = picture
        else:
            sys.exit(f'{where}: expected "font NAME", "bold NAME from FONT" or "block CHARS"')
    return fonts


def ink(picture):
    return {(x, y) for y, row in enumerate(picture) for x, c in enumerate(row) if c == '#'}


def embolden(picture):
    """Every stroke one grid unit wider to the right."""
    points = ink(picture)
    wide = points | {(x + 1, y) for x, y in points}
    width = min(GRID, max((x for x, _ in wide), default=-1) + 1)
    return [''.join('#' if (x, y) in wide else '.' for x in range(width)) for y in range(len(picture))]


def strokes(picture):
    """Horizontal and vertical strokes, longest first, that cover the ink."""
    points = ink(picture)
    runs = []
    for (x, y) in points:
        if (x - 1, y) not in points:
            end = x
            while (end + 1, y) in points:
                end += 1
            runs.append(((x, y), (end, y)))
        if (x, y - 1) not in points:
            end = y
            while (x, end + 1) in points:
                end += 1
            runs.append(((x, y), (x, end)))
    def cells(run):
        (x1, y1), (x2, y2) = run
        return {(x, y) for x in range(x1, x2 + 1) for y in range(y1, y2 + 1)}
    left, chosen = set(points), []
    while left:
        best = max(runs, key=lambda r: (len(cells(r) & left), -r[0][1], -r[0][0]))
        chosen.append(best)
        left -= cells(best)
    return sorted(chosen, key=lambda r: (r[0][1], r[0][0], r[1][1], r[1][0]))


def font_bytes(glyphs):
    records = []
    for code in range(FIRST, LAST + 1):
        data = bytearray()
        for (x1, y1), (x2, y2) in strokes(glyphs.get(code, [])):
            data += bytes([y1 * GRID + x1, y2 * GRID + x2])
        if len(data) > 255:
            sys.exit(f'glyph {chr(code)!r} needs more than 127 strokes')
        records.append(bytes([len(data)]) + bytes(data))
    size = max(16, max(len(r) for r in records))
    out = bytearray(f'{size}\r\n'.encode('ascii').ljust(size, b'\0'))
    for r in records:
        out += r.ljust(size, b'\0')
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument('--source', default=os.path.join(here, 'block_fonts.txt'))
    parser.add_argument('--out', default=os.path.join(here, '..', 'assets', 'program'))
    args = parser.parse_args()
    made = {}
    for name, base, glyphs in parse(args.source):
        if base is not None:
            if base not in made:
                sys.exit(f'{name}: font {base} must come before it')
            glyphs = {**{c: embolden(p) for c, p in made[base].items()}, **glyphs}
        missing = [chr(c) for c in range(FIRST + 1, LAST + 1) if c not in glyphs]
        if missing:
            sys.exit(f'{name}: no glyph for {"".join(missing)}')
        made[name] = glyphs
        with open(os.path.join(args.out, name), 'wb') as f:
            f.write(font_bytes(glyphs))
        print(f'{name}: {LAST - FIRST + 1} characters')


if __name__ == '__main__':
    main()
