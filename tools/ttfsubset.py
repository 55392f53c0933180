#!/usr/bin/env python3
"""Cuts a TrueType font down to a few characters, for seed corpora and small fixtures.

  ttfsubset.py IN.ttf OUT.ttf CHARS [--cmap 4|12] [--symbol]

--symbol writes a (3, 0) symbol cmap with the characters at U+F000 + their code.

Keeps head, hhea, maxp, OS/2, hmtx, loca, glyf, a cmap of the chosen format and the pairs
of a format 0 kern table among the kept glyphs; glyph 0 and composite components stay.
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


def main():
    src, dst, chars = sys.argv[1], sys.argv[2], sys.argv[3]
    fmt = 12 if '--cmap' in sys.argv and sys.argv[sys.argv.index('--cmap') + 1] == '12' else 4
    data = open(src, 'rb').read()
    t = tables(data)
    head, hhea, maxp = bytearray(t['head']), bytearray(t['hhea']), bytearray(t['maxp'])
    num = struct.unpack('>H', maxp[4:6])[0]
    nh = struct.unpack('>H', hhea[34:36])[0]
    long_loca = struct.unpack('>h', head[50:52])[0]
    loca = t['loca']
    offs = [struct.unpack('>I' if long_loca else '>H', loca[i * (4 if long_loca else 2):(i + 1) * (4 if long_loca else 2)])[0] * (1 if long_loca else 2) for i in range(num + 1)]
    glyf = t['glyf']
    hmtx = t['hmtx']

    def metric(g):
        if g < nh:
            return struct.unpack('>Hh', hmtx[4 * g:4 * g + 4])
        return struct.unpack('>H', hmtx[4 * (nh - 1):4 * (nh - 1) + 2])[0], struct.unpack('>h', hmtx[4 * nh + 2 * (g - nh):4 * nh + 2 * (g - nh) + 2])[0]

    look = cmap_lookup(t['cmap'])
    cmap = {ord(c): look(ord(c)) for c in chars}
    keep = [0]

    def add(g):
        if g in keep:
            return
        keep.append(g)
        body = glyf[offs[g]:offs[g + 1]]
        if len(body) >= 10 and struct.unpack('>h', body[:2])[0] < 0:
            p = 10
            while True:
                flags, child = struct.unpack('>HH', body[p:p + 4])
                add(child)
                p += 4 + (4 if flags & 1 else 2)
                p += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
                if not flags & 0x20:
                    break
    for g in cmap.values():
        if g:
            add(g)
    new = {g: i for i, g in enumerate(keep)}
    nglyf, nloca, nhmtx = b'', [], b''
    for g in keep:
        body = bytearray(glyf[offs[g]:offs[g + 1]])
        if len(body) >= 10 and struct.unpack('>h', body[:2])[0] < 0:
            p = 10
            while True:
                flags, child = struct.unpack('>HH', body[p:p + 4])
                body[p + 2:p + 4] = struct.pack('>H', new[child])
                p += 4 + (4 if flags & 1 else 2)
                p += 2 if flags & 8 else 4 if flags & 0x40 else 8 if flags & 0x80 else 0
                if not flags & 0x20:
                    break
        if len(body) % 2:
            body += b'\0'
        nloca.append(len(nglyf) // 2)
        nglyf += bytes(body)
        nhmtx += struct.pack('>Hh', *metric(g))
    nloca.append(len(nglyf) // 2)
    head[50:52] = struct.pack('>h', 0)
    maxp[4:6] = struct.pack('>H', len(keep))
    hhea[34:36] = struct.pack('>H', len(keep))
    symbol = '--symbol' in sys.argv
    if fmt == 4:
        base = 0xF000 if symbol else 0
        segs = [(base + c, base + c, (g - c - base) & 0xFFFF) for c, g in sorted((c, new[g]) for c, g in cmap.items() if g)] + [(0xFFFF, 0xFFFF, 1)]
        n = len(segs)
        sub = struct.pack('>HHHHHHH', 4, 16 + 8 * n, 0, 2 * n, 0, 0, 0)
        sub += b''.join(struct.pack('>H', e) for _, e, _ in segs) + b'\0\0'
        sub += b''.join(struct.pack('>H', s) for s, _, _ in segs)
        sub += b''.join(struct.pack('>H', d) for _, _, d in segs)
        sub += b'\0\0' * n
        ncmap = struct.pack('>HHHHI', 0, 1, 3, 0 if symbol else 1, 12) + sub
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
    tags = sorted(out)
    res = struct.pack('>IHHHH', 0x00010000, len(tags), 0, 0, 0)
    off = 12 + 16 * len(tags)
    dirs, blobs = b'', b''
    for tg in tags:
        b = out[tg]
        dirs += struct.pack('>4sIII', tg.encode('latin1'), 0, off + len(blobs), len(b))
        blobs += b + b'\0' * (-len(b) % 4)
    open(dst, 'wb').write(res + dirs + blobs)


if __name__ == '__main__':
    main()
