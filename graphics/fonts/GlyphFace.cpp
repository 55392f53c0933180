#include "graphics/fonts/GlyphFace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/vector/VecPath.h"
#include "graphics/vector/VecRaster.h"

namespace vb::font {

namespace {
float Sane(float v, float lo, float hi, float def) { return std::isfinite(v) ? std::clamp(v, lo, hi) : def; }
}  // namespace

TGlyphFace::TGlyphFace(std::shared_ptr<const TTrueTypeFont> font, const FontParams& p)
    : font_(std::move(font)), p_(p) {
  p_.height = Sane(p_.height, 1, 1000, 16);
  p_.aspect = Sane(p_.aspect, 0.05f, 20, 1);
  p_.weight = Sane(p_.weight, -10, 10, 0);
  p_.weightAspect = Sane(p_.weightAspect, 0, 10, 0);
  p_.italic = Sane(p_.italic, -4, 4, 0);
  p_.sharpness = Sane(p_.sharpness, 0, 16, 1);
  if (font_ && font_->Valid()) {
    const FontMetrics& m = font_->Metrics();
    scale_ = p_.height / m.unitsPerEm;
    ascent_ = m.ascender * scale_;
    descent_ = -m.descender * scale_;
    gap_ = m.lineGap * scale_;
    for (uint32_t c = 0; c < 256; ++c) latin1_[c] = font_->GlyphIndex(c);
    advances_.assign(static_cast<size_t>(m.numGlyphs), std::numeric_limits<float>::quiet_NaN());
  } else {
    font_.reset();
    ascent_ = 0.905 * p_.height;
    descent_ = 0.212 * p_.height;
    gap_ = 0.033 * p_.height;
  }
}

uint32_t TGlyphFace::GlyphFor(uint32_t c) const {
  if (!font_) return kFallback;
  const uint32_t g = c < 256 ? latin1_[c] : font_->GlyphIndex(c);
  return g ? g : kFallback;
}

double TGlyphFace::Advance(uint32_t g) const {
  if (g == kFallback || !font_) return 0.6 * p_.height * p_.aspect;
  if (g < advances_.size()) {
    float& a = advances_[g];
    if (std::isnan(a)) a = static_cast<float>(font_->Advance(g) * scale_ * p_.aspect);
    return a;
  }
  return font_->Advance(g) * scale_ * p_.aspect;
}

double TGlyphFace::Kerning(uint32_t l, uint32_t r) const {
  if (!font_ || l == kFallback || r == kFallback) return 0;
  return font_->Kerning(l, r) * scale_ * p_.aspect;
}

const GlyphBitmap& TGlyphFace::Glyph(uint32_t glyph, int phase) {
  phase &= 3;
  const uint64_t key = uint64_t(glyph) << 2 | static_cast<uint64_t>(phase);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  // A face that has drawn very many distinct glyphs starts its cache afresh rather than
  // growing without bound; references returned earlier are used before the next lookup.
  if (bytes_ > kMaxCacheBytes) {
    cache_.clear();
    bytes_ = 0;
  }
  GlyphBitmap b;
  Render(glyph, phase, b);
  bytes_ += b.cov.size() + sizeof(GlyphBitmap);
  return cache_.emplace(key, std::move(b)).first->second;
}

void TGlyphFace::Render(uint32_t glyph, int phase, GlyphBitmap& out) const {
  const double dx = phase * 0.25;
  // Outline in pixels, y downwards, baseline at 0, pen at dx.
  std::vector<vec::Polyline> lines;
  vec::Path path;
  const double sx = scale_ * p_.aspect, sy = scale_, slant = p_.italic;
  auto map = [&](double x, double y) { return vec::Point{dx + x * sx + slant * y * sy, -y * sy}; };
  if (glyph == kFallback) {
    // A hollow box: 0.5 em wide less margins, cap height tall, stroke 1/14 em.
    const double em = p_.height, w = 0.6 * em * p_.aspect, t = std::max(1.0, em / 14);
    const double x0 = 0.1 * w + dx, x1 = 0.9 * w + dx, y0 = -0.72 * em, y1 = 0;
    path.AddRect(x0, y0, x1, y1);
    path.MoveTo(x0 + t, y0 + t);
    path.LineTo(x0 + t, y1 - t);
    path.LineTo(x1 - t, y1 - t);
    path.LineTo(x1 - t, y0 + t);
    path.Close();
  } else {
    GlyphOutline o;
    if (!font_->Outline(glyph, o) || o.Empty()) return;
    uint32_t first = 0;
    for (uint32_t end : o.ends) {
      if (end < first || end >= o.pts.size()) break;
      const uint32_t n = end - first + 1;
      auto P = [&](uint32_t i) { return o.pts[first + (i % n)]; };
      // Start at an on-curve point, or between two off-curve ones.
      uint32_t s = 0;
      while (s < n && !P(s).on) ++s;
      vec::Point start;
      if (s == n) {
        const OutlinePoint a = P(0), b = P(1);
        start = map((a.x + b.x) / 2, (a.y + b.y) / 2);
        s = 0;
      } else {
        start = map(P(s).x, P(s).y);
      }
      path.MoveTo(start.x, start.y);
      bool haveCtl = false;
      vec::Point ctl{};
      for (uint32_t k = 1; k <= n; ++k) {
        const OutlinePoint q = P(s + k);
        const vec::Point pt = map(q.x, q.y);
        if (q.on) {
          if (haveCtl)
            path.QuadTo(ctl.x, ctl.y, pt.x, pt.y);
          else
            path.LineTo(pt.x, pt.y);
          haveCtl = false;
        } else {
          if (haveCtl) {
            const vec::Point mid{(ctl.x + pt.x) / 2, (ctl.y + pt.y) / 2};
            path.QuadTo(ctl.x, ctl.y, mid.x, mid.y);
          }
          ctl = pt;
          haveCtl = true;
        }
      }
      if (haveCtl) path.QuadTo(ctl.x, ctl.y, start.x, start.y);
      path.Close();
      first = end + 1;
    }
  }
  lines = path.Flatten(0.025);
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& l : lines)
    for (const auto& p : l.pts) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  if (lines.empty() || !(maxX > minX) || !(maxY > minY)) return;
  const double grow = p_.weight * p_.height / 24.0;
  const double pad = std::max(0.0, grow) * (1 + p_.weightAspect) + (p_.filter == 5 ? 2 : 1);
  vec::ClipBox box{static_cast<int>(std::floor(minX - pad)), static_cast<int>(std::floor(minY - pad)),
                   static_cast<int>(std::ceil(maxX + pad)), static_cast<int>(std::ceil(maxY + pad))};
  // Glyphs never need more than a few thousand pixels a side; beyond that the font lies.
  if (box.x2 - box.x1 > 4096 || box.y2 - box.y1 > 4096) return;
  out.left = box.x1;
  out.top = box.y1;
  out.width = box.x2 - box.x1;
  out.height = box.y2 - box.y1;
  std::vector<float> cov(static_cast<size_t>(out.width) * out.height, 0.0f);
  vec::Rasterizer r;
  r.Reset(box);
  for (const auto& l : lines) r.AddContour(l.pts);
  r.Sweep(vec::FillRule::NonZero, [&](int y, int x0, int n, const float* c) {
    std::copy(c, c + n, cov.begin() + static_cast<size_t>(y - box.y1) * out.width + (x0 - box.x1));
  });
  if (std::fabs(grow) > 1e-6) {
    // Emboldening: a round stroke of twice the offset, added to or taken from the fill.
    // WeightAspect widens it horizontally by stroking a horizontally squeezed copy.
    const double wa = 1 + p_.weightAspect;
    std::vector<vec::Polyline> sq = lines;
    for (auto& l : sq)
      for (auto& p : l.pts) p.x /= wa;
    vec::StrokeStyle st{2 * std::fabs(grow), vec::LineCap::Round, vec::LineJoin::Round, 4};
    auto cs = vec::Stroke(sq, st, 0.025);
    for (auto& c : cs)
      for (auto& p : c) p.x *= wa;
    r.Reset(box);
    for (const auto& c : cs) r.AddContour(c);
    r.Sweep(vec::FillRule::NonZero, [&](int y, int x0, int n, const float* c) {
      float* m = cov.data() + static_cast<size_t>(y - box.y1) * out.width + (x0 - box.x1);
      for (int i = 0; i < n; ++i) m[i] = grow > 0 ? std::max(m[i], c[i]) : std::max(0.0f, m[i] - c[i]);
    });
  }
  // Filters: sharper and smoother change the coverage contrast further, blur spreads it
  // with a 3 × 3 binomial kernel; the shadow and glow filters draw as the default.
  float sh = p_.sharpness;
  if (p_.filter == 2)
    sh *= 1.35f;
  else if (p_.filter == 3)
    sh *= 0.8f;
  if (p_.filter == 5) {
    std::vector<float> tmp(cov.size(), 0.0f);
    const int w = out.width, h = out.height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float* r = cov.data() + static_cast<size_t>(y) * w;
        tmp[static_cast<size_t>(y) * w + x] =
            0.25f * ((x > 0 ? r[x - 1] : 0.0f) + 2 * r[x] + (x + 1 < w ? r[x + 1] : 0.0f));
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        auto at = [&](int yy) { return yy >= 0 && yy < h ? tmp[static_cast<size_t>(yy) * w + x] : 0.0f; };
        cov[static_cast<size_t>(y) * w + x] = 0.25f * (at(y - 1) + 2 * at(y) + at(y + 1));
      }
  }
  std::vector<uint8_t> full(cov.size());
  int cx0 = out.width, cy0 = out.height, cx1 = -1, cy1 = -1;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const size_t i = static_cast<size_t>(y) * out.width + x;
      float v = cov[i];
      if (sh != 1.0f && v > 0.0f && v < 1.0f) v = std::clamp(0.5f + (v - 0.5f) * sh, 0.0f, 1.0f);
      full[i] = static_cast<uint8_t>(v * 255.0f + 0.5f);
      if (full[i])
        cx0 = std::min(cx0, x), cx1 = std::max(cx1, x), cy0 = std::min(cy0, y), cy1 = std::max(cy1, y);
    }
  // Kept tight to the inked pixels, so that the bitmap's box is the glyph's ink box.
  if (cx1 < 0) {
    out = {};
    return;
  }
  const int w = cx1 - cx0 + 1, h = cy1 - cy0 + 1;
  out.cov.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    std::copy_n(full.begin() + static_cast<size_t>(y + cy0) * out.width + cx0, w,
                out.cov.begin() + static_cast<size_t>(y) * w);
  out.left += cx0;
  out.top += cy0;
  out.width = w;
  out.height = h;
}

}  // namespace vb::font
