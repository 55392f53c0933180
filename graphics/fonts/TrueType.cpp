#include "graphics/fonts/TrueType.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vb::font {

namespace {
constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint32_t(uint8_t(t[3]));
}
constexpr int kMaxDepth = 8;             // composite nesting
constexpr size_t kMaxPoints = 1u << 16;  // points of one glyph, composites included
constexpr int kMaxComponents = 512;      // components of one composite level
}  // namespace

uint16_t TTrueTypeFont::U16(uint32_t off) const {
  if (off > d_.size() || d_.size() - off < 2) return 0;
  return static_cast<uint16_t>(d_[off] << 8 | d_[off + 1]);
}

uint32_t TTrueTypeFont::U32(uint32_t off) const {
  if (off > d_.size() || d_.size() - off < 4) return 0;
  return uint32_t(d_[off]) << 24 | uint32_t(d_[off + 1]) << 16 | uint32_t(d_[off + 2]) << 8 | d_[off + 3];
}

bool TTrueTypeFont::In(Range r, uint32_t off, uint32_t len) const {
  return off >= r.off && len <= r.len && off - r.off <= r.len - len;
}

bool TTrueTypeFont::Fail(const char* why) {
  error_ = why;
  valid_ = false;
  return false;
}

namespace {
// The 8-bit path as the system takes it; on Windows a name that is not in the system's
// code page but is valid UTF-8 is tried as UTF-8 too.
FILE* OpenRead(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
#if defined(_WIN32)
  if (!f) {
    std::wstring w;
    for (size_t i = 0; i < path.size();) {
      const auto c = static_cast<unsigned char>(path[i]);
      uint32_t cp = c;
      size_t n = 1;
      if (c >= 0xF0 && i + 3 < path.size())
        cp =
            (c & 7u) << 18 | (path[i + 1] & 0x3Fu) << 12 | (path[i + 2] & 0x3Fu) << 6 | (path[i + 3] & 0x3Fu),
        n = 4;
      else if (c >= 0xE0 && i + 2 < path.size())
        cp = (c & 0xFu) << 12 | (path[i + 1] & 0x3Fu) << 6 | (path[i + 2] & 0x3Fu), n = 3;
      else if (c >= 0xC0 && i + 1 < path.size())
        cp = (c & 0x1Fu) << 6 | (path[i + 1] & 0x3Fu), n = 2;
      i += n;
      if (cp >= 0x10000) {
        w.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
        w.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      } else {
        w.push_back(static_cast<wchar_t>(cp));
      }
    }
    f = _wfopen(w.c_str(), L"rb");
  }
#endif
  return f;
}
}  // namespace

bool TTrueTypeFont::LoadFile(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(OpenRead(path), &std::fclose);
  if (!f) return Fail("cannot open the font file");
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
    data.insert(data.end(), buf, buf + n);
    if (data.size() > (256u << 20)) return Fail("font file too large");
  }
  return Load(std::move(data));
}

