#!/usr/bin/env python3
"""Cuts a TrueType font down to a few characters, for seed corpora and small fixtures.

  ttfsubset.py IN.ttf OUT.ttf CHARS [--cmap 4|12] [--symbol]

--symbol writes a (3, 0) symbol cmap with the characters at U+F000 + their code.

Keeps head, hhea, maxp, OS/2, hmtx, loca, glyf, a cmap of the chosen format and the pairs
of a format 0 kern table among the kept glyphs; glyph 0 and composite components stay.

The reading and writing helpers (SourceFont, cmap4, write_sfnt) serve the other font tools
too (tools/glyphfont).
"""
import struct
import sys


def tables(data):
    n = struct.unpack('>H', data[4:6])[0]
    out = {}
    for i in range(n):
        tag, _, off, ln = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
        out[tag.decode('latin1')] = data[off:off + ln]
    return out


def cmap_lookup(cmap):
    # Format 4 (3,1) only: enough for the fonts we cut.
    n = struct.unpack('>H', cmap[2:4])[0]
    for i in range(n):
        pid, eid, off = struct.unpack('>HHI', cmap[4 + 8 * i:12 + 8 * i])
        if (pid, eid) == (3, 1):
            t = cmap[off:]
            seg = struct.unpack('>H', t[6:8])[0] // 2
            ends = struct.unpack('>%dH' % seg, t[14:14 + 2 * seg])
            starts = struct.unpack('>%dH' % seg, t[16 + 2 * seg:16 + 4 * seg])
            deltas = struct.unpack('>%dh' % seg, t[16 + 4 * seg:16 + 6 * seg])
            ro_off = 16 + 6 * seg
            ros = struct.unpack('>%dH' % seg, t[ro_off:ro_off + 2 * seg])

            def look(c):
                for s in range(seg):
                    if ends[s] >= c:
                        if starts[s] > c:
                            return 0
                        if ros[s] == 0:
                            return (c + deltas[s]) & 0xFFFF
                        a = ro_off + 2 * s + ros[s] + 2 * (c - starts[s])
                        g = struct.unpack('>H', t[a:a + 2])[0]
                        return (g + deltas[s]) & 0xFFFF if g else 0
                return 0
            return look
    raise SystemExit('no (3,1) cmap')


def composite_children(body):
    """(offset of the glyph index, flags) of each component of a composite glyph body."""
    out = []
    if len(body) < 10 or struct.unpack('>h', body[:2])[0] >= 0:
        return out
    p = 10
    while True:
        flags = struct.unpack('>H', body[p:p + 2])[0]
        out.append((p + 2, flags))
        p += 4 + (4 if flags & 1 else 2)
        p += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
        if not flags & 0x20:
            return out


class SourceFont:
    """The glyphs, metrics and (3,1) cmap of a TrueType file."""

    def __init__(self, data):
        self.tables = t = tables(data)
        head, hhea, maxp = t['head'], t['hhea'], t['maxp']
        self.units_per_em = struct.unpack('>H', head[18:20])[0]
        self.num_glyphs = struct.unpack('>H', maxp[4:6])[0]
        self.num_hmetrics = struct.unpack('>H', hhea[34:36])[0]
        long_loca = struct.unpack('>h', head[50:52])[0]
        size = 4 if long_loca else 2
        loca = t['loca']
        self.offsets = [struct.unpack('>I' if long_loca else '>H', loca[i * size:(i + 1) * size])[0] *
                        (1 if long_loca else 2) for i in range(self.num_glyphs + 1)]
        self.lookup = cmap_lookup(t['cmap'])

    def glyph(self, g):
        return self.tables['glyf'][self.offsets[g]:self.offsets[g + 1]]

    def metric(self, g):
        """(advance width, left side bearing) of glyph g."""
        hmtx, nh = self.tables['hmtx'], self.num_hmetrics
        if g < nh:
            return struct.unpack('>Hh', hmtx[4 * g:4 * g + 4])
        return (struct.unpack('>H', hmtx[4 * (nh - 1):4 * (nh - 1) + 2])[0],
                struct.unpack('>h', hmtx[4 * nh + 2 * (g - nh):4 * nh + 2 * (g - nh) + 2])[0])


def cmap4(pairs, base=0, encoding=1):
    """A cmap table with one (3, encoding) format 4 subtable: one segment per (code, glyph)."""
    segs = [(base + c, base + c, (g - c - base) & 0xFFFF) for c, g in sorted(pairs)] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segs)
    sub = struct.pack('>HHHHHHH', 4, 16 + 8 * n, 0, 2 * n, 0, 0, 0)
    sub += b''.join(struct.pack('>H', e) for _, e, _ in segs) + b'\0\0'
    sub += b''.join(struct.pack('>H', s) for s, _, _ in segs)
    sub += b''.join(struct.pack('>H', d) for _, _, d in segs)
    sub += b'\0\0' * n
    return struct.pack('>HHHHI', 0, 1, 3, encoding, 12) + sub


