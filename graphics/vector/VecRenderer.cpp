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

// The paint's colours in surface form: one entry for solid paints, 256 for gradients.
static void MakeLut(const TPaint& p, uint32_t* lut) {
  if (p.Kind == TPaint::pkSolid) {
    lut[0] = SurfaceColourOf(p.Colour);
    return;
  }
  auto ch = [](int16_t v) { return static_cast<uint32_t>(Clamp8((v + 64) >> 7)); };
  for (int i = 0; i < 256; ++i) {
    const TRampEntry& e = p.Ramp[i];
    lut[i] = SurfaceColourOf(ch(e.A) << 24 | ch(e.B) << 16 | ch(e.G) << 8 | ch(e.R));
  }
}

uint32_t SurfaceColourOf(uint32_t abgr) noexcept {
  const uint32_t a = abgr >> 24;
  const uint32_t r = std::min(abgr & 0xFF, a), g = std::min((abgr >> 8) & 0xFF, a),
                 b = std::min((abgr >> 16) & 0xFF, a);
  return a << 24 | r << 16 | g << 8 | b;
}

TVecRenderer::TVecRenderer() {
  FFill.Colour = 0xFFFFFFFF;
  FLine.Colour = 0xFF000000;
}

void TVecRenderer::Attach(uint32_t* pixels, int width, int height, int stride) {
  if (!pixels || width <= 0 || height <= 0 || stride < 4 * static_cast<int64_t>(width)) {
    FSurface = {};
    FClip = {};
    return;
  }
  FSurface = {pixels, width, height, stride};
  FClip = {0, 0, width, height};
}

void TVecRenderer::SetClipBox(int x1, int y1, int x2, int y2) {
  FClip = {std::max(0, x1), std::max(0, y1), std::min(FSurface.Width, x2), std::min(FSurface.Height, y2)};
}

void TVecRenderer::SetFillColour(uint32_t abgr) {
  FFill.Kind = TPaint::pkSolid;
  FFill.Colour = abgr;
}

void TVecRenderer::SetLineColour(uint32_t abgr) {
  FLine.Kind = TPaint::pkSolid;
  FLine.Colour = abgr;
  FLineOn = true;
}

void TVecRenderer::SetLineCap(int cap) { FStroke.Cap = static_cast<TLineCap>(std::clamp(cap, 0, 2)); }
void TVecRenderer::SetLineJoin(int join) { FStroke.Join = static_cast<TLineJoin>(std::clamp(join, 0, 2)); }

void TVecRenderer::SetResolutionFactor(double f) {
  if (std::isfinite(f) && f > 0) FResolution = std::clamp(f, 0.125, 8.0);
}

void TVecRenderer::SetEdgeBand(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  FBandSet = true;
  FBandA = a;
  FBandB = b;
}

// Curves keep within 1/40 pixel (times the resolution factor) of the true shape: chords
// lie inside convex curves, and a coarser tolerance visibly shrinks filled areas.
double TVecRenderer::Tolerance() const { return 0.025 * FResolution / FTransform.MeanScale(); }

void TVecRenderer::LinearGradient(double x1, double y1, double x2, double y2, int selector) {
  TPaint& p = Sel(selector);
  p.Kind = TPaint::pkLinear;
  p.ToUser = FTransform.Inverted();
  p.X1 = x1, p.Y1 = y1, p.X2 = x2, p.Y2 = y2;
  if (selector == 0) FLineOn = true;
}

void TVecRenderer::RadialGradient(double cx, double cy, double r, double factor, int selector) {
  TPaint& p = Sel(selector);
  p.Kind = TPaint::pkRadial;
  p.ToUser = FTransform.Inverted();
  p.CX = cx, p.CY = cy, p.R = r, p.Factor = (std::isfinite(factor) && factor != 0) ? factor : 1;
  if (selector == 0) FLineOn = true;
}

