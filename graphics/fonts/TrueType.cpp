/*
 * Parses a TrueType file held in memory and tells which glyph a character maps to, how far glyphs
 * advance and kern, and what their outlines look like. Load checks the file once and records table
 * positions as absolute offsets into FData; the queries then decode the big-endian bytes on demand
 * and keep nothing, so they are const. Outline goes through LoadGlyph, which calls itself for
 * composites and ends in LoadSimple for contours. A successful Load must come first: until then
 * FValid is false and the public queries return 0 or false.
 */
#include "graphics/fonts/TrueType.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace vb::font {

namespace {
// Packs the characters in the order U32 reads them, first one highest, so a tag compares as one
// integer: "head" is 0x68656164.
constexpr uint32_t Tag(const char (&t)[5]) {
  return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
         uint32_t(uint8_t(t[3]));
}
// Outline starts at depth 0 and LoadGlyph refuses depths above this value, so a composite that
// contains itself fails instead of exhausting the stack.
constexpr int kMaxDepth = 8;             // composite nesting
constexpr size_t kMaxPoints = 1u << 16;  // points of one glyph, composites included
constexpr int kMaxComponents = 512;      // components of one composite level
}  // namespace

// The test subtracts because off + 2 could wrap in 32 bits. Past the end the result is 0, so a
// caller that must tell a stored 0 from a missing value checks with In first.
uint16_t TTrueTypeFont::U16(uint32_t off) const {
  if (off > FData.size() || FData.size() - off < 2) return 0;
  return static_cast<uint16_t>(FData[off] << 8 | FData[off + 1]);
}

uint32_t TTrueTypeFont::U32(uint32_t off) const {
  if (off > FData.size() || FData.size() - off < 4) return 0;
  return uint32_t(FData[off]) << 24 | uint32_t(FData[off + 1]) << 16 | uint32_t(FData[off + 2]) << 8 |
         FData[off + 3];
}

// True when the len bytes at off lie wholly inside r. The first two tests keep both subtractions
// from going below zero. With r at 100 and 20 bytes long, off 116 passes for len 4 (16 <= 16) and
// fails for len 5 (16 <= 15).
bool TTrueTypeFont::In(TRange r, uint32_t off, uint32_t len) const {
  return off >= r.Offset && len <= r.Length && off - r.Offset <= r.Length - len;
}

// Also clears FValid, so a font loaded earlier into this object stops answering. The false result
// lets a loading step record its reason and leave in one statement.
bool TTrueTypeFont::Fail(const char* why) {
  FError = why;
  FValid = false;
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
      // The lead byte gives the sequence length, and the index tests keep a sequence at the end of
      // the path from reading past it. E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
      if (c >= 0xF0 && i + 3 < path.size())
        cp =
            (c & 7u) << 18 | (path[i + 1] & 0x3Fu) << 12 | (path[i + 2] & 0x3Fu) << 6 | (path[i + 3] & 0x3Fu),
        n = 4;
      else if (c >= 0xE0 && i + 2 < path.size())
        cp = (c & 0xFu) << 12 | (path[i + 1] & 0x3Fu) << 6 | (path[i + 2] & 0x3Fu), n = 3;
      else if (c >= 0xC0 && i + 1 < path.size())
        cp = (c & 0x1Fu) << 6 | (path[i + 1] & 0x3Fu), n = 2;
      i += n;
      // wchar_t has 16 bits on Windows, so larger characters need a surrogate pair: 0x1F600 less
      // 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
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
    // Tested after each block, so an oversized file is given up early instead of being read whole.
    if (data.size() > (256u << 20)) return Fail("font file too large");
  }
  return Load(std::move(data));
}

