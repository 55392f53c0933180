#!/usr/bin/env python3
"""Builds the popup menus' glyph font "OTGlyphsEx.otfont" from DejaVu Sans.

  glyphfont.py DejaVuSans.ttf OUT.otfont
  glyphfont.py --table            prints the table below

The menus draw their marks as the characters "a".."l" of that font. This is our own
stand-in for it: each of those characters carries the outline of a DejaVu Sans symbol,
scaled so that its larger side is SIZE em and centred in a square glyph box one em wide
and one line high (ascent 0.8125 em, descent 0.1875 em, no line gap, so the box's centre
is 5/16 em above the baseline: five whole pixels at the 16 px the menus use). The digits
and the space keep their DejaVu outlines and advances, so the font's digit advance and
vertical metrics are those of a text font. Nothing else is mapped.

The output is a function of the input file alone (no time stamps), so the same source
gives the same bytes on every build. The result keeps the Bitstream Vera copyright and
licence texts of its source in its name table and goes by a name of its own, as that
licence asks of modified copies.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import ttfsubset  # noqa: E402  (tools/ttfsubset.py: reading and writing TrueType files)

# (character, source code point, SIZE in em, meaning); the menus' gutter glyph indexes are
# 0..11 in this order.
GLYPHS = [
    ('a', 0x25B8, 0.42, 'submenu arrow (small right-pointing triangle)'),
    ('b', 0x2714, 0.66, 'check mark of a checked item (heavy check mark)'),
    ('c', 0x2713, 0.66, 'faint mark of an unchecked auto-check item (light check mark)'),
    ('d', 0x2261, 0.56, 'handle of a draggable item (identical to)'),
    ('e', 0x2715, 0.50, 'cross (multiplication x)'),
    ('f', 0x25BE, 0.42, 'down arrow (small down-pointing triangle)'),
    ('g', 0x25C2, 0.42, 'left arrow (small left-pointing triangle)'),
    ('h', 0x2605, 0.66, 'star (black star)'),
    ('i', 0x2606, 0.66, 'outline star (white star)'),
    ('j', 0x25CB, 0.62, 'radio circle (white circle)'),
    ('k', 0x25C6, 0.56, 'diamond (black diamond)'),
    ('l', 0x25CF, 0.30, 'radio dot, concentric with "j" (black circle)'),
]
KEPT = ' 0123456789'  # outlines and advances as in the source

ASCENT, DESCENT = 1664, 384  # in 1/2048 em; scaled with the source's units per em
FAMILY = 'Velkan Balance Glyphs'


# ---- Outlines ---------------------------------------------------------------------------------

def decode(font, g, depth=0):
    """The contours of glyph g: lists of (x, y, on-curve); composites are flattened."""
    body = font.glyph(g)
    if len(body) < 10:
        return []
    n = struct.unpack('>h', body[:2])[0]
    if n >= 0:
        return decode_simple(body, n)
    if depth > 8:
        raise SystemExit('glyphfont: composite glyphs nest too deep')
    contours = []
    for at, flags in ttfsubset.composite_children(body):
        child = struct.unpack('>H', body[at:at + 2])[0]
        p = at + 2
        if not flags & 2:
            raise SystemExit('glyphfont: glyph %d places a component by points' % g)
        if flags & 1:
            dx, dy = struct.unpack('>hh', body[p:p + 4])
            p += 4
        else:
            dx, dy = struct.unpack('>bb', body[p:p + 2])
            p += 2
        a, b, c, d = 1.0, 0.0, 0.0, 1.0
        if flags & 8:
            a = d = struct.unpack('>h', body[p:p + 2])[0] / 16384
        elif flags & 0x40:
            a, d = (v / 16384 for v in struct.unpack('>hh', body[p:p + 4]))
        elif flags & 0x80:
            a, b, c, d = (v / 16384 for v in struct.unpack('>hhhh', body[p:p + 8]))
        for contour in decode(font, child, depth + 1):
            contours.append([(a * x + c * y + dx, b * x + d * y + dy, on) for x, y, on in contour])
    return contours


def decode_simple(body, n):
    ends = struct.unpack('>%dH' % n, body[10:10 + 2 * n])
    p = 10 + 2 * n
    p += 2 + struct.unpack('>H', body[p:p + 2])[0]  # instructions: not kept
    count = ends[-1] + 1 if n else 0
    flags = []
    while len(flags) < count:
        f = body[p]
        p += 1
        repeat = 0
        if f & 8:
            repeat = body[p]
            p += 1
        flags += [f] * (1 + repeat)

    def coords(short, same):
        nonlocal p
        out, v = [], 0
        for f in flags[:count]:
            if f & short:
                d = body[p]
                p += 1
                v += d if f & same else -d
            elif not f & same:
                v += struct.unpack('>h', body[p:p + 2])[0]
                p += 2
            out.append(v)
        return out
    xs = coords(2, 16)
    ys = coords(4, 32)
    contours, start = [], 0
    for e in ends:
        contours.append([(xs[i], ys[i], bool(flags[i] & 1)) for i in range(start, e + 1)])
        start = e + 1
    return contours


def bounds(contours):
    xs = [x for c in contours for x, _, _ in c]
    ys = [y for c in contours for _, y, _ in c]
    return min(xs), min(ys), max(xs), max(ys)


def encode(contours):
    """A simple glyph body (no instructions) for integer contours."""
    if not contours:
        return b''
    x0, y0, x1, y1 = bounds(contours)
    ends, i = [], -1
    for c in contours:
        i += len(c)
        ends.append(i)
    flags, xb, yb = bytearray(), b'', b''
    px = py = 0
    for c in contours:
        for x, y, on in c:
            f = 1 if on else 0
            dx, dy = x - px, y - py
            px, py = x, y
            if dx == 0:
                f |= 16
            elif -255 <= dx <= 255:
                f |= 2 | (16 if dx > 0 else 0)
                xb += bytes([abs(dx)])
            else:
                xb += struct.pack('>h', dx)
            if dy == 0:
                f |= 32
            elif -255 <= dy <= 255:
                f |= 4 | (32 if dy > 0 else 0)
                yb += bytes([abs(dy)])
            else:
                yb += struct.pack('>h', dy)
            flags.append(f)
    body = struct.pack('>hhhhh', len(contours), x0, y0, x1, y1)
    body += b''.join(struct.pack('>H', e) for e in ends) + b'\0\0' + bytes(flags) + xb + yb
    return body + b'\0' * (len(body) % 2)


def placed(contours, size, em, centre_y):
    """contours scaled so that their larger side is size em, centred at (em / 2, centre_y)."""
    x0, y0, x1, y1 = bounds(contours)
    k = size * em / max(x1 - x0, y1 - y0)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    return [[(math.floor((x - cx) * k + em / 2 + 0.5), math.floor((y - cy) * k + centre_y + 0.5), on)
             for x, y, on in c] for c in contours]


def rounded(contours):
    return [[(math.floor(x + 0.5), math.floor(y + 0.5), on) for x, y, on in c] for c in contours]


# ---- Tables -----------------------------------------------------------------------------------

def name_table(source):
    """Our names, with the source's copyright (0) and licence (13, 14) records."""
    t = source.tables['name']
    count, strings = struct.unpack('>HH', t[2:6])
    kept = {}
    for i in range(count):
        pid, eid, lang, nid, ln, off = struct.unpack('>6H', t[6 + 12 * i:18 + 12 * i])
        if (pid, eid, lang) == (3, 1, 0x409) and nid in (0, 13, 14):
            kept[nid] = t[strings + off:strings + off + ln]
    if 0 not in kept or 13 not in kept:
        raise SystemExit('glyphfont: the source font names no copyright or licence')
    ours = {1: FAMILY, 2: 'Regular', 3: FAMILY + ' 1.0', 4: FAMILY, 5: 'Version 1.0',
            6: FAMILY.replace(' ', ''),
            10: 'Marks of the popup menus, outlines from DejaVu Sans, made by tools/glyphfont.'}
    records = dict(kept)
    records.update({k: v.encode('utf-16-be') for k, v in ours.items()})
    head, data = b'', b''
    for nid in sorted(records):
        s = records[nid]
        head += struct.pack('>6H', 3, 1, 0x409, nid, len(s), len(data))
        data += s
    return struct.pack('>HHH', 0, len(records), 6 + 12 * len(records)) + head + data