bool TTrueTypeFont::Load(std::vector<uint8_t> data) {
  d_ = std::move(data);
  valid_ = false;
  error_.clear();
  m_ = {};
  head_ = hhea_ = maxp_ = hmtx_ = loca_ = glyf_ = kern_ = os2_ = {};
  cmapSub_ = cmapLen_ = 0;
  cmapFormat_ = 0;
  cmapSymbol_ = false;
  kernPairs_ = kernPairsOff_ = 0;
  if (d_.size() > 0xFFFFFFF0u) return Fail("font file too large");
  uint32_t base = 0;
  const uint32_t version = U32(0);
  if (version == Tag("ttcf"))
    base = U32(12);  // a collection: its first font
  else if (version == Tag("OTTO"))
    return Fail("CFF outlines are not supported");
  const uint32_t v = U32(base);
  if (v != 0x00010000u && v != Tag("true")) return Fail("not a TrueType font");
  const uint32_t numTables = U16(base + 4);
  if (base + 12 + uint64_t(numTables) * 16 > d_.size()) return Fail("table directory cut short");
  Range cmap;
  for (uint32_t i = 0; i < numTables; ++i) {
    const uint32_t rec = base + 12 + i * 16;
    const uint32_t tag = U32(rec), off = U32(rec + 8), len = U32(rec + 12);
    if (off > d_.size() || len > d_.size() - off) continue;  // a table outside the file is absent
    const Range r{off, len};
    if (tag == Tag("head"))
      head_ = r;
    else if (tag == Tag("hhea"))
      hhea_ = r;
    else if (tag == Tag("maxp"))
      maxp_ = r;
    else if (tag == Tag("hmtx"))
      hmtx_ = r;
    else if (tag == Tag("loca"))
      loca_ = r;
    else if (tag == Tag("glyf"))
      glyf_ = r;
    else if (tag == Tag("kern"))
      kern_ = r;
    else if (tag == Tag("OS/2"))
      os2_ = r;
    else if (tag == Tag("cmap"))
      cmap = r;
  }
  if (head_.len < 54 || hhea_.len < 36 || maxp_.len < 6) return Fail("head, hhea or maxp missing");
  m_.unitsPerEm = U16(head_.off + 18);
  if (m_.unitsPerEm < 16 || m_.unitsPerEm > 16384) return Fail("bad units per em");
  m_.xMin = S16(head_.off + 36);
  m_.yMin = S16(head_.off + 38);
  m_.xMax = S16(head_.off + 40);
  m_.yMax = S16(head_.off + 42);
  locaLong_ = S16(head_.off + 50) != 0;
  m_.ascender = S16(hhea_.off + 4);
  m_.descender = S16(hhea_.off + 6);
  m_.lineGap = S16(hhea_.off + 8);
  m_.numGlyphs = U16(maxp_.off + 4);
  if (m_.numGlyphs == 0) return Fail("no glyphs");
  numHMetrics_ = std::min<int>(U16(hhea_.off + 34), m_.numGlyphs);
  numHMetrics_ = std::min<int>(numHMetrics_, static_cast<int>(hmtx_.len / 4));
  if (numHMetrics_ < 1) return Fail("hmtx missing");
  if (os2_.len >= 78) {
    m_.typoAscender = S16(os2_.off + 68);
    m_.typoDescender = S16(os2_.off + 70);
    m_.typoLineGap = S16(os2_.off + 72);
    m_.winAscent = U16(os2_.off + 74);
    m_.winDescent = U16(os2_.off + 76);
  }
  if (!ParseCmap(cmap)) return Fail("no usable cmap");
  // kern: the first subtable, when it is a horizontal format 0 table.
  if (kern_.len >= 4 && U16(kern_.off) == 0 && U16(kern_.off + 2) > 0) {
    const uint32_t st = kern_.off + 4;
    const uint16_t len = U16(st + 2), cov = U16(st + 4);
    if (In(kern_, st, 14) && (cov >> 8) == 0 && (cov & 1)) {
      const uint32_t avail =
          std::min<uint32_t>(kern_.off + kern_.len, st + std::max<uint32_t>(len, 14)) - (st + 14);
      kernPairs_ = std::min<uint32_t>(U16(st + 6), avail / 6);
      kernPairsOff_ = st + 14;
    }
  }
  valid_ = true;
  return true;
}

bool TTrueTypeFont::ParseCmap(Range cmap) {
  if (cmap.len < 4) return false;
  const uint32_t n = U16(cmap.off + 2);
  int best = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t rec = cmap.off + 4 + i * 8;
    if (!In(cmap, rec, 8)) break;
    const uint16_t pid = U16(rec), eid = U16(rec + 2);
    const uint32_t off = cmap.off + U32(rec + 4);
    if (!In(cmap, off, 4)) continue;
    const uint16_t fmt = U16(off);
    int score = 0;
    uint32_t len = 0;
    if (fmt == 12 && In(cmap, off, 16)) {
      len = U32(off + 4);
      if (pid == 3 && eid == 10)
        score = 6;
      else if (pid == 0)
        score = 5;
    } else if (fmt == 4 && In(cmap, off, 14)) {
      len = U16(off + 2);
      if (pid == 3 && eid == 1)
        score = 4;
      else if (pid == 0)
        score = 3;
      else if (pid == 3 && eid == 0)
        score = 2;  // symbol fonts
    }
    if (score <= best) continue;
    // The subtable may claim more than the table holds: only what is there is read.
    len = std::min(len, cmap.off + cmap.len - off);
    best = score;
    cmapSub_ = off;
    cmapLen_ = len;
    cmapFormat_ = fmt;
    cmapSymbol_ = pid == 3 && eid == 0;
  }
  return best > 0;
}

uint32_t TTrueTypeFont::GlyphIndex(uint32_t c) const {
  if (!valid_) return 0;
  // Symbol fonts keep their characters at U+F000 + code; single bytes are found there.
  if (cmapSymbol_ && c < 0x100) {
    const uint32_t g = Lookup(0xF000 + c);
    if (g) return g;
  }
  return Lookup(c);
}