// Earlier state is cleared before the first check and FValid is set last, so a failure part-way
// cannot leave a usable-looking mix of two fonts.
bool TTrueTypeFont::Load(std::vector<uint8_t> data) {
  FData = std::move(data);
  FValid = false;
  FError.clear();
  FMetrics = {};
  FHead = FHhea = FMaxp = FHmtx = FLoca = FGlyf = FKern = FOs2 = {};
  FCmapSub = FCmapLen = 0;
  FCmapFormat = 0;
  FCmapSymbol = false;
  FKernPairs = FKernPairsOffset = 0;
  // Offsets are 32 bits wide; the margin below 4 GiB lets sums such as base + 12 stay clear of
  // wrapping.
  if (FData.size() > 0xFFFFFFF0u) return Fail("font file too large");
  uint32_t base = 0;
  const uint32_t version = U32(0);
  if (version == Tag("ttcf"))
    base = U32(12);  // a collection: its first font
  else if (version == Tag("OTTO"))
    return Fail("CFF outlines are not supported");
  // U32 gives 0 for a collection offset outside the file, so that case fails the next test too.
  const uint32_t v = U32(base);
  if (v != 0x00010000u && v != Tag("true")) return Fail("not a TrueType font");
  const uint32_t numTables = U16(base + 4);
  // Summed in 64 bits because a directory near the 32-bit limit would wrap. Once this passes, each
  // record read below lies inside the data.
  if (base + 12 + uint64_t(numTables) * 16 > FData.size()) return Fail("table directory cut short");
  TRange cmap;
  for (uint32_t i = 0; i < numTables; ++i) {
    const uint32_t rec = base + 12 + i * 16;
    const uint32_t tag = U32(rec), off = U32(rec + 8), len = U32(rec + 12);
    if (off > FData.size() || len > FData.size() - off) continue;  // a table outside the file is absent
    // A range kept here lies inside FData, so later reads need checking only against their table.
    // If a tag appears twice, the later record wins.
    const TRange r{off, len};
    if (tag == Tag("head"))
      FHead = r;
    else if (tag == Tag("hhea"))
      FHhea = r;
    else if (tag == Tag("maxp"))
      FMaxp = r;
    else if (tag == Tag("hmtx"))
      FHmtx = r;
    else if (tag == Tag("loca"))
      FLoca = r;
    else if (tag == Tag("glyf"))
      FGlyf = r;
    else if (tag == Tag("kern"))
      FKern = r;
    else if (tag == Tag("OS/2"))
      FOs2 = r;
    else if (tag == Tag("cmap"))
      cmap = r;
  }
  // These lengths cover the fixed offsets read below; the last hhea field, for instance, is the
  // word at 34, which ends at 36.
  if (FHead.Length < 54 || FHhea.Length < 36 || FMaxp.Length < 6) return Fail("head, hhea or maxp missing");
  FMetrics.UnitsPerEm = U16(FHead.Offset + 18);
  if (FMetrics.UnitsPerEm < 16 || FMetrics.UnitsPerEm > 16384) return Fail("bad units per em");
  FMetrics.XMin = S16(FHead.Offset + 36);
  FMetrics.YMin = S16(FHead.Offset + 38);
  FMetrics.XMax = S16(FHead.Offset + 40);
  FMetrics.YMax = S16(FHead.Offset + 42);
  FLocaLong = S16(FHead.Offset + 50) != 0;
  FMetrics.Ascender = S16(FHhea.Offset + 4);
  FMetrics.Descender = S16(FHhea.Offset + 6);
  FMetrics.LineGap = S16(FHhea.Offset + 8);
  FMetrics.NumGlyphs = U16(FMaxp.Offset + 4);
  if (FMetrics.NumGlyphs == 0) return Fail("no glyphs");
  FNumHMetrics = std::min<int>(U16(FHhea.Offset + 34), FMetrics.NumGlyphs);
  // hmtx has four bytes per full record, so 40 bytes allow 10 whatever hhea claims. This clamp,
  // with the refusal of 0 below, lets Advance index its records without a check of its own.
  FNumHMetrics = std::min<int>(FNumHMetrics, static_cast<int>(FHmtx.Length / 4));
  if (FNumHMetrics < 1) return Fail("hmtx missing");
  // The last field read here ends at 76 + 2 = 78. With a shorter table the values stay 0.
  if (FOs2.Length >= 78) {
    FMetrics.TypoAscender = S16(FOs2.Offset + 68);
    FMetrics.TypoDescender = S16(FOs2.Offset + 70);
    FMetrics.TypoLineGap = S16(FOs2.Offset + 72);
    FMetrics.WinAscent = U16(FOs2.Offset + 74);
    FMetrics.WinDescent = U16(FOs2.Offset + 76);
  }
  if (!ParseCmap(cmap)) return Fail("no usable cmap");
  // kern: the first subtable, when it is a horizontal format 0 table.
  if (FKern.Length >= 4 && U16(FKern.Offset) == 0 && U16(FKern.Offset + 2) > 0) {
    const uint32_t st = FKern.Offset + 4;
    const uint16_t len = U16(st + 2), cov = U16(st + 4);
    if (In(FKern, st, 14) && (cov >> 8) == 0 && (cov & 1)) {
      // Bytes left for pairs, up to the nearer of the table's end and the subtable's claimed end.
      // Raising the claim to at least 14 keeps the subtraction from going below zero. At 6 bytes a
      // pair, 100 bytes allow 16 pairs.
      const uint32_t avail =
          std::min<uint32_t>(FKern.Offset + FKern.Length, st + std::max<uint32_t>(len, 14)) - (st + 14);
      FKernPairs = std::min<uint32_t>(U16(st + 6), avail / 6);
      FKernPairsOffset = st + 14;
    }
  }
  FValid = true;
  return true;
}