def build(source):
    em = source.units_per_em
    ascent, descent = round(ASCENT * em / 2048), round(DESCENT * em / 2048)
    centre_y = (ascent - descent) / 2
    notdef = source.metric(0)
    glyphs = [(None, rounded(decode(source, 0)), notdef[0])]  # (code, contours, advance)
    for ch in KEPT:
        g = source.lookup(ord(ch))
        if not g:
            raise SystemExit('glyphfont: the source font has no %r' % ch)
        glyphs.append((ord(ch), rounded(decode(source, g)), source.metric(g)[0]))
    for ch, code, size, _ in GLYPHS:
        g = source.lookup(code)
        contours = decode(source, g) if g else []
        if not contours:
            raise SystemExit('glyphfont: the source font has no outline for U+%04X' % code)
        glyphs.append((ord(ch), placed(contours, size, em, centre_y), em))

    glyf, loca, hmtx = b'', [], b''
    boxes = []
    for _, contours, advance in glyphs:
        body = encode(contours)
        loca.append(len(glyf))
        glyf += body
        lsb = bounds(contours)[0] if contours else 0
        hmtx += struct.pack('>Hh', advance, lsb)
        if contours:
            boxes.append((bounds(contours), advance))
    loca.append(len(glyf))
    long_loca = len(glyf) > 0x1FFFE
    loca_table = b''.join(struct.pack('>I', o) if long_loca else struct.pack('>H', o // 2) for o in loca)

    x0 = min(b[0] for b, _ in boxes)
    y0 = min(b[1] for b, _ in boxes)
    x1 = max(b[2] for b, _ in boxes)
    y1 = max(b[3] for b, _ in boxes)
    head = bytearray(source.tables['head'][:54])
    head[4:8] = struct.pack('>I', 0x00010000)            # font revision 1.0
    head[36:44] = struct.pack('>hhhh', x0, y0, x1, y1)
    head[44:46] = struct.pack('>H', 0)                   # mac style: regular
    head[50:52] = struct.pack('>h', 1 if long_loca else 0)

    advances = [a for _, _, a in glyphs]
    hhea = struct.pack('>IhhhHhhhhhhhhhhhH', 0x00010000, ascent, -descent, 0, max(advances),
                       min(b[0] for b, _ in boxes), min(a - b[2] for b, a in boxes),
                       max(b[2] for b, _ in boxes), 1, 0, 0, 0, 0, 0, 0, 0, len(glyphs))

    points = max(sum(len(c) for c in contours) for _, contours, _ in glyphs)
    contours_max = max(len(contours) for _, contours, _ in glyphs)
    maxp = struct.pack('>IHHHHHHHHHHHHHH', 0x00010000, len(glyphs), points, contours_max, 0, 0, 2,
                       0, 0, 0, 0, 0, 0, 0, 0)

    os2 = bytearray(source.tables['OS/2'])
    if len(os2) < 86:
        raise SystemExit('glyphfont: the source font has an OS/2 table older than version 1')
    mapped = [a for code, _, a in glyphs if code is not None]
    os2[2:4] = struct.pack('>h', round(sum(mapped) / len(mapped)))
    os2[42:58] = struct.pack('>IIII', 1, 0, 0, 0)        # Unicode ranges: Basic Latin
    os2[58:62] = b'NONE'
    os2[64:68] = struct.pack('>HH', min(c for c, _, _ in glyphs[1:]), max(c for c, _, _ in glyphs[1:]))
    os2[68:78] = struct.pack('>hhhHH', ascent, -descent, 0, ascent, descent)
    os2[78:86] = struct.pack('>II', 1, 0)                # code pages: Latin 1
    if len(os2) >= 96:
        os2[94:96] = struct.pack('>H', 0)                # no layout features

    post = struct.pack('>IIhhIIIII', 0x00030000, 0, -130 * em // 2048, 90 * em // 2048, 0, 0, 0, 0, 0)
    cmap = ttfsubset.cmap4([(code, i) for i, (code, _, _) in enumerate(glyphs) if code is not None])
    return ttfsubset.write_sfnt({'head': bytes(head), 'hhea': hhea, 'maxp': maxp, 'OS/2': bytes(os2),
                                 'hmtx': hmtx, 'loca': loca_table, 'glyf': glyf, 'cmap': cmap,
                                 'name': name_table(source), 'post': post})


def main(argv):
    if argv[1:] == ['--table']:
        for ch, code, size, meaning in GLYPHS:
            print('%s  %2d  U+%04X %s  %.2f em  %s' % (ch, ord(ch) - ord('a'), code, chr(code), size, meaning))
        return 0
    if len(argv) != 3:
        print(__doc__.strip().split('\n\n')[1], file=sys.stderr)
        return 2
    try:
        data = open(argv[1], 'rb').read()
    except OSError as e:
        print('glyphfont: cannot read %s: %s' % (argv[1], e.strerror), file=sys.stderr)
        return 1
    try:
        font = build(ttfsubset.SourceFont(data))
    except (struct.error, KeyError, IndexError, ValueError) as e:
        print('glyphfont: %s is not a usable TrueType font (%s)' % (argv[1], e), file=sys.stderr)
        return 1
    tmp = argv[2] + '.tmp'
    with open(tmp, 'wb') as f:
        f.write(font)
    os.replace(tmp, argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
