#!/usr/bin/env python3
"""Builds the CP437 ROM character sets (8x8, 8x14, 8x16) of the emulated PC.

Glyphs come from the console fonts of Debian's console-setup-linux package
(public domain console fonts, see assets/fonts/README.md), looked up through
each font's Unicode table so that every CP437 code gets the glyph that stands
for its character. Box drawing (179-218), the shades (176-178) and the block
elements (219-223) are drawn here instead, lines at the cell's centre, because
they must join seamlessly across cells at every height, which the console fonts
do not all do. The few characters none of the fonts has at 8x8 are drawn from
small bitmaps below.

Writes assets/fonts/rom8x{8,14,16}.bin (256 glyphs, one byte a row, bit 7 the
leftmost pixel) and platform/rom_fonts.cpp with the same tables embedded.

Usage: tools/gen_fonts.py [--fontdir /usr/share/consolefonts] [--root .]
"""
import argparse
import gzip
import os
import struct
import sys

# CP437 0-31 and 127 are glyphs on the PC, not control characters.
LOW = [0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
       0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
       0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
       0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC]
CP437 = LOW + list(range(32, 127)) + [0x2302] + \
    [ord(bytes([c]).decode('cp437')) for c in range(128, 256)]

# Other code points some fonts use for the same PC glyph.
ALTERNATES = {22: [0x2583, 0x2582]}

# Sources, in order of preference, per height.
SOURCES = {
    8: ['Uni2-VGA8.psf.gz', 'FullGreek-VGA8.psf.gz'],
    14: ['Uni2-VGA14.psf.gz', 'FullGreek-VGA14.psf.gz', 'FullGreek-Fixed14.psf.gz'],
    16: ['Uni2-VGA16.psf.gz', 'FullGreek-VGA16.psf.gz'],
}

# 8x8 forms of the characters that no 8-row console font carries.
HAND8 = {
    158: [0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7],   # Pts
    169: [0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00],   # reversed not
    236: [0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00],   # infinity
    239: [0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00],   # intersection
    240: [0x00, 0xFC, 0x00, 0xFC, 0x00, 0xFC, 0x00, 0x00],   # identical to
}

# Box drawing arms (up, down, left, right): 0 none, 1 single, 2 double.
BOX = {
    179: (1, 1, 0, 0), 180: (1, 1, 1, 0), 181: (1, 1, 2, 0), 182: (2, 2, 1, 0),
    183: (0, 2, 1, 0), 184: (0, 1, 2, 0), 185: (2, 2, 2, 0), 186: (2, 2, 0, 0),
    187: (0, 2, 2, 0), 188: (2, 0, 2, 0), 189: (2, 0, 1, 0), 190: (1, 0, 2, 0),
    191: (0, 1, 1, 0), 192: (1, 0, 0, 1), 193: (1, 0, 1, 1), 194: (0, 1, 1, 1),
    195: (1, 1, 0, 1), 196: (0, 0, 1, 1), 197: (1, 1, 1, 1), 198: (1, 1, 0, 2),
    199: (2, 2, 0, 1), 200: (2, 0, 0, 2), 201: (0, 2, 0, 2), 202: (2, 0, 2, 2),
    203: (0, 2, 2, 2), 204: (2, 2, 0, 2), 205: (0, 0, 2, 2), 206: (2, 2, 2, 2),
    207: (1, 0, 2, 2), 208: (2, 0, 1, 1), 209: (0, 1, 2, 2), 210: (0, 2, 1, 1),
    211: (2, 0, 0, 1), 212: (1, 0, 0, 2), 213: (0, 1, 0, 2), 214: (0, 2, 0, 1),
    215: (2, 2, 1, 1), 216: (1, 1, 2, 2), 217: (1, 0, 1, 0), 218: (0, 1, 0, 1),
}


def load_psf(path):
    """Returns (height, width, glyphs, {codepoint: glyph index})."""
    data = gzip.open(path).read()
    uni = {}
    if data[:4] == b'\x72\xb5\x4a\x86':
        _, hsize, flags, count, size, height, width = struct.unpack('<7I', data[4:32])
        glyphs = [data[hsize + i * size: hsize + (i + 1) * size] for i in range(count)]
        if flags & 1:
            pos = hsize + count * size
            for g in range(count):
                end = data.index(b'\xff', pos)
                single = data[pos:end].split(b'\xfe')[0].decode('utf-8')
                for ch in single:
                    uni.setdefault(ord(ch), g)
                pos = end + 1
        return height, width, glyphs, uni
    if data[:2] == b'\x36\x04':
        mode, size = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * size: 4 + (i + 1) * size] for i in range(count)]
        pos = 4 + count * size
        g = 0
        while g < count and pos + 1 < len(data):
            v = data[pos] | data[pos + 1] << 8
            pos += 2
            if v == 0xFFFF:
                g += 1
            elif v == 0xFFFE:
                while pos + 1 < len(data) and (data[pos] | data[pos + 1] << 8) != 0xFFFF:
                    pos += 2
            else:
                uni.setdefault(v, g)
        return size, 8, glyphs, uni
    raise ValueError(path + ': not a PSF font')