// Picks one subtable by score; on a tie the earlier one stays, as only a higher score replaces it.
// Format 12 beats format 4, which stops at 0xFFFF, and the symbol encoding comes last. A font with
// both (3, 1) format 4 and (3, 10) format 12 gets the latter, 6 against 4, in either order.
bool TTrueTypeFont::ParseCmap(TRange cmap) {
  if (cmap.Length < 4) return false;
  const uint32_t n = U16(cmap.Offset + 2);
  int best = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t rec = cmap.Offset + 4 + i * 8;
    // Later records lie further out, so the scan ends here, while a bad subtable offset below
    // skips just its own record. A wrapped offset sum lands before cmap.Offset and is caught by In
    // as well.
    if (!In(cmap, rec, 8)) break;
    const uint16_t pid = U16(rec), eid = U16(rec + 2);
    const uint32_t off = cmap.Offset + U32(rec + 4);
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
    len = std::min(len, cmap.Offset + cmap.Length - off);
    best = score;
    FCmapSub = off;
    FCmapLen = len;
    FCmapFormat = fmt;
    FCmapSymbol = pid == 3 && eid == 0;
  }
  return best > 0;
}

uint32_t TTrueTypeFont::GlyphIndex(uint32_t c) const {
  if (!FValid) return 0;
  // Symbol fonts keep their characters at U+F000 + code; single bytes are found there.
  if (FCmapSymbol && c < 0x100) {
    // Code 0x41 is tried as 0xF041; a miss falls through to the plain code.
    const uint32_t g = Lookup(0xF000 + c);
    if (g) return g;
  }
  return Lookup(c);
}

uint32_t TTrueTypeFont::Lookup(uint32_t c) const {
  const TRange sub{FCmapSub, FCmapLen};
  uint32_t g = 0;
  if (FCmapFormat == 12) {
    // The claimed group count is cut to the 12-byte groups that fit after the 16-byte header, so
    // the search stays inside the subtable.
    const uint32_t groups = std::min<uint32_t>(U32(FCmapSub + 12), (FCmapLen >= 16 ? FCmapLen - 16 : 0) / 12);
    uint32_t lo = 0, hi = groups;
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2, rec = FCmapSub + 16 + mid * 12;
      const uint32_t start = U32(rec), end = U32(rec + 4);
      if (c < start)
        hi = mid;
      else if (c > end)
        lo = mid + 1;
      else {
        // Glyph ids run on with the characters: a group from 0x4E00 that starts at glyph 500 maps
        // 0x4E03 to 503.
        g = U32(rec + 8) + (c - start);
        break;
      }
    }
  } else if (FCmapFormat == 4) {
    if (c > 0xFFFF) return 0;
    const uint32_t segs = U16(FCmapSub + 6) / 2;
    // Four parallel arrays of two-byte entries plus one padding word after the ends, hence segs *
    // 8 + 2.
    if (!In(sub, FCmapSub + 14, segs * 8 + 2)) return 0;
    const uint32_t ends = FCmapSub + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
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
      // The sum is taken modulo 65536, so a delta can act as a negative number: 0x41 + 0xFFE0
      // gives glyph 0x21.
      g = (c + delta) & 0xFFFF;
    } else {
      // The range offset counts from the position of its own entry, not from the start of the
      // subtable. A 0 found there means no glyph, so the delta is not added to it.
      const uint32_t addr = ranges + lo * 2 + ro + (c - start) * 2;
      if (!In(sub, addr, 2)) return 0;
      g = U16(addr);
      if (g) g = (g + delta) & 0xFFFF;
    }
  }
  // Damaged tables can yield ids past the last glyph; they become the missing-character glyph.
  return g < static_cast<uint32_t>(FMetrics.NumGlyphs) ? g : 0;
}