void TVecRenderer::BlendRow(int y, int x0, int n, const float* cov, const TPaint& p, const uint32_t* lut) {
  auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(FSurface.Pixels) +
                                          static_cast<size_t>(y) * FSurface.Stride);
  const bool replace = FBlend == bmReplace;
  const uint32_t solid = lut[0];
  // Gradient position: t = (u0 + i × du) along the row for linear paints.
  const double py = y + 0.5;
  double lu = 0, ldu = 0, rx = 0, rdx = 0, ry = 0, rdy = 0;
  if (p.Kind == TPaint::pkLinear) {
    const double gx = p.X2 - p.X1, gy = p.Y2 - p.Y1, len2 = gx * gx + gy * gy;
    const TPointF q = p.ToUser.Apply({x0 + 0.5, py});
    const TPointF q1 = p.ToUser.Apply({x0 + 1.5, py});
    const double inv = len2 > 0 ? 1.0 / len2 : 0;
    lu = ((q.X - p.X1) * gx + (q.Y - p.Y1) * gy) * inv;
    ldu = ((q1.X - q.X) * gx + (q1.Y - q.Y) * gy) * inv;
  } else if (p.Kind == TPaint::pkRadial) {
    const TPointF q = p.ToUser.Apply({x0 + 0.5, py});
    const TPointF q1 = p.ToUser.Apply({x0 + 1.5, py});
    const double ir = p.R != 0 ? 1.0 / std::fabs(p.R) : 0;
    rx = (q.X - p.CX) / p.Factor * ir;
    rdx = (q1.X - q.X) / p.Factor * ir;
    ry = (q.Y - p.CY) * ir;
    rdy = (q1.Y - q.Y) * ir;
  }
  if (p.Kind == TPaint::pkSolid && !replace) {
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
    if (p.Kind == TPaint::pkLinear) {
      const double t = std::clamp(lu + i * ldu, 0.0, 1.0);
      src = lut[static_cast<int>(t * 255 + 0.5)];
    } else if (p.Kind == TPaint::pkRadial) {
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

void TVecRenderer::FillContours(const std::vector<std::vector<TPointF>>& contours, TFillRule rule,
                                const TPaint& p) {
  if (!FSurface.Pixels || FClip.Empty()) return;
  FRaster.Reset(FClip);
  for (const auto& c : contours) FRaster.AddContour(c);
  if (FRaster.Empty()) return;
  uint32_t lut[256];
  MakeLut(p, lut);
  if (p.Kind == TPaint::pkSolid && FBlend != bmReplace && (lut[0] >> 24) == 0) return;
  FRaster.Sweep(rule, [&](int y, int x0, int n, const float* cov) { BlendRow(y, x0, n, cov, p, lut); });
}

namespace {
std::vector<std::vector<TPointF>> ToDevice(const std::vector<TPolyline>& lines, const TAffine& m) {
  std::vector<std::vector<TPointF>> out;
  out.reserve(lines.size());
  for (const TPolyline& l : lines) {
    std::vector<TPointF> c;
    c.reserve(l.Points.size());
    for (const TPointF& p : l.Points) c.push_back(m.Apply(p));
    out.push_back(std::move(c));
  }
  return out;
}

void ToDeviceInPlace(std::vector<std::vector<TPointF>>& cs, const TAffine& m) {
  for (auto& c : cs)
    for (auto& p : c) p = m.Apply(p);
}
}  // namespace

void TVecRenderer::FillPath(const TVecPath& path, const TPaint& p, TFillRule rule) {
  FillContours(ToDevice(path.Flatten(Tolerance()), FTransform), rule, p);
}

void TVecRenderer::StrokePath(const TVecPath& path, const TPaint& p, const TStrokeStyle& st) {
  auto cs = Stroke(path.Flatten(Tolerance()), st, Tolerance());
  ToDeviceInPlace(cs, FTransform);
  FillContours(cs, TFillRule::frNonZero, p);
}

void TVecRenderer::Line(double x1, double y1, double x2, double y2) {
  if (!FLineOn) return;
  TVecPath p;
  p.MoveTo(x1, y1);
  p.LineTo(x2, y2);
  StrokePath(p, FLine, FStroke);
}

void TVecRenderer::Rectangle(double x1, double y1, double x2, double y2) {
  TVecPath p;
  p.AddRect(x1, y1, x2, y2);
  FillPath(p, FFill, FRule);
  if (FLineOn) StrokePath(p, FLine, FStroke);
}

void TVecRenderer::Ellipse(double cx, double cy, double rx, double ry) {
  TVecPath p;
  p.AddEllipse(cx, cy, rx, ry, false);
  FillPath(p, FFill, FRule);
  if (FLineOn) StrokePath(p, FLine, FStroke);
}

// The edge band (a, b) is the ring between the outlines offset by a − b and by a
// (positive offsets grow the shape); b < 0 means everything inside the outline offset
// by a. Offsetting is a round-joined stroke of twice the offset united with, or taken
// away from, the filled path.
void TVecRenderer::EdgeBand(const TVecPath& path, const TPaint& p) {
  if (!FBandSet) {
    StrokePath(path, p, FStroke);
    return;
  }
  if (!FSurface.Pixels || FClip.Empty()) return;
  const double tol = Tolerance();
  const auto lines = path.Flatten(tol);
  const auto fill = ToDevice(lines, FTransform);
  // Coverage masks over the part of the clip box the band can reach: the path's bounds
  // grown by the larger offset (in pixels), one mask per offset shape.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& c : fill)
    for (const TPointF& q : c) {
      if (!std::isfinite(q.X) || !std::isfinite(q.Y)) continue;
      minX = std::min(minX, q.X), maxX = std::max(maxX, q.X), minY = std::min(minY, q.Y),
      maxY = std::max(maxY, q.Y);
    }
  if (!(maxX >= minX)) return;
  const double reach = std::max(std::fabs(FBandA), std::fabs(FBandA - FBandB)) *
                           (std::hypot(FTransform.A, FTransform.B) + std::hypot(FTransform.C, FTransform.D)) +
                       2;
  TClipBox area;
  area.X1 = static_cast<int>(std::clamp(std::floor(minX - reach), double(FClip.X1), double(FClip.X2)));
  area.Y1 = static_cast<int>(std::clamp(std::floor(minY - reach), double(FClip.Y1), double(FClip.Y2)));
  area.X2 = static_cast<int>(std::clamp(std::ceil(maxX + reach), double(FClip.X1), double(FClip.X2)));
  area.Y2 = static_cast<int>(std::clamp(std::ceil(maxY + reach), double(FClip.Y1), double(FClip.Y2)));
  if (area.Empty()) return;
  const int w = area.X2 - area.X1, h = area.Y2 - area.Y1;
  // The filled path is the same for both offsets: rasterised once.
  std::vector<float> filled(static_cast<size_t>(w) * h, 0.0f);
  FRaster.Reset(area);
  for (const auto& c : fill) FRaster.AddContour(c);
  FRaster.Sweep(FRule, [&](int y, int x0, int n, const float* cov) {
    std::copy(cov, cov + n, filled.begin() + static_cast<size_t>(y - area.Y1) * w + (x0 - area.X1));
  });
  auto grown = [&](double o, std::vector<float> mask) {
    if (std::fabs(o) > 1e-9) {
      TStrokeStyle st{2 * std::fabs(o), TLineCap::lcRound, TLineJoin::ljRound, 4};
      auto cs = Stroke(lines, st, tol);
      ToDeviceInPlace(cs, FTransform);
      FRaster.Reset(area);
      for (const auto& c : cs) FRaster.AddContour(c);
      FRaster.Sweep(TFillRule::frNonZero, [&](int y, int x0, int n, const float* cov) {
        float* m = mask.data() + static_cast<size_t>(y - area.Y1) * w + (x0 - area.X1);
        for (int i = 0; i < n; ++i) m[i] = o > 0 ? std::max(m[i], cov[i]) : std::max(0.0f, m[i] - cov[i]);
      });
    }
    return mask;
  };
  std::vector<float> band = grown(FBandA, FBandB >= 0 ? filled : std::move(filled));
  if (FBandB >= 0) {
    const std::vector<float> inner = grown(FBandA - FBandB, std::move(filled));
    for (size_t i = 0; i < band.size(); ++i) band[i] = std::max(0.0f, band[i] - inner[i]);
  }
  uint32_t lut[256];
  MakeLut(p, lut);
  for (int y = 0; y < h; ++y)
    BlendRow(area.Y1 + y, area.X1, w, band.data() + static_cast<size_t>(y) * w, p, lut);
}

void TVecRenderer::Render(int mode) {
  switch (mode) {
    case 0:
      FillPath(FPath, FFill, FRule);
      break;
    case 1:
      if (FLineOn) EdgeBand(FPath, FLine);
      break;
    case 3:
      FillPath(FPath, FLine, FRule);
      break;
    case 5:
      FillPath(FPath, FFill, FRule);
      if (FLineOn) EdgeBand(FPath, FLine);
      break;
    default:
      break;
  }
}

bool TVecRenderer::Contains(double x, double y) const {
  int wind = 0;
  for (const TPolyline& l : FPath.Flatten(Tolerance())) {
    const size_t n = l.Points.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      const TPointF a = FTransform.Apply(l.Points[i]), b = FTransform.Apply(l.Points[(i + 1) % n]);
      if ((a.Y <= y) != (b.Y <= y)) {
        const double xi = a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
        if (xi > x) wind += (b.Y > a.Y) ? 1 : -1;
      }
    }
  }
  return FRule == TFillRule::frNonZero ? wind != 0 : (wind & 1) != 0;
}

}  // namespace vb::vec
