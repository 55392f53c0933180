/*
 * Lays out UTF-16 text in a rectangle, then blends it into a 32-bit premultiplied target, measures
 * it, or does both. The text is decoded, split into paragraphs and turned into lines of placed
 * glyphs, which TLayout wraps or shortens by their stored advances. The lines are then aligned,
 * and one loop over the glyphs both draws and collects the ink box. Positions stay fractional
 * until that loop, which rounds baselines to whole pixels and pens down to quarters. A measured
 * box overwrites the job's rectangle.
 */
#include "graphics/fonts/TextJob.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/vector/PremulPixel.h"

namespace vb::font {

namespace {

constexpr size_t kMaxChars = 1u << 20;  // longer texts are cut: no label needs more

struct TPlacedGlyph {
  uint32_t Code, Glyph;
  double Advance;  // advance with spacing and the kerning towards the next glyph
};
using TGlyphLine = std::vector<TPlacedGlyph>;

std::vector<uint32_t> Decode(const char16_t* t) {
  std::vector<uint32_t> out;
  if (!t) return out;
  for (size_t i = 0; t[i] && out.size() < kMaxChars; ++i) {
    uint32_t c = t[i];
    // Reading one unit ahead stays inside the text, since at worst it is the terminating zero. The
    // pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && t[i + 1] >= 0xDC00 && t[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate
    }
    out.push_back(c);
  }
  return out;
}

struct TLayout {
  TGlyphFace& Face;
  double Extra;  // spacing added to every advance