int TTrueTypeFont::Advance(uint32_t g) const {
  if (!FValid) return 0;
  // Glyphs after the last full record share its advance.
  const uint32_t i = std::min<uint32_t>(g, static_cast<uint32_t>(FNumHMetrics - 1));
  return U16(FHmtx.Offset + i * 4);
}

int TTrueTypeFont::LeftSideBearing(uint32_t g) const {
  if (!FValid) return 0;
  if (g < static_cast<uint32_t>(FNumHMetrics)) return S16(FHmtx.Offset + g * 4 + 2);
  // After the full records come bare two-byte bearings, one for each remaining glyph.
  const uint32_t off = FHmtx.Offset + FNumHMetrics * 4 + (g - FNumHMetrics) * 2;
  return In(FHmtx, off, 2) ? S16(off) : 0;
}

// Bisects on the pair as one number, left glyph in the high half, as the records store it: left 5
// and right 9 give 0x00050009. Both ids must be below 65536, as those from GlyphIndex are.
int TTrueTypeFont::Kerning(uint32_t l, uint32_t r) const {
  if (!FValid || FKernPairs == 0) return 0;
  const uint32_t key = l << 16 | r;
  uint32_t lo = 0, hi = FKernPairs;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2, rec = FKernPairsOffset + mid * 6;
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

// Glyph g runs from loca entry g to entry g + 1, so two entries are read. Short entries hold half
// the offset: 50 and 80 mean bytes 100 to 160 of glyf. Equal entries give length 0, a valid empty
// glyph.
bool TTrueTypeFont::GlyphRange(uint32_t g, uint32_t& off, uint32_t& len) const {
  if (g >= static_cast<uint32_t>(FMetrics.NumGlyphs)) return false;
  uint32_t a, b;
  if (FLocaLong) {
    if (!In(FLoca, FLoca.Offset + g * 4, 8)) return false;
    a = U32(FLoca.Offset + g * 4);
    b = U32(FLoca.Offset + g * 4 + 4);
  } else {
    if (!In(FLoca, FLoca.Offset + g * 2, 4)) return false;
    a = U16(FLoca.Offset + g * 2) * 2u;
    b = U16(FLoca.Offset + g * 2 + 2) * 2u;
  }
  if (b < a || b > FGlyf.Length) return false;
  off = FGlyf.Offset + a;
  len = b - a;
  return true;
}

bool TTrueTypeFont::Outline(uint32_t glyph, TGlyphOutline& out) const {
  out = {};
  if (!FValid) return false;
  size_t budget = kMaxPoints;
  // A failure midway can leave points behind, so out is emptied again.
  if (!LoadGlyph(glyph, 0, out, budget)) {
    out = {};
    return false;
  }
  return true;
}

// Appends the glyph to out. A negative contour count marks a composite, whose components are
// loaded into part, transformed, shifted and appended in turn. The budget is shared by the whole
// recursion, and one failed component fails the glyph.
bool TTrueTypeFont::LoadGlyph(uint32_t glyph, int depth, TGlyphOutline& out, size_t& budget) const {
  if (depth > kMaxDepth) return false;
  uint32_t off, len;
  if (!GlyphRange(glyph, off, len)) return false;
  if (len == 0) return true;  // no outline (a space)
  const TRange g{off, len};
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
    // Bit 0x0001 makes both arguments words instead of bytes; bit 0x0002 makes them signed offsets
    // instead of unsigned point numbers.
    if (flags & 0x0001) {
      if (!In(g, p, 4)) return false;
      a1 = (flags & 0x0002) ? S16(p) : U16(p);
      a2 = (flags & 0x0002) ? S16(p + 2) : U16(p + 2);
      p += 4;
    } else {
      if (!In(g, p, 2)) return false;
      a1 = (flags & 0x0002) ? static_cast<int8_t>(FData[p]) : FData[p];
      a2 = (flags & 0x0002) ? static_cast<int8_t>(FData[p + 1]) : FData[p + 1];
      p += 2;
    }
    float xx = 1, xy = 0, yx = 0, yy = 1;
    // Fixed point with 14 fraction bits: 0x4000 is 1.0 and 0xC000 is -1.0.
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
    TGlyphOutline part;
    if (!LoadGlyph(child, depth + 1, part, budget)) return false;
    for (TOutlinePoint& q : part.Points) {
      const float x = q.X, y = q.Y;
      q.X = xx * x + yx * y;
      q.Y = xy * x + yy * y;
    }
    float dx, dy;
    // The shift is applied after the transform, so the offsets themselves are not scaled; point
    // matching likewise uses the transformed child.
    if (flags & 0x0002) {
      dx = static_cast<float>(a1);
      dy = static_cast<float>(a2);
    } else {
      // Point matching: the child's point a2 lands on the parent's point a1.
      if (a1 < 0 || a2 < 0 || static_cast<size_t>(a1) >= out.Points.size() ||
          static_cast<size_t>(a2) >= part.Points.size())
        return false;
      dx = out.Points[a1].X - part.Points[a2].X;
      dy = out.Points[a1].Y - part.Points[a2].Y;
    }
    // Taken before appending, because the child's contour ends count from its own first point:
    // with 10 points already in out, end 3 becomes 13.
    const uint32_t base = static_cast<uint32_t>(out.Points.size());
    for (TOutlinePoint q : part.Points) out.Points.push_back({q.X + dx, q.Y + dy, q.On});
    for (uint32_t e : part.Ends) out.Ends.push_back(e + base);
    if (!(flags & 0x0020)) return true;  // no more components
  }
  return false;
}

