#include "graphics/vector/VecRenderer.h"

#include <algorithm>
#include <cmath>

#include "graphics/vector/PremulPixel.h"

namespace vb::vec {

namespace {
inline uint32_t Over(uint32_t dst, uint32_t src) {
  const uint32_t ia = 255 - (src >> 24);
  if (ia == 0) return src;
  return src + ScalePx(dst, ia);
}

inline uint32_t Lerp(uint32_t dst, uint32_t src, uint32_t c) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const uint32_t d = (dst >> sh) & 0xFF, s = (src >> sh) & 0xFF;
    r |= ((s * c + d * (255 - c) + 127) / 255) << sh;
  }
  return r;
}

int Clamp8(int v) { return std::clamp(v, 0, 255); }
}  // namespace

// The paint's colours, premultiplied: one entry for solid paints, 256 for gradients.
static void MakeLut(const Paint& p, uint32_t* lut) {
  if (p.kind == Paint::kSolid) {
    lut[0] = PremultiplyABGR(p.colour);
    return;
  }
  auto ch = [](int16_t v) { return static_cast<uint32_t>(Clamp8((v + 64) >> 7)); };
  for (int i = 0; i < 256; ++i) {
    const RampEntry& e = p.ramp[i];
    lut[i] = PremultiplyABGR(ch(e.a) << 24 | ch(e.b) << 16 | ch(e.g) << 8 | ch(e.r));
  }
}

uint32_t PremultiplyABGR(uint32_t abgr) noexcept {
  const uint32_t r = abgr & 0xFF, g = (abgr >> 8) & 0xFF, b = (abgr >> 16) & 0xFF, a = abgr >> 24;
  return a << 24 | Mul255(r, a) << 16 | Mul255(g, a) << 8 | Mul255(b, a);
}

TVecRenderer::TVecRenderer() {
  fill_.colour = 0xFFFFFFFF;
  line_.colour = 0xFF000000;
}

void TVecRenderer::Attach(uint32_t* pixels, int width, int height, int stride) {
  if (!pixels || width <= 0 || height <= 0 || stride < 4 * static_cast<int64_t>(width)) {
    surf_ = {};
    clip_ = {};
    return;
  }
  surf_ = {pixels, width, height, stride};
  clip_ = {0, 0, width, height};
}

void TVecRenderer::SetClipBox(int x1, int y1, int x2, int y2) {
  clip_ = {std::max(0, x1), std::max(0, y1), std::min(surf_.width, x2), std::min(surf_.height, y2)};
}

void TVecRenderer::SetFillColour(uint32_t abgr) {
  fill_.kind = Paint::kSolid;
  fill_.colour = abgr;
}

void TVecRenderer::SetLineColour(uint32_t abgr) {
  line_.kind = Paint::kSolid;
  line_.colour = abgr;
  lineOn_ = true;
}

void TVecRenderer::SetLineCap(int cap) { stroke_.cap = static_cast<LineCap>(std::clamp(cap, 0, 2)); }
void TVecRenderer::SetLineJoin(int join) { stroke_.join = static_cast<LineJoin>(std::clamp(join, 0, 2)); }

void TVecRenderer::SetResolutionFactor(double f) {
  if (std::isfinite(f) && f > 0) resolution_ = std::clamp(f, 0.125, 8.0);
}

void TVecRenderer::SetEdgeBand(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  bandSet_ = true;
  bandA_ = a;
  bandB_ = b;
}

// Curves keep within 1/40 pixel (times the resolution factor) of the true shape: chords
// lie inside convex curves, and a coarser tolerance visibly shrinks filled areas.
double TVecRenderer::Tolerance() const { return 0.025 * resolution_ / m_.MeanScale(); }

void TVecRenderer::LinearGradient(double x1, double y1, double x2, double y2, int selector) {
  Paint& p = Sel(selector);
  p.kind = Paint::kLinear;
  p.toUser = m_.Inverted();
  p.x1 = x1, p.y1 = y1, p.x2 = x2, p.y2 = y2;
  if (selector == 0) lineOn_ = true;
}

void TVecRenderer::RadialGradient(double cx, double cy, double r, double factor, int selector) {
  Paint& p = Sel(selector);
  p.kind = Paint::kRadial;
  p.toUser = m_.Inverted();
  p.cx = cx, p.cy = cy, p.r = r, p.factor = (std::isfinite(factor) && factor != 0) ? factor : 1;
  if (selector == 0) lineOn_ = true;
}

