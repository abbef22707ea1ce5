#!/usr/bin/env python3
"""Builds the drawing palette's picture icons from tools/palette_icons.txt.

Each picture becomes a .GMP file in the graphics-image layout the designer
reads: width and height as 16-bit little-endian words, then for each pixel row
from the top (width + 7) // 8 bytes of plane 0, then of planes 1, 2 and 3,
the leftmost pixel in bit 7 of its byte and the unused low bits 0.

Usage: tools/gen_icons.py [--source tools/palette_icons.txt] [--out assets/program]
"""
import argparse
import os
import struct
import sys

COLOURS = {
    '#': 0, 'B': 1, 'G': 2, 'C': 3, 'R': 4, 'M': 5, 'o': 6, '.': 7,
    'd': 8, 'b': 9, 'g': 10, 'c': 11, 'r': 12, 'm': 13, 'y': 14, 'w': 15,
}

# The sizes the palette reads; a picture of another size would not load.
SIZES = {
    'Bucket.GMP': 388, 'PBrush.GMP': 388, 'Zoom.GMP': 388,
    'ClrWheel.GMP': 388, 'Scribble.GMP': 220,
}


def parse(path):
    """The pictures of the source file: a list of (name, width, rows)."""
    icons = []
    current = None
    with open(path, encoding='ascii') as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            where = f'{path}:{number}'
            if current is None:
                if not line.strip() or line.lstrip().startswith('#'):
                    continue
                words = line.split()
                if len(words) != 4 or words[0] != 'icon':
                    sys.exit(f'{where}: expected "icon NAME WIDTH HEIGHT"')
                current = (words[1], int(words[2]), int(words[3]), [])
                continue
            name, width, height, rows = current
            if len(line) != width:
                sys.exit(f'{where}: {name} row {len(rows) + 1} is {len(line)} '
                         f'characters, not {width}')
            bad = set(line) - set(COLOURS)
            if bad:
                sys.exit(f'{where}: unknown colour characters {sorted(bad)}')
            rows.append(line)
            if len(rows) == height:
                icons.append((name, width, rows))
                current = None
    if current is not None:
        sys.exit(f'{path}: {current[0]} ends after {len(current[3])} of {current[2]} rows')
    return icons


def image(width, rows):
    """The picture's bytes in the graphics-image layout."""
    per_plane = (width + 7) // 8
    out = bytearray(struct.pack('<HH', width, len(rows)))
    for row in rows:
        for plane in range(4):
            data = bytearray(per_plane)
            for x, ch in enumerate(row):
                if COLOURS[ch] >> plane & 1:
                    data[x // 8] |= 0x80 >> (x % 8)
            out += data
    return bytes(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--source', default=os.path.join(root, 'tools', 'palette_icons.txt'))
    ap.add_argument('--out', default=os.path.join(root, 'assets', 'program'))
    args = ap.parse_args()
    icons = parse(args.source)
    names = [name for name, _, _ in icons]
    if sorted(names) != sorted(SIZES):
        sys.exit(f'{args.source}: the pictures must be {sorted(SIZES)}, found {names}')
    os.makedirs(args.out, exist_ok=True)
    for name, width, rows in icons:
        data = image(width, rows)
        if len(data) != SIZES[name]:
            sys.exit(f'{name}: {width} x {len(rows)} makes {len(data)} bytes, '
                     f'the palette reads {SIZES[name]}')
        with open(os.path.join(args.out, name), 'wb') as f:
            f.write(data)
        print(f'{name}: {width} x {len(rows)}, {len(data)} bytes')


if __name__ == '__main__':
    main()