uint32_t TTrueTypeFont::Lookup(uint32_t c) const {
  const Range sub{cmapSub_, cmapLen_};
  uint32_t g = 0;
  if (cmapFormat_ == 12) {
    const uint32_t groups = std::min<uint32_t>(U32(cmapSub_ + 12), (cmapLen_ >= 16 ? cmapLen_ - 16 : 0) / 12);
    uint32_t lo = 0, hi = groups;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2, rec = cmapSub_ + 16 + mid * 12;
      const uint32_t start = U32(rec), end = U32(rec + 4);
      if (c < start)
        hi = mid;
      else if (c > end)
        lo = mid + 1;
      else {
        g = U32(rec + 8) + (c - start);
        break;
      }
    }
  } else if (cmapFormat_ == 4) {
    if (c > 0xFFFF) return 0;
    const uint32_t segs = U16(cmapSub_ + 6) / 2;
    if (!In(sub, cmapSub_ + 14, segs * 8 + 2)) return 0;
    const uint32_t ends = cmapSub_ + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
                   ranges = deltas + segs * 2;
    uint32_t lo = 0, hi = segs;
    while (lo < hi) {  // first segment whose end is >= c
      const uint32_t mid = (lo + hi) / 2;
      if (U16(ends + mid * 2) < c)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo >= segs) return 0;
    const uint16_t start = U16(starts + lo * 2);
    if (start > c) return 0;
    const uint16_t delta = U16(deltas + lo * 2), ro = U16(ranges + lo * 2);
    if (ro == 0) {
      g = (c + delta) & 0xFFFF;
    } else {
      const uint32_t addr = ranges + lo * 2 + ro + (c - start) * 2;
      if (!In(sub, addr, 2)) return 0;
      g = U16(addr);
      if (g) g = (g + delta) & 0xFFFF;
    }
  }
  return g < static_cast<uint32_t>(m_.numGlyphs) ? g : 0;
}

int TTrueTypeFont::Advance(uint32_t g) const {
  if (!valid_) return 0;
  const uint32_t i = std::min<uint32_t>(g, static_cast<uint32_t>(numHMetrics_ - 1));
  return U16(hmtx_.off + i * 4);
}

int TTrueTypeFont::LeftSideBearing(uint32_t g) const {
  if (!valid_) return 0;
  if (g < static_cast<uint32_t>(numHMetrics_)) return S16(hmtx_.off + g * 4 + 2);
  const uint32_t off = hmtx_.off + numHMetrics_ * 4 + (g - numHMetrics_) * 2;
  return In(hmtx_, off, 2) ? S16(off) : 0;
}

int TTrueTypeFont::Kerning(uint32_t l, uint32_t r) const {
  if (!valid_ || kernPairs_ == 0) return 0;
  const uint32_t key = l << 16 | r;
  uint32_t lo = 0, hi = kernPairs_;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2, rec = kernPairsOff_ + mid * 6;
    const uint32_t k = U32(rec);
    if (k < key)
      lo = mid + 1;
    else if (k > key)
      hi = mid;
    else
      return S16(rec + 4);
  }
  return 0;
}

bool TTrueTypeFont::GlyphRange(uint32_t g, uint32_t& off, uint32_t& len) const {
  if (g >= static_cast<uint32_t>(m_.numGlyphs)) return false;
  uint32_t a, b;
  if (locaLong_) {
    if (!In(loca_, loca_.off + g * 4, 8)) return false;
    a = U32(loca_.off + g * 4);
    b = U32(loca_.off + g * 4 + 4);
  } else {
    if (!In(loca_, loca_.off + g * 2, 4)) return false;
    a = U16(loca_.off + g * 2) * 2u;
    b = U16(loca_.off + g * 2 + 2) * 2u;
  }
  if (b < a || b > glyf_.len) return false;
  off = glyf_.off + a;
  len = b - a;
  return true;
}

bool TTrueTypeFont::Outline(uint32_t glyph, GlyphOutline& out) const {
  out = {};
  if (!valid_) return false;
  size_t budget = kMaxPoints;
  if (!LoadGlyph(glyph, 0, out, budget)) {
    out = {};
    return false;
  }
  return true;
}