void TVecRenderer::BlendRow(int y, int x0, int n, const float* cov, const Paint& p, const uint32_t* lut) {
  auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(surf_.pixels) +
                                          static_cast<size_t>(y) * surf_.stride);
  const bool replace = blend_ == kBlendReplace;
  const uint32_t solid = lut[0];
  // Gradient position: t = (u0 + i × du) along the row for linear paints.
  const double py = y + 0.5;
  double lu = 0, ldu = 0, rx = 0, rdx = 0, ry = 0, rdy = 0;
  if (p.kind == Paint::kLinear) {
    const double gx = p.x2 - p.x1, gy = p.y2 - p.y1, len2 = gx * gx + gy * gy;
    const Point q = p.toUser.Apply({x0 + 0.5, py});
    const Point q1 = p.toUser.Apply({x0 + 1.5, py});
    const double inv = len2 > 0 ? 1.0 / len2 : 0;
    lu = ((q.x - p.x1) * gx + (q.y - p.y1) * gy) * inv;
    ldu = ((q1.x - q.x) * gx + (q1.y - q.y) * gy) * inv;
  } else if (p.kind == Paint::kRadial) {
    const Point q = p.toUser.Apply({x0 + 0.5, py});
    const Point q1 = p.toUser.Apply({x0 + 1.5, py});
    const double ir = p.r != 0 ? 1.0 / std::fabs(p.r) : 0;
    rx = (q.x - p.cx) / p.factor * ir;
    rdx = (q1.x - q.x) / p.factor * ir;
    ry = (q.y - p.cy) * ir;
    rdy = (q1.y - q.y) * ir;
  }
  if (p.kind == Paint::kSolid && !replace) {
    // The common case: one colour, source over; runs of full coverage need no scaling.
    for (int i = 0; i < n; ++i) {
      const float c = cov[i];
      if (c <= 0.0f) continue;
      const uint32_t c8 = static_cast<uint32_t>(c * 255.0f + 0.5f);
      if (c8 == 0) continue;
      uint32_t& d = row[x0 + i];
      d = Over(d, c8 >= 255 ? solid : ScalePx(solid, c8));
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const float c = cov[i];
    if (c <= 0.0f) continue;
    uint32_t src = solid;
    if (p.kind == Paint::kLinear) {
      const double t = std::clamp(lu + i * ldu, 0.0, 1.0);
      src = lut[static_cast<int>(t * 255 + 0.5)];
    } else if (p.kind == Paint::kRadial) {
      const double dx = rx + i * rdx, dy = ry + i * rdy;
      const double t = std::min(1.0, std::sqrt(dx * dx + dy * dy));
      src = lut[static_cast<int>(t * 255 + 0.5)];
    }
    const uint32_t c8 = static_cast<uint32_t>(c * 255.0f + 0.5f);
    uint32_t& d = row[x0 + i];
    if (replace)
      d = c8 >= 255 ? src : Lerp(d, src, c8);
    else
      d = Over(d, c8 >= 255 ? src : ScalePx(src, c8));
  }
}

void TVecRenderer::FillContours(const std::vector<std::vector<Point>>& contours, FillRule rule,
                                const Paint& p) {
  if (!surf_.pixels || clip_.Empty()) return;
  ras_.Reset(clip_);
  for (const auto& c : contours) ras_.AddContour(c);
  if (ras_.Empty()) return;
  uint32_t lut[256];
  MakeLut(p, lut);
  if (p.kind == Paint::kSolid && blend_ != kBlendReplace && (lut[0] >> 24) == 0) return;
  ras_.Sweep(rule, [&](int y, int x0, int n, const float* cov) { BlendRow(y, x0, n, cov, p, lut); });
}

namespace {
std::vector<std::vector<Point>> ToDevice(const std::vector<Polyline>& lines, const Affine& m) {
  std::vector<std::vector<Point>> out;
  out.reserve(lines.size());
  for (const Polyline& l : lines) {
    std::vector<Point> c;
    c.reserve(l.pts.size());
    for (const Point& p : l.pts) c.push_back(m.Apply(p));
    out.push_back(std::move(c));
  }
  return out;
}

void ToDeviceInPlace(std::vector<std::vector<Point>>& cs, const Affine& m) {
  for (auto& c : cs)
    for (auto& p : c) p = m.Apply(p);
}
}  // namespace

void TVecRenderer::FillPath(const Path& path, const Paint& p, FillRule rule) {
  FillContours(ToDevice(path.Flatten(Tolerance()), m_), rule, p);
}

void TVecRenderer::StrokePath(const Path& path, const Paint& p, const StrokeStyle& st) {
  auto cs = Stroke(path.Flatten(Tolerance()), st, Tolerance());
  ToDeviceInPlace(cs, m_);
  FillContours(cs, FillRule::NonZero, p);
}

void TVecRenderer::Line(double x1, double y1, double x2, double y2) {
  if (!lineOn_) return;
  Path p;
  p.MoveTo(x1, y1);
  p.LineTo(x2, y2);
  StrokePath(p, line_, stroke_);
}

void TVecRenderer::Rectangle(double x1, double y1, double x2, double y2) {
  Path p;
  p.AddRect(x1, y1, x2, y2);
  FillPath(p, fill_, rule_);
  if (lineOn_) StrokePath(p, line_, stroke_);
}