  TPlacedGlyph Make(uint32_t cp) const {
    const uint32_t g = Face.GlyphFor(cp);
    return {cp, g, Face.Advance(g) + Extra};
  }
  // Kerning is folded into the advance of the left glyph of each pair.
  void Kern(TGlyphLine& l) const {
    // To be applied once per line, as a second call would add the kerning again. The last glyph
    // has no partner, and an empty line skips the loop.
    for (size_t i = 0; i + 1 < l.size(); ++i) l[i].Advance += Face.Kerning(l[i].Glyph, l[i + 1].Glyph);
  }
  static double Width(const TGlyphLine& l) {
    double w = 0;
    for (const TPlacedGlyph& g : l) w += g.Advance;
    return w;
  }
  TGlyphLine Run(const std::vector<uint32_t>& cps) const {
    TGlyphLine l;
    for (uint32_t c : cps) l.push_back(Make(c));
    Kern(l);
    return l;
  }
  TGlyphLine Ellipsis() const {
    const uint32_t g = Face.GlyphFor(0x2026);
    // A font without the ellipsis character gets three full stops, kerned like ordinary text.
    if (g != TGlyphFace::kFallback) return {Make(0x2026)};
    return Run({'.', '.', '.'});
  }
  // Cuts characters from the end until the line and the ellipsis fit in w.
  void EndEllipsis(TGlyphLine& l, double w) const {
    // Ten glyphs of 10 pixels with an ellipsis of 10 in a width of 65 keep five glyphs and come to
    // 60. If even the ellipsis is too wide, it remains alone and sticks out.
    if (Width(l) <= w) return;
    const TGlyphLine e = Ellipsis();
    const double ew = Width(e);
    double lw = Width(l);
    while (!l.empty() && lw + ew > w) {
      lw -= l.back().Advance;
      l.pop_back();
    }
    while (!l.empty() && l.back().Code == ' ') l.pop_back();
    l.insert(l.end(), e.begin(), e.end());
  }
  // Keeps the part after the last folder separator and cuts before it.
  void PathEllipsis(TGlyphLine& l, double w) const {
    if (Width(l) <= w) return;
    size_t sep = l.size();
    for (size_t i = l.size(); i-- > 0;)
      if (l[i].Code == '\\' || l[i].Code == '/') {
        sep = i;
        break;
      }
    // A sep still at the line's length means that no separator was found.
    if (sep == l.size()) return EndEllipsis(l, w);
    TGlyphLine head(l.begin(), l.begin() + static_cast<long>(sep)),
        tail(l.begin() + static_cast<long>(sep), l.end());
    const TGlyphLine e = Ellipsis();
    // The tail starts with the separator itself, so a shortened path still shows it between the
    // ellipsis and the last name.
    const double rest = Width(tail) + Width(e);
    double hw = Width(head);
    while (!head.empty() && hw + rest > w) {
      hw -= head.back().Advance;
      head.pop_back();
    }
    head.insert(head.end(), e.begin(), e.end());
    head.insert(head.end(), tail.begin(), tail.end());
    l = std::move(head);
    // Reached with an empty head when tail and ellipsis alone are too wide; the joined line is
    // then cut from its end.
    if (Width(l) > w) EndEllipsis(l, w);
  }
  // Greedy wrapping at spaces; a word wider than the line is broken between characters.
  std::vector<TGlyphLine> Wrap(const TGlyphLine& l, double w) const {
    // With glyphs of 10 pixels and a width of 50, "aaa bb cc" becomes "aaa" and "bb cc": the first
    // line with its space is 40, and "bb" would make 60. The second reaches exactly 50, which
    // still fits.
    std::vector<TGlyphLine> out;
    TGlyphLine cur;
    double cw = 0;
    size_t i = 0;
    while (i < l.size()) {
      size_t j = i;
      double ww = 0;
      while (j < l.size() && l[j].Code != ' ') ww += l[j++].Advance;
      // Leading spaces of the word stay with the line before.
      if (!cur.empty() && cw + ww > w) {
        while (!cur.empty() && cur.back().Code == ' ') cur.pop_back();
        out.push_back(std::move(cur));
        // A moved-from vector has no guaranteed content, so it is emptied before reuse.
        cur.clear();
        cw = 0;
      }
      for (size_t k = i; k < j; ++k) {
        // Only a word wider than the whole line is split: five glyphs of 10 in a width of 25 give
        // lines of 2, 2 and 1. The test for a non-empty line places at least one glyph on each,
        // however narrow the width.
        if (!cur.empty() && cw + l[k].Advance > w && ww > w) {
          out.push_back(std::move(cur));
          cur.clear();
          cw = 0;
        }
        cur.push_back(l[k]);
        cw += l[k].Advance;
      }
      while (j < l.size() && l[j].Code == ' ') {
        // The line is empty here only before the first word, so a paragraph's leading spaces are
        // dropped.
        if (!cur.empty()) {
          cur.push_back(l[j]);
          cw += l[j].Advance;
        }
        ++j;
      }
      i = j;
    }
    while (!cur.empty() && cur.back().Code == ' ') cur.pop_back();
    // Pushed even when empty, so that a blank paragraph still takes up one line.
    out.push_back(std::move(cur));
    return out;
  }
};

using vec::Mul255;
using vec::ScalePx;

// tab: the premultiplied colour at each coverage (opacity applied), with its inverse
// alpha, computed once per job.
struct TTextPaint {
  uint32_t Src[256];
  uint32_t Inv[256];
};

void MakePaint(TTextPaint& p, uint32_t colour, uint32_t k256) {
  for (uint32_t c = 0; c < 256; ++c) {
    // k256 may be at most 256 for this range to hold: coverage 255 at 256 gives 255, and coverage
    // 128 at 128 gives 64.
    const uint32_t k = (c * k256 + 128) >> 8;  // 0..255
    p.Src[c] = k >= 255 ? colour : ScalePx(colour, k);
    p.Inv[c] = 255 - (p.Src[c] >> 24);
  }
}

void Blit(const TTextJob& job, const TGlyphBitmap& b, int x, int y, const TTextPaint& p) {
  // The bitmap's box is cut to the target, so glyphs partly or wholly outside need no other test;
  // a box that misses the target leaves the loops empty.
  const int x0 = std::max(0, x + b.Left), y0 = std::max(0, y + b.Top);
  const int x1 = std::min(job.Width, x + b.Left + b.Width), y1 = std::min(job.Height, y + b.Top + b.Height);
  for (int py = y0; py < y1; ++py) {
    auto* row = reinterpret_cast<uint32_t*>(job.Target + static_cast<ptrdiff_t>(py) * job.Stride);
    const uint8_t* cov = b.Coverage.data() + static_cast<size_t>(py - y - b.Top) * b.Width;
    const int gx = x + b.Left;  // the bitmap's first column on the target
    for (int px = x0; px < x1; ++px) {
      const uint32_t c = cov[px - gx];
      if (!c) continue;
      uint32_t& d = row[px];
      // Source over destination on premultiplied pixels: the colour is already scaled by coverage,
      // and the old pixel keeps the share its alpha leaves.
      d = p.Src[c] + ScalePx(d, p.Inv[c]);
    }
  }
}

}  // namespace