def box_glyph(h, arms):
    up, down, left, right = arms
    r = h // 2 - 1                      # the single horizontal line's row
    px = [[0] * 8 for _ in range(h)]

    def put(x0, x1, y0, y1, v=1):
        for y in range(max(y0, 0), min(y1, h - 1) + 1):
            for x in range(max(x0, 0), min(x1, 7) + 1):
                px[y][x] = v

    vert = max(up, down)
    horz = max(left, right)
    # Double arms are thick bands with their middle carved out; carving only
    # from the arm's edge to the centre leaves the outer strokes of corners and
    # tees continuous.
    if left == 2:
        put(0, 6 if vert == 2 else 4, r - 1, r + 1)
    if right == 2:
        put(2 if vert == 2 else 3, 7, r - 1, r + 1)
    if up == 2:
        put(2, 6, 0, r + 1 if horz == 2 else r)
    if down == 2:
        put(2, 6, r - 1 if horz == 2 else r, h - 1)
    if left == 2:
        put(0, 4, r, r, 0)
    if right == 2:
        put(4, 7, r, r, 0)
    if up == 2:
        put(4, 4, 0, r, 0)
    if down == 2:
        put(4, 4, r, h - 1, 0)
    # Single arms run to the stroke they meet.
    vthrough = up and down
    hthrough = left and right
    if left == 1:
        end = 7 if right else (3 if vert == 2 and vthrough else 6 if vert == 2 else 4)
        put(0, end, r, r)
    if right == 1:
        start = 0 if left else (5 if vert == 2 and vthrough else 2 if vert == 2 else 3)
        put(start, 7, r, r)
    if up == 1:
        end = h - 1 if down else (r - 1 if horz == 2 and hthrough else r + 1 if horz == 2 else r)
        put(3, 4, 0, end)
    if down == 1:
        start = 0 if up else (r + 1 if horz == 2 and hthrough else r - 1 if horz == 2 else r)
        put(3, 4, start, h - 1)
    return bytes(sum(0x80 >> x for x in range(8) if px[y][x]) for y in range(h))


def pointer_glyph(code, h):
    """16, 17, 30, 31: the PC's solid triangles (the console fonts draw arrows there)."""
    if code in (30, 31):
        rows = [0x10, 0x38, 0x7C, 0xFE, 0xFE] if h == 8 else \
            [0x10, 0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE]
        top = 1 if h == 8 else (h - len(rows)) // 2
        if code == 31:
            rows = rows[::-1]
    elif h == 8:
        rows = [0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80]
        top = 0
    else:
        rows = [0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80]
        top = (h - len(rows)) // 2
    if code == 17:
        rows = [int('{:08b}'.format(r)[::-1], 2) for r in rows]
    out = bytearray(h)
    out[top:top + len(rows)] = bytes(rows)
    return bytes(out)


def block_glyph(code, h):
    if code == 176:
        return bytes(0x22 if y % 2 == 0 else 0x88 for y in range(h))
    if code == 177:
        return bytes(0x55 if y % 2 == 0 else 0xAA for y in range(h))
    if code == 178:
        return bytes(0xDD if y % 2 == 0 else 0x77 for y in range(h))
    if code == 219:
        return bytes([0xFF] * h)
    if code == 220:
        return bytes(0xFF if y >= h // 2 else 0 for y in range(h))
    if code == 221:
        return bytes([0xF0] * h)
    if code == 222:
        return bytes([0x0F] * h)
    if code == 223:
        return bytes(0xFF if y < h // 2 else 0 for y in range(h))
    raise KeyError(code)


def build(fontdir, h):
    fonts = []
    for name in SOURCES[h]:
        fh, fw, glyphs, uni = load_psf(os.path.join(fontdir, name))
        if fh != h or fw != 8:
            raise ValueError('%s is %dx%d, not 8x%d' % (name, fw, fh, h))
        fonts.append((name, glyphs, uni))
    table = bytearray()
    used = {}
    for code in range(256):
        if code in (0, 32, 255):
            glyph = bytes(h)                # blanks, 255 included (no-break space)
        elif code in (16, 17, 30, 31):
            glyph = pointer_glyph(code, h)
        elif code in BOX:
            glyph = box_glyph(h, BOX[code])
        elif 176 <= code <= 178 or 219 <= code <= 223:
            glyph = block_glyph(code, h)
        else:
            glyph = None
            for name, glyphs, uni in fonts:
                for cp in [CP437[code]] + ALTERNATES.get(code, []):
                    if cp in uni:
                        glyph = glyphs[uni[cp]]
                        used[name] = used.get(name, 0) + 1
                        break
                if glyph is not None:
                    break
            if glyph is None and h == 8 and code in HAND8:
                glyph = bytes(HAND8[code])
            if glyph is None:
                raise SystemExit('no glyph for CP437 %d (U+%04X) at 8x%d' % (code, CP437[code], h))
        table += glyph
    assert len(table) == 256 * h
    return bytes(table), used


def cpp_table(name, data, h):
    lines = ['alignas(16) const uint8_t %s[256 * %d] = {' % (name, h)]
    for code in range(256):
        row = data[code * h:(code + 1) * h]
        lines.append('    ' + ', '.join('0x%02X' % b for b in row) + ',  // %d' % code)
    lines.append('};')
    return '\n'.join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--fontdir', default='/usr/share/consolefonts')
    ap.add_argument('--root', default=os.path.join(os.path.dirname(__file__), '..'))
    args = ap.parse_args()
    parts = []
    for h in (8, 14, 16):
        data, used = build(args.fontdir, h)
        with open(os.path.join(args.root, 'assets/fonts/rom8x%d.bin' % h), 'wb') as f:
            f.write(data)
        print('8x%d: %s' % (h, ', '.join('%s %d' % kv for kv in sorted(used.items()))))
        parts.append(cpp_table('kRomFont8x%d' % h, data, h))
    with open(os.path.join(args.root, 'platform/rom_fonts.cpp'), 'w') as f:
        f.write('// Generated by tools/gen_fonts.py from Debian console-setup fonts; do not edit.\n'
                '// The CP437 ROM character sets: 256 glyphs, one byte a row, bit 7 leftmost.\n'
                '#include <cstdint>\n\n#include "private/rom_fonts.h"\n\nnamespace pc {\n\n')
        f.write('\n\n'.join(parts))
        f.write('\n\n}  // namespace pc\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