void TVecRenderer::Ellipse(double cx, double cy, double rx, double ry) {
  Path p;
  p.AddEllipse(cx, cy, rx, ry, false);
  FillPath(p, fill_, rule_);
  if (lineOn_) StrokePath(p, line_, stroke_);
}

// The edge band (a, b) is the ring between the outlines offset by a − b and by a
// (positive offsets grow the shape); b < 0 means everything inside the outline offset
// by a. Offsetting is a round-joined stroke of twice the offset united with, or taken
// away from, the filled path.
void TVecRenderer::EdgeBand(const Path& path, const Paint& p) {
  if (!bandSet_) {
    StrokePath(path, p, stroke_);
    return;
  }
  if (!surf_.pixels || clip_.Empty()) return;
  const double tol = Tolerance();
  const auto lines = path.Flatten(tol);
  const auto fill = ToDevice(lines, m_);
  // Coverage masks over the part of the clip box the band can reach: the path's bounds
  // grown by the larger offset (in pixels), one mask per offset shape.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& c : fill)
    for (const Point& q : c) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
      minX = std::min(minX, q.x), maxX = std::max(maxX, q.x), minY = std::min(minY, q.y),
      maxY = std::max(maxY, q.y);
    }
  if (!(maxX >= minX)) return;
  const double reach = std::max(std::fabs(bandA_), std::fabs(bandA_ - bandB_)) *
                           (std::hypot(m_.a, m_.b) + std::hypot(m_.c, m_.d)) +
                       2;
  ClipBox area;
  area.x1 = static_cast<int>(std::clamp(std::floor(minX - reach), double(clip_.x1), double(clip_.x2)));
  area.y1 = static_cast<int>(std::clamp(std::floor(minY - reach), double(clip_.y1), double(clip_.y2)));
  area.x2 = static_cast<int>(std::clamp(std::ceil(maxX + reach), double(clip_.x1), double(clip_.x2)));
  area.y2 = static_cast<int>(std::clamp(std::ceil(maxY + reach), double(clip_.y1), double(clip_.y2)));
  if (area.Empty()) return;
  const int w = area.x2 - area.x1, h = area.y2 - area.y1;
  auto grown = [&](double o) {
    std::vector<float> mask(static_cast<size_t>(w) * h, 0.0f);
    Rasterizer r;
    r.Reset(area);
    for (const auto& c : fill) r.AddContour(c);
    r.Sweep(rule_, [&](int y, int x0, int n, const float* cov) {
      std::copy(cov, cov + n, mask.begin() + static_cast<size_t>(y - area.y1) * w + (x0 - area.x1));
    });
    if (std::fabs(o) > 1e-9) {
      StrokeStyle st{2 * std::fabs(o), LineCap::Round, LineJoin::Round, 4};
      auto cs = Stroke(lines, st, tol);
      ToDeviceInPlace(cs, m_);
      r.Reset(area);
      for (const auto& c : cs) r.AddContour(c);
      r.Sweep(FillRule::NonZero, [&](int y, int x0, int n, const float* cov) {
        float* m = mask.data() + static_cast<size_t>(y - area.y1) * w + (x0 - area.x1);
        for (int i = 0; i < n; ++i) m[i] = o > 0 ? std::max(m[i], cov[i]) : std::max(0.0f, m[i] - cov[i]);
      });
    }
    return mask;
  };
  std::vector<float> band = grown(bandA_);
  if (bandB_ >= 0) {
    const std::vector<float> inner = grown(bandA_ - bandB_);
    for (size_t i = 0; i < band.size(); ++i) band[i] = std::max(0.0f, band[i] - inner[i]);
  }
  uint32_t lut[256];
  MakeLut(p, lut);
  for (int y = 0; y < h; ++y)
    BlendRow(area.y1 + y, area.x1, w, band.data() + static_cast<size_t>(y) * w, p, lut);
}

void TVecRenderer::Render(int mode) {
  switch (mode) {
    case 0:
      FillPath(path_, fill_, rule_);
      break;
    case 1:
      if (lineOn_) EdgeBand(path_, line_);
      break;
    case 3:
      FillPath(path_, line_, rule_);
      break;
    case 5:
      FillPath(path_, fill_, rule_);
      if (lineOn_) EdgeBand(path_, line_);
      break;
    default:
      break;
  }
}

bool TVecRenderer::Contains(double x, double y) const {
  int wind = 0;
  for (const Polyline& l : path_.Flatten(Tolerance())) {
    const size_t n = l.pts.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      const Point a = m_.Apply(l.pts[i]), b = m_.Apply(l.pts[(i + 1) % n]);
      if ((a.y <= y) != (b.y <= y)) {
        const double xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (xi > x) wind += (b.y > a.y) ? 1 : -1;
      }
    }
  }
  return rule_ == FillRule::NonZero ? wind != 0 : (wind & 1) != 0;
}

}  // namespace vb::vec