// The blocks follow each other without gaps: contour ends, instructions, flags, x steps, y steps.
// p must therefore move past each one exactly, including the instructions, which are not used.
bool TTrueTypeFont::LoadSimple(uint32_t off, uint32_t len, int contours, TGlyphOutline& out,
                               size_t& budget) const {
  const TRange g{off, len};
  uint32_t p = off + 10;
  if (contours == 0) return true;
  if (!In(g, p, static_cast<uint32_t>(contours) * 2 + 2)) return false;
  std::vector<uint32_t> ends(static_cast<size_t>(contours));
  for (int i = 0; i < contours; ++i) {
    ends[i] = U16(p + i * 2);
    // Strictly rising ends leave no contour empty and make the last end the highest point index.
    if (i > 0 && ends[i] <= ends[i - 1]) return false;
  }
  p += contours * 2;
  const size_t n = static_cast<size_t>(ends.back()) + 1;
  // Charged before the arrays are sized, so a glyph cannot claim more points than the budget has
  // left.
  if (n > budget) return false;
  budget -= n;
  const uint32_t insLen = U16(p);
  p += 2;
  if (!In(g, p, insLen)) return false;
  p += insLen;
  std::vector<uint8_t> flags(n);
  for (size_t i = 0; i < n;) {
    if (!In(g, p, 1)) return false;
    const uint8_t f = FData[p++];
    flags[i++] = f;
    // The next byte counts further copies, so 3 means four points in all. A run that would pass
    // the last point is cut off.
    if (f & 8) {
      if (!In(g, p, 1)) return false;
      uint32_t rep = FData[p++];
      while (rep-- > 0 && i < n) flags[i++] = f;
    }
  }
  const size_t base = out.Points.size();
  out.Points.resize(base + n);
  int32_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t f = flags[i];
    // Coordinates are steps from the previous point. With bit 2 the step is one byte, positive if
    // bit 16 is set: a byte of 7 without bit 16 moves by -7. Without bit 2, a set bit 16 means no
    // step and no bytes stored.
    if (f & 2) {
      if (!In(g, p, 1)) return false;
      v += (f & 16) ? FData[p] : -int32_t(FData[p]);
      ++p;
    } else if (!(f & 16)) {
      if (!In(g, p, 2)) return false;
      v += S16(p);
      p += 2;
    }
    out.Points[base + i].X = static_cast<float>(v);
    out.Points[base + i].On = (f & 1) != 0;
  }
  // The y steps start again from 0, with bits 4 and 32 in the roles of 2 and 16.
  v = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t f = flags[i];
    if (f & 4) {
      if (!In(g, p, 1)) return false;
      v += (f & 32) ? FData[p] : -int32_t(FData[p]);
      ++p;
    } else if (!(f & 32)) {
      if (!In(g, p, 2)) return false;
      v += S16(p);
      p += 2;
    }
    out.Points[base + i].Y = static_cast<float>(v);
  }
  for (uint32_t e : ends) out.Ends.push_back(static_cast<uint32_t>(base) + e);
  return true;
}

}  // namespace vb::font