// The plain sum of advances, without kerning or extra spacing; line breaks are measured like other
// characters.
double TextAdvance(TGlyphFace& face, const char16_t* text) {
  double sum = 0;
  for (uint32_t c : Decode(text)) sum += face.Advance(face.GlyphFor(c));
  return sum;
}

void RunTextJob(TGlyphFace& face, TTextJob& job) {
  const uint32_t flags = job.Flags;
  const int mode = static_cast<int>((flags & kTfMeasureMask) >> 20);
  // The stride is compared in 64 bits because four times a large width would overflow an int. A
  // job that fails these tests can still measure.
  const bool draw = job.Target && job.Opacity > 0 && job.Width > 0 && job.Height > 0 &&
                    job.Stride >= 4 * static_cast<int64_t>(job.Width);
  if (mode == 0 && !draw) return;
  auto fin = [](double v, double d) { return std::isfinite(v) ? std::clamp(v, -1e7, 1e7) : d; };
  const double L = fin(job.Left, 0), T = fin(job.Top, 0), R = fin(job.Right, 0), B = fin(job.Bottom, 0);
  double xs = fin(job.XSpacing, 0), mx = fin(job.MaxXSpacing, 8);
  // The maximum only limits spacing from above: 10 with a maximum of 8 gives 8, while negative
  // spacing passes unchanged.
  const double extra = std::min(xs, mx);
  const double ysp = fin(job.YSpacing, 1) > 0 ? fin(job.YSpacing, 1) : 1;
  TLayout lay{face, extra};

  const std::vector<uint32_t> cps = Decode(job.Text);
  std::vector<TGlyphLine> lines;
  {
    std::vector<uint32_t> para;
    auto flush = [&] {
      TGlyphLine l = lay.Run(para);
      const double w = R - L;
      if ((flags & kTfWordWrap) && w > 0) {
        for (TGlyphLine& x : lay.Wrap(l, w)) lines.push_back(std::move(x));
      } else {
        lines.push_back(std::move(l));
      }
      para.clear();
    };
    for (uint32_t c : cps) {
      if (c == '\r') continue;
      if (c == '\n')
        flush();
      else
        para.push_back(c);
    }
    // The last paragraph has no line break after it. This call also gives an empty text one line,
    // so lines is never empty and the min_element results below can be dereferenced.
    flush();
  }
  const double W = R - L;
  if (W > 0) {
    for (TGlyphLine& l : lines) {
      if (flags & kTfPathEllipsis)
        lay.PathEllipsis(l, W);
      else if (flags & kTfEndEllipsis)
        lay.EndEllipsis(l, W);
    }
  }
  const double lineAdv = face.LineHeight() * ysp;
  const double H = lineAdv * static_cast<double>(lines.size());
  double y = T;
  switch (flags & kTfVMask) {
    case kTfBottom:
      y = B - H;
      break;
    case kTfVCentre:
      y = T + (B - T - H) / 2;
      break;
    case kTfVCentreUp:
      // Rounds the offset down: 21 pixels of room for a 16-pixel block gives 2 instead of 2.5.
      y = T + std::floor((B - T - H) / 2);
      break;
    default:
      break;
  }
  std::vector<double> xs0(lines.size());
  double maxW = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const double w = TLayout::Width(lines[i]);
    maxW = std::max(maxW, w);
    const uint32_t h = flags & 3;
    xs0[i] = h == kTfRight ? R - w : h == kTfCentre ? L + (W - w) / 2 : L;
  }
  if (flags & kTfKeepInside) {
    // The right edge is corrected first and the left one last, so a block that is too wide keeps
    // its start visible. A centred line of 120 in 0 to 100 starts at -10, is first shifted by -10,
    // then by +10 instead, and begins at 0. One shift for all lines preserves their alignment.
    const double blockL = *std::min_element(xs0.begin(), xs0.end());
    double shift = 0;
    if (blockL + maxW > R) shift = R - (blockL + maxW);
    if (blockL + shift < L) shift = L - blockL;
    for (double& x : xs0) x += shift;
    if (y + H > B) y = B - H;
    if (y < T) y = T;
  }

  uint32_t src = 0, k256 = 0;
  TTextPaint paint;
  if (draw) {
    uint32_t a = job.Colour >> 24;
    // An alpha of zero counts as opaque, so colours given without alpha draw.
    if (a == 0) a = 255;
    src = a << 24 | Mul255((job.Colour >> 16) & 0xFF, a) << 16 | Mul255((job.Colour >> 8) & 0xFF, a) << 8 |
          Mul255(job.Colour & 0xFF, a);
    k256 = static_cast<uint32_t>(std::min(job.Opacity, 256));
    MakePaint(paint, src, k256);
  }
  double inkL = 1e300, inkT = 1e300, inkR = -1e300, inkB = -1e300;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each baseline is rounded from the exact position, so errors do not add up: an ascent of 15
    // and a line advance of 18.4 give 15, 33 and 52.
    const int base = static_cast<int>(std::lround(y + lineAdv * static_cast<double>(i) + face.Ascent()));
    double pen = xs0[i];
    for (const TPlacedGlyph& g : lines[i]) {
      if (g.Code != ' ' && g.Code != '\t') {
        const double fl = std::floor(pen);
        // A pen at 12.6 gives pixel 12 and phase 2. Floor keeps the fraction positive left of
        // zero: -0.3 gives pixel -1 and also phase 2.
        const int phase = static_cast<int>((pen - fl) * 4) & 3;
        const TGlyphBitmap& b = face.Glyph(g.Glyph, phase);
        const int ix = static_cast<int>(fl);
        if (b.Width > 0) {
          inkL = std::min(inkL, double(ix + b.Left));
          inkR = std::max(inkR, double(ix + b.Left + b.Width));
          inkT = std::min(inkT, double(base + b.Top));
          inkB = std::max(inkB, double(base + b.Top + b.Height));
          if (draw) Blit(job, b, ix, base, paint);
        }
      }
      pen += g.Advance;
    }
  }
  if (mode == 0) return;
  double l = *std::min_element(xs0.begin(), xs0.end()), t = y, r = l + maxW, b = y + H;
  const bool ink = inkR > inkL;
  // Mode 2 reports the ink alone and mode 3 the union of ink and layout box. Text without ink,
  // such as spaces, reports the layout box in both.
  if (mode == 2 && ink) l = inkL, t = inkT, r = inkR, b = inkB;
  if (mode == 3 && ink)
    l = std::min(l, inkL), t = std::min(t, inkT), r = std::max(r, inkR), b = std::max(b, inkB);
  job.Left = l;
  job.Top = t;
  job.Right = r;
  job.Bottom = b;
}

}  // namespace vb::font