def checksum(b):
    b = b + b'\0' * (-len(b) % 4)
    return sum(struct.unpack('>%dI' % (len(b) // 4), b)) & 0xFFFFFFFF


def write_sfnt(out):
    """The bytes of a TrueType file holding the tables of out (tag -> bytes), with the table
    checksums and, when there is a head table, its checksum adjustment."""
    if 'head' in out:
        head = bytearray(out['head'])
        head[8:12] = b'\0\0\0\0'
        out = dict(out, head=bytes(head))
    tags = sorted(out)
    n = len(tags)
    sel = max(i for i in range(16) if (1 << i) <= n)
    res = struct.pack('>IHHHH', 0x00010000, n, 16 << sel, sel, 16 * n - (16 << sel))
    off = 12 + 16 * n
    dirs, blobs, head_at = b'', b'', None
    for tg in tags:
        b = out[tg]
        if tg == 'head':
            head_at = off + len(blobs)
        dirs += struct.pack('>4sIII', tg.encode('latin1'), checksum(b), off + len(blobs), len(b))
        blobs += b + b'\0' * (-len(b) % 4)
    data = bytearray(res + dirs + blobs)
    if head_at is not None:
        data[head_at + 8:head_at + 12] = struct.pack('>I', (0xB1B0AFBA - checksum(bytes(data))) & 0xFFFFFFFF)
    return bytes(data)


def main():
    src, dst, chars = sys.argv[1], sys.argv[2], sys.argv[3]
    fmt = 12 if '--cmap' in sys.argv and sys.argv[sys.argv.index('--cmap') + 1] == '12' else 4
    font = SourceFont(open(src, 'rb').read())
    t = font.tables
    head, hhea, maxp = bytearray(t['head']), bytearray(t['hhea']), bytearray(t['maxp'])
    cmap = {ord(c): font.lookup(ord(c)) for c in chars}
    keep = [0]

    def add(g):
        if g in keep:
            return
        keep.append(g)
        body = font.glyph(g)
        for at, _ in composite_children(body):
            add(struct.unpack('>H', body[at:at + 2])[0])
    for g in cmap.values():
        if g:
            add(g)
    new = {g: i for i, g in enumerate(keep)}
    nglyf, nloca, nhmtx = b'', [], b''
    for g in keep:
        body = bytearray(font.glyph(g))
        for at, _ in composite_children(body):
            body[at:at + 2] = struct.pack('>H', new[struct.unpack('>H', body[at:at + 2])[0]])
        if len(body) % 2:
            body += b'\0'
        nloca.append(len(nglyf) // 2)
        nglyf += bytes(body)
        nhmtx += struct.pack('>Hh', *font.metric(g))
    nloca.append(len(nglyf) // 2)
    head[50:52] = struct.pack('>h', 0)
    maxp[4:6] = struct.pack('>H', len(keep))
    hhea[34:36] = struct.pack('>H', len(keep))
    symbol = '--symbol' in sys.argv
    if fmt == 4:
        ncmap = cmap4([(c, new[g]) for c, g in cmap.items() if g], 0xF000 if symbol else 0, 0 if symbol else 1)
    else:
        groups = [(c, c, new[g]) for c, g in sorted(cmap.items()) if g]
        sub = struct.pack('>HHIII', 12, 0, 16 + 12 * len(groups), 0, len(groups))
        sub += b''.join(struct.pack('>III', *gr) for gr in groups)
        ncmap = struct.pack('>HHHHI', 0, 1, 3, 10, 12) + sub
    out = {'head': bytes(head), 'hhea': bytes(hhea), 'maxp': bytes(maxp), 'hmtx': nhmtx,
           'loca': b''.join(struct.pack('>H', x) for x in nloca), 'glyf': nglyf, 'cmap': ncmap}
    if 'OS/2' in t:
        out['OS/2'] = t['OS/2']
    if 'kern' in t:
        k = t['kern']
        n = struct.unpack('>H', k[10:12])[0]
        kp = []
        for i in range(n):
            l, r, v = struct.unpack('>HHh', k[18 + 6 * i:24 + 6 * i])
            if l in new and r in new:
                kp.append((new[l], new[r], v))
        kp.sort()
        body = struct.pack('>HHHHHHH', 0, 14 + 6 * len(kp), 1, len(kp), 6, 0, 0)
        out['kern'] = struct.pack('>HH', 0, 1) + body + b''.join(struct.pack('>HHh', *p) for p in kp)
    open(dst, 'wb').write(write_sfnt(out))


if __name__ == '__main__':
    main()