bool TTrueTypeFont::LoadGlyph(uint32_t glyph, int depth, GlyphOutline& out, size_t& budget) const {
  if (depth > kMaxDepth) return false;
  uint32_t off, len;
  if (!GlyphRange(glyph, off, len)) return false;
  if (len == 0) return true;  // no outline (a space)
  const Range g{off, len};
  if (!In(g, off, 10)) return false;
  const int contours = S16(off);
  if (contours >= 0) return LoadSimple(off, len, contours, out, budget);

  uint32_t p = off + 10;
  for (int comp = 0; comp < kMaxComponents; ++comp) {
    // Each component costs one unit of the budget, so that nests of empty glyphs end too.
    if (budget == 0) return false;
    --budget;
    if (!In(g, p, 4)) return false;
    const uint16_t flags = U16(p), child = U16(p + 2);
    p += 4;
    int32_t a1, a2;
    if (flags & 0x0001) {
      if (!In(g, p, 4)) return false;
      a1 = (flags & 0x0002) ? S16(p) : U16(p);
      a2 = (flags & 0x0002) ? S16(p + 2) : U16(p + 2);
      p += 4;
    } else {
      if (!In(g, p, 2)) return false;
      a1 = (flags & 0x0002) ? static_cast<int8_t>(d_[p]) : d_[p];
      a2 = (flags & 0x0002) ? static_cast<int8_t>(d_[p + 1]) : d_[p + 1];
      p += 2;
    }
    float xx = 1, xy = 0, yx = 0, yy = 1;
    auto f2 = [&](uint32_t at) { return static_cast<float>(S16(at)) / 16384.0f; };
    if (flags & 0x0008) {
      if (!In(g, p, 2)) return false;
      xx = yy = f2(p);
      p += 2;
    } else if (flags & 0x0040) {
      if (!In(g, p, 4)) return false;
      xx = f2(p);
      yy = f2(p + 2);
      p += 4;
    } else if (flags & 0x0080) {
      if (!In(g, p, 8)) return false;
      xx = f2(p);
      xy = f2(p + 2);
      yx = f2(p + 4);
      yy = f2(p + 6);
      p += 8;
    }
    GlyphOutline part;
    if (!LoadGlyph(child, depth + 1, part, budget)) return false;
    for (OutlinePoint& q : part.pts) {
      const float x = q.x, y = q.y;
      q.x = xx * x + yx * y;
      q.y = xy * x + yy * y;
    }
    float dx, dy;
    if (flags & 0x0002) {
      dx = static_cast<float>(a1);
      dy = static_cast<float>(a2);
    } else {
      // Point matching: the child's point a2 lands on the parent's point a1.
      if (a1 < 0 || a2 < 0 || static_cast<size_t>(a1) >= out.pts.size() ||
          static_cast<size_t>(a2) >= part.pts.size())
        return false;
      dx = out.pts[a1].x - part.pts[a2].x;
      dy = out.pts[a1].y - part.pts[a2].y;
    }
    const uint32_t base = static_cast<uint32_t>(out.pts.size());
    for (OutlinePoint q : part.pts) out.pts.push_back({q.x + dx, q.y + dy, q.on});
    for (uint32_t e : part.ends) out.ends.push_back(e + base);
    if (!(flags & 0x0020)) return true;  // no more components
  }
  return false;
}

bool TTrueTypeFont::LoadSimple(uint32_t off, uint32_t len, int contours, GlyphOutline& out,
                               size_t& budget) const {
  const Range g{off, len};
  uint32_t p = off + 10;
  if (contours == 0) return true;
  if (!In(g, p, static_cast<uint32_t>(contours) * 2 + 2)) return false;
  std::vector<uint32_t> ends(static_cast<size_t>(contours));
  for (int i = 0; i < contours; ++i) {
    ends[i] = U16(p + i * 2);
    if (i > 0 && ends[i] <= ends[i - 1]) return false;
  }
  p += contours * 2;
  const size_t n = static_cast<size_t>(ends.back()) + 1;
  if (n > budget) return false;
  budget -= n;
  const uint32_t insLen = U16(p);
  p += 2;
  if (!In(g, p, insLen)) return false;
  p += insLen;
  std::vector<uint8_t> flags(n);
  for (size_t i = 0; i < n;) {
    if (!In(g, p, 1)) return false;
    const uint8_t f = d_[p++];
    flags[i++] = f;
    if (f & 8) {
      if (!In(g, p, 1)) return false;
      uint32_t rep = d_[p++];
      while (rep-- > 0 && i < n) flags[i++] = f;
    }
  }
  const size_t base = out.pts.size();
  out.pts.resize(base + n);
  int32_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t f = flags[i];
    if (f & 2) {
      if (!In(g, p, 1)) return false;
      v += (f & 16) ? d_[p] : -int32_t(d_[p]);
      ++p;
    } else if (!(f & 16)) {
      if (!In(g, p, 2)) return false;
      v += S16(p);
      p += 2;
    }
    out.pts[base + i].x = static_cast<float>(v);
    out.pts[base + i].on = (f & 1) != 0;
  }
  v = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t f = flags[i];
    if (f & 4) {
      if (!In(g, p, 1)) return false;
      v += (f & 32) ? d_[p] : -int32_t(d_[p]);
      ++p;
    } else if (!(f & 32)) {
      if (!In(g, p, 2)) return false;
      v += S16(p);
      p += 2;
    }
    out.pts[base + i].y = static_cast<float>(v);
  }
  for (uint32_t e : ends) out.ends.push_back(static_cast<uint32_t>(base) + e);
  return true;
}

}  // namespace vb::font
