/*
 * Turns the outlines of one font into 8-bit coverage bitmaps and pixel metrics for one set of
 * parameters. GlyphFor gives the glyph id that Advance, Kerning and Glyph expect; Glyph keeps
 * finished bitmaps and calls Render for a new pair of id and phase. Render builds a path in
 * pixels, sweeps it into float coverage, emboldens, filters and finally trims it. Without a valid
 * font the same route draws a box. Nothing here locks, and even the const Advance writes a cache,
 * so callers must take turns.
 */
#include "graphics/fonts/GlyphFace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/vector/VecPath.h"
#include "graphics/vector/VecRaster.h"

namespace vb::font {

namespace {
// NaN and both infinities give the default, not the nearest limit; this comes first because clamp
// cannot order a NaN.
float Sane(float v, float lo, float hi, float def) { return std::isfinite(v) ? std::clamp(v, lo, hi) : def; }
}  // namespace

TGlyphFace::TGlyphFace(std::shared_ptr<const TTrueTypeFont> font, const TFontParams& p)
    : FFont(std::move(font)), FParams(p) {
  FParams.Height = Sane(FParams.Height, 1, 1000, 16);
  FParams.Aspect = Sane(FParams.Aspect, 0.05f, 20, 1);
  FParams.Weight = Sane(FParams.Weight, -10, 10, 0);
  FParams.WeightAspect = Sane(FParams.WeightAspect, 0, 10, 0);
  FParams.Italic = Sane(FParams.Italic, -4, 4, 0);
  FParams.Sharpness = Sane(FParams.Sharpness, 0, 16, 1);
  if (FFont && FFont->Valid()) {
    const TFontMetrics& m = FFont->Metrics();
    // With 2048 units per em and a height of 16 this is 1/128 pixel per unit, so an ascender of
    // 1920 becomes 15 pixels. The descender counts downwards as negative in the font, hence the
    // sign change below.
    FScale = FParams.Height / static_cast<float>(m.UnitsPerEm);
    FAscent = m.Ascender * FScale;
    FDescent = -m.Descender * FScale;
    FGap = m.LineGap * FScale;
    for (uint32_t c = 0; c < 256; ++c) FLatin1[c] = FFont->GlyphIndex(c);
    // NaN marks an advance not measured yet, since zero is a valid advance.
    FAdvances.assign(static_cast<size_t>(m.NumGlyphs), std::numeric_limits<float>::quiet_NaN());
  } else {
    // Dropping the unusable font leaves a null FFont as the one test the other methods need.
    FFont.reset();
    FAscent = 0.905 * FParams.Height;
    FDescent = 0.212 * FParams.Height;
    FGap = 0.033 * FParams.Height;
  }
}

uint32_t TGlyphFace::GlyphFor(uint32_t c) const {
  if (!FFont) return kFallback;
  const uint32_t g = c < 256 ? FLatin1[c] : FFont->GlyphIndex(c);
  // Glyph 0 is the font's own missing-character glyph; it is replaced so that the box drawn by
  // Render appears instead.
  return g ? g : kFallback;
}

double TGlyphFace::Advance(uint32_t g) const {
  // The same 0.6 em that Render takes as the box's cell, 9.6 pixels at height 16 and aspect 1, so
  // box and advance agree.
  if (g == kFallback || !FFont) return 0.6 * FParams.Height * FParams.Aspect;
  if (g < FAdvances.size()) {
    float& a = FAdvances[g];
    if (std::isnan(a)) a = static_cast<float>(FFont->Advance(g) * FScale * FParams.Aspect);
    return a;
  }
  return FFont->Advance(g) * FScale * FParams.Aspect;
}

double TGlyphFace::Kerning(uint32_t l, uint32_t r) const {
  if (!FFont || l == kFallback || r == kFallback) return 0;
  return FFont->Kerning(l, r) * FScale * FParams.Aspect;
}

const TGlyphBitmap& TGlyphFace::Glyph(uint32_t glyph, int phase) {
  phase &= 3;
  // Glyph 5 at phase 3 gives key 23. The id is widened first because the fallback id uses all 32
  // bits and would lose its top two in the shift.
  const uint64_t key = uint64_t(glyph) << 2 | static_cast<uint64_t>(phase);
  auto it = FCache.find(key);
  if (it != FCache.end()) return it->second;
  // A face that has drawn very many distinct glyphs starts its cache afresh rather than
  // growing without bound; references returned earlier are used before the next lookup.
  if (FBytes > kMaxCacheBytes) {
    FCache.clear();
    FBytes = 0;
  }
  TGlyphBitmap b;
  Render(glyph, phase, b);
  // A blank glyph is stored too, as an empty bitmap, so it is not rendered again; counting the
  // record itself makes such entries use up the limit as well.
  FBytes += b.Coverage.size() + sizeof(TGlyphBitmap);
  return FCache.emplace(key, std::move(b)).first->second;
}

// Every early return leaves the bitmap empty, which callers see as a width of zero.
void TGlyphFace::Render(uint32_t glyph, int phase, TGlyphBitmap& out) const {
  const double dx = phase * 0.25;
  // Outline in pixels, y downwards, baseline at 0, pen at dx.
  std::vector<vec::TPolyline> lines;
  vec::TVecPath path;
  const double sx = FScale * FParams.Aspect, sy = FScale, slant = FParams.Italic;
  // With scale 0.01, slant 0.2 and dx 0.25 the point (1000, 700) lands at x = 0.25 + 10 + 1.4 =
  // 11.65 and y = -7. The slant uses the height before the sign change, so points above the
  // baseline lean right.
  auto map = [&](double x, double y) { return vec::TPointF{dx + x * sx + slant * y * sy, -y * sy}; };
  if (glyph == kFallback) {
    // A hollow box: 0.5 em wide less margins, cap height tall, stroke 1/14 em.
    const double em = FParams.Height, w = 0.6 * em * FParams.Aspect, t = std::max(1.0, em / 14);
    const double x0 = 0.1 * w + dx, x1 = 0.9 * w + dx, y0 = -0.72 * em, y1 = 0;
    path.AddRect(x0, y0, x1, y1);
    // The inner rectangle has to run against the direction of AddRect, so that the non-zero rule
    // counts the middle as outside.
    path.MoveTo(x0 + t, y0 + t);
    path.LineTo(x0 + t, y1 - t);
    path.LineTo(x1 - t, y1 - t);
    path.LineTo(x1 - t, y0 + t);
    path.Close();
  } else {
    TGlyphOutline o;
    if (!FFont->Outline(glyph, o) || o.Empty()) return;
    uint32_t first = 0;
    // Each entry is the index of a contour's last point: ends 3 and 7 mean points 0 to 3 and 4 to
    // 7. An end that runs backwards or past the points stops the loop and keeps the contours built
    // so far.
    for (uint32_t end : o.Ends) {
      if (end < first || end >= o.Points.size()) break;
      const uint32_t n = end - first + 1;  // at least 1: end >= first
      if (n == 0) break;
      auto P = [&](uint32_t i) { return o.Points[first + (i % n)]; };
      // Start at an on-curve point, or between two off-curve ones.
      uint32_t s = 0;
      while (s < n && !P(s).On) ++s;
      vec::TPointF start;
      // No point lies on the curve: the start is midway between the first two, the loop then takes
      // point 1 as its first control and point 0 as its last, and the curve after the loop returns
      // to the start.
      if (s == n) {
        const TOutlinePoint a = P(0), b = P(1);
        start = map((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        s = 0;
      } else {
        start = map(P(s).X, P(s).Y);
      }
      path.MoveTo(start.X, start.Y);
      bool haveCtl = false;
      vec::TPointF ctl{};
      for (uint32_t k = 1; k <= n; ++k) {
        const TOutlinePoint q = P(s + k);
        const vec::TPointF pt = map(q.X, q.Y);
        if (q.On) {
          if (haveCtl)
            path.QuadTo(ctl.X, ctl.Y, pt.X, pt.Y);
          else
            path.LineTo(pt.X, pt.Y);
          haveCtl = false;
        } else {
          if (haveCtl) {
            // Two controls in a row imply a curve point halfway between them: (0, 0) and (4, 2)
            // give (2, 1).
            const vec::TPointF mid{(ctl.X + pt.X) / 2, (ctl.Y + pt.Y) / 2};
            path.QuadTo(ctl.X, ctl.Y, mid.X, mid.Y);
          }
          ctl = pt;
          haveCtl = true;
        }
      }
      if (haveCtl) path.QuadTo(ctl.X, ctl.Y, start.X, start.Y);
      path.Close();
      first = end + 1;
    }
  }
  lines = path.Flatten(0.025);
  // The bounds start reversed, so the test below also rejects a path that yielded no points.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& l : lines)
    for (const auto& p : l.Points) {
      minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
      minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
  if (lines.empty() || !(maxX > minX) || !(maxY > minY)) return;
  const double grow = FParams.Weight * FParams.Height / 24.0;
  // Weight 3 at height 16 grows by 2 pixels; with WeightAspect 0.5 that is 3 sideways, and 4 with
  // the spare pixel. The blur needs one more because it spreads ink by a pixel.
  const double pad = std::max(0.0, grow) * (1 + FParams.WeightAspect) + (FParams.Filter == 5 ? 2 : 1);
  vec::TClipBox box{static_cast<int>(std::floor(minX - pad)), static_cast<int>(std::floor(minY - pad)),
                    static_cast<int>(std::ceil(maxX + pad)), static_cast<int>(std::ceil(maxY + pad))};
  // Glyphs never need more than a few thousand pixels a side; beyond that the font lies.
  if (box.X2 - box.X1 > 4096 || box.Y2 - box.Y1 > 4096) return;
  out.Left = box.X1;
  out.Top = box.Y1;
  out.Width = box.X2 - box.X1;
  out.Height = box.Y2 - box.Y1;
  std::vector<float> cov(static_cast<size_t>(out.Width) * out.Height, 0.0f);
  vec::TRasterizer r;
  r.Reset(box);
  for (const auto& l : lines) r.AddContour(l.Points);
  r.Sweep(vec::TFillRule::frNonZero, [&](int y, int x0, int n, const float* c) {
    std::copy(c, c + n, cov.begin() + static_cast<size_t>(y - box.Y1) * out.Width + (x0 - box.X1));
  });
  if (std::fabs(grow) > 1e-6) {
    // Emboldening: a round stroke of twice the offset, added to or taken from the fill.
    // WeightAspect widens it horizontally by stroking a horizontally squeezed copy.
    const double wa = 1 + FParams.WeightAspect;
    // Squeezing by wa, stroking and stretching back leaves the vertical offset at grow and makes
    // the horizontal one grow × wa. The outline itself returns to its place.
    std::vector<vec::TPolyline> sq = lines;
    for (auto& l : sq)
      for (auto& p : l.Points) p.X /= wa;
    vec::TStrokeStyle st{2 * std::fabs(grow), vec::TLineCap::lcRound, vec::TLineJoin::ljRound, 4};
    auto cs = vec::Stroke(sq, st, 0.025);
    for (auto& c : cs)
      for (auto& p : c) p.X *= wa;
    r.Reset(box);
    for (const auto& c : cs) r.AddContour(c);
    r.Sweep(vec::TFillRule::frNonZero, [&](int y, int x0, int n, const float* c) {
      float* m = cov.data() + static_cast<size_t>(y - box.Y1) * out.Width + (x0 - box.X1);
      // Half of the stroke lies on each side of the outline. Taking the maximum adds the outer
      // half to the fill; subtracting removes the inner half, and the outer half meets zeros.
      for (int i = 0; i < n; ++i) m[i] = grow > 0 ? std::max(m[i], c[i]) : std::max(0.0f, m[i] - c[i]);
    });
  }
  // Filters: sharper and smoother change the coverage contrast further, blur spreads it
  // with a 3 × 3 binomial kernel; the shadow and glow filters draw as the default.
  float sh = FParams.Sharpness;
  if (FParams.Filter == 2)
    sh *= 1.35f;
  else if (FParams.Filter == 3)
    sh *= 0.8f;
  if (FParams.Filter == 5) {
    // Two passes of weights 1, 2, 1 over 4: a lone full pixel becomes 0.25 at the centre and
    // 0.0625 at the corners. The second buffer keeps each pass reading values it has not yet
    // changed; outside the bitmap counts as empty.
    std::vector<float> tmp(cov.size(), 0.0f);
    const int w = out.Width, h = out.Height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float* row = cov.data() + static_cast<size_t>(y) * w;
        tmp[static_cast<size_t>(y) * w + x] =
            0.25f * ((x > 0 ? row[x - 1] : 0.0f) + 2 * row[x] + (x + 1 < w ? row[x + 1] : 0.0f));
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        auto at = [&](int yy) { return yy >= 0 && yy < h ? tmp[static_cast<size_t>(yy) * w + x] : 0.0f; };
        cov[static_cast<size_t>(y) * w + x] = 0.25f * (at(y - 1) + 2 * at(y) + at(y + 1));
      }
  }
  std::vector<uint8_t> full(cov.size());
  int cx0 = out.Width, cy0 = out.Height, cx1 = -1, cy1 = -1;
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x) {
      const size_t i = static_cast<size_t>(y) * out.Width + x;
      float v = cov[i];
      // At sharpness 2 a coverage of 0.6 becomes 0.7. Exact 0 and 1 are left out, or a sharpness
      // below 1 would tint the empty area and thin the solid parts.
      if (sh != 1.0f && v > 0.0f && v < 1.0f) v = std::clamp(0.5f + (v - 0.5f) * sh, 0.0f, 1.0f);
      full[i] = static_cast<uint8_t>(v * 255.0f + 0.5f);
      if (full[i])
        cx0 = std::min(cx0, x), cx1 = std::max(cx1, x), cy0 = std::min(cy0, y), cy1 = std::max(cy1, y);
    }
  // Kept tight to the inked pixels, so that the bitmap's box is the glyph's ink box.
  if (cx1 < 0) {
    // The untrimmed box is already in the record, so it has to be cleared.
    out = {};
    return;
  }
  const int w = cx1 - cx0 + 1, h = cy1 - cy0 + 1;
  // Width must keep its untrimmed value until the rows are copied, as it is the row length of the
  // source.
  out.Coverage.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::copy_n(full.begin() + static_cast<size_t>(y + cy0) * out.Width + cx0, w,
                out.Coverage.begin() + static_cast<size_t>(y) * w);
  out.Left += cx0;
  out.Top += cy0;
  out.Width = w;
  out.Height = h;
}

}  // namespace vb::font
