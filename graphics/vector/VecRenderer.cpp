#include "graphics/vector/VecRenderer.h"

#include <algorithm>
#include <cmath>

#include "graphics/vector/PremulPixel.h"
#include "graphics/vector/VecRendererAvx2.h"
#include "util/CpuCaps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vb::vec {

namespace {
bool gAvx2 = CpuInfo().Avx2;
}  // namespace

bool UseAvx2(bool allow) {
  gAvx2 = allow && CpuInfo().Avx2;
  return gAvx2;
}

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
  int i = 0;
#if defined(__SSE2__)
  // Four entries a turn. An entry's channels are B, G, R, A, the surface's byte order, so the
  // entry rounds to its pixel in place: (v + 64) >> 7 clamped to a byte (the saturating add only
  // reaches 32767 where the exact sum would clamp to 255 anyway), each colour at most the alpha.
  static_assert(sizeof(TRampEntry) == 8);
  const __m128i half = _mm_set1_epi16(64);
  for (; i < 256; i += 4) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.Ramp[size_t(i)]));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&p.Ramp[size_t(i) + 2]));
    const __m128i px = _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(lo, half), 7),
                                        _mm_srai_epi16(_mm_adds_epi16(hi, half), 7));
    __m128i alpha = _mm_srli_epi32(px, 24);
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lut + i), _mm_min_epu8(px, alpha));
  }
#endif
  for (; i < 256; ++i) {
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

namespace {
// Source over with coverage, pixel by pixel: d = s x c + d x (255 - alpha of s x c), where c is
// the coverage in 0..255 (0 and 255 need no special case: s x 255 is s, d x 255 is d).
inline uint32_t OverCovered(uint32_t d, uint32_t s, float c) {
  return Over(d, ScalePx(s, static_cast<uint32_t>(c * 255.0f + 0.5f)));
}

#if defined(__SSE2__)
// x × c / 255 per 16-bit lane, rounded exactly as Mul255 (the products stay within 16 bits).
inline __m128i Mul255x8(__m128i x, __m128i c) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, c), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
// Four pixels, each scaled by its own factor (0..255 in 32-bit lanes): ScalePx four times.
inline __m128i ScalePx4(__m128i px, __m128i k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k16 = _mm_packs_epi32(k, k);        // k0 k1 k2 k3 k0 k1 k2 k3
  const __m128i kk = _mm_unpacklo_epi16(k16, k16);  // k0 k0 k1 k1 k2 k2 k3 k3
  const __m128i klo = _mm_unpacklo_epi32(kk, kk);   // k0 x4, k1 x4
  const __m128i khi = _mm_unpackhi_epi32(kk, kk);   // k2 x4, k3 x4
  const __m128i lo = Mul255x8(_mm_unpacklo_epi8(px, zero), klo);
  const __m128i hi = Mul255x8(_mm_unpackhi_epi8(px, zero), khi);
  return _mm_packus_epi16(lo, hi);
}
// OverCovered on four pixels; the final sum is a 32-bit one, carries and all, as in Over.
// Fully covered pixels keep their colour (s x 255 is s), and opaque ones then replace d.
inline __m128i OverCovered4(__m128i d, __m128i s, __m128 c) {
  const __m128i c8 = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
  const __m128i all = _mm_set1_epi32(255);
  const bool covered = _mm_movemask_epi8(_mm_cmpeq_epi32(c8, all)) == 0xFFFF;
  const __m128i src = covered ? s : ScalePx4(s, c8);
  const __m128i alpha = _mm_srli_epi32(src, 24);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, all)) == 0xFFFF) return src;
  return _mm_add_epi32(src, ScalePx4(d, _mm_sub_epi32(all, alpha)));
}
#endif

// Source over of n pixels with coverage: the colours one per pixel (src) or one for all.
void OverRow(uint32_t* row, int n, const float* cov, const uint32_t* src, uint32_t solid) {
  int i = gAvx2 ? avx2::OverRow(row, n, cov, src, solid) : 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  const __m128i one = _mm_set1_epi32(static_cast<int>(solid));
  if (!src) {
    // One colour: fully covered pixels take it as it is (opaque) or over themselves with its
    // one factor, 255 - its alpha (OverCovered4's arithmetic, its factor worked out once).
    const __m128 k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const __m128i all = _mm_set1_epi32(255);
    const bool opaque = (solid >> 24) == 255;
    const __m128i rest = _mm_set1_epi16(static_cast<short>(255 - (solid >> 24))), z = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
      const __m128 c = _mm_loadu_ps(cov + i);
      if (_mm_movemask_ps(_mm_cmpgt_ps(c, zero)) == 0) continue;  // nothing covered
      auto* d = reinterpret_cast<__m128i*>(row + i);
      const __m128i c8 = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, k255), half));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(c8, all)) != 0xFFFF) {
        _mm_storeu_si128(d, OverCovered4(_mm_loadu_si128(d), one, c));
      } else if (opaque) {
        _mm_storeu_si128(d, one);
      } else {
        const __m128i px = _mm_loadu_si128(d);
        const __m128i under = _mm_packus_epi16(Mul255x8(_mm_unpacklo_epi8(px, z), rest),
                                               Mul255x8(_mm_unpackhi_epi8(px, z), rest));
        _mm_storeu_si128(d, _mm_add_epi32(one, under));
      }
    }
  }
  for (; src && i + 4 <= n; i += 4) {
    const __m128 c = _mm_loadu_ps(cov + i);
    if (_mm_movemask_ps(_mm_cmpgt_ps(c, zero)) == 0) continue;  // nothing covered
    auto* d = reinterpret_cast<__m128i*>(row + i);
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(d, OverCovered4(_mm_loadu_si128(d), s, c));
  }
#endif
  for (; i < n; ++i) {
    const float c = cov[i];
    if (c <= 0.0f) continue;
    row[i] = OverCovered(row[i], src ? src[i] : solid, c);
  }
}

// Ramp colours (at t × 255 + 0.5, t limited to 0..1) of the pixels first .. first + n - 1 of a
// row: linear positions u0 + i du, or radial ones |(x0 + i dx, y0 + i dy)|. A position that is no number
// takes the start (linear) or the end (radial) of the ramp. Two at a time in doubles, with the scalar
// operations.
void LinearColours(uint32_t* out, const uint32_t* lut, int first, int n, double u0, double du) {
  int i = 0;
#if defined(__SSE2__)
  const __m128d vu = _mm_set1_pd(u0), vdu = _mm_set1_pd(du), lo = _mm_setzero_pd(), hi = _mm_set1_pd(1.0),
                k = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5), two = _mm_set1_pd(2.0);
  __m128d fi = _mm_add_pd(_mm_set1_pd(first + i), _mm_setr_pd(0.0, 1.0));
  for (; i + 2 <= n; i += 2, fi = _mm_add_pd(fi, two)) {
    __m128d t = _mm_add_pd(vu, _mm_mul_pd(fi, vdu));
    t = _mm_min_pd(_mm_max_pd(t, lo), hi);
    const __m128i v = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(t, k), half));
    out[i] = lut[_mm_cvtsi128_si32(v)];
    out[i + 1] = lut[_mm_cvtsi128_si32(_mm_srli_si128(v, 4))];
  }
#endif
  for (; i < n; ++i) {
    double t = u0 + (first + i) * du;
    t = t > 0.0 ? t : 0.0;
    t = t < 1.0 ? t : 1.0;
    out[i] = lut[static_cast<int>(t * 255 + 0.5)];
  }
}

void RadialColours(uint32_t* out, const uint32_t* lut, int first, int n, double x0, double dx, double y0,
                   double dy) {
  int i = gAvx2 ? avx2::RadialColours(out, lut, first, n, x0, dx, y0, dy) : 0;
#if defined(__SSE2__)
  const __m128d vx = _mm_set1_pd(x0), vdx = _mm_set1_pd(dx), vy = _mm_set1_pd(y0), vdy = _mm_set1_pd(dy),
                one = _mm_set1_pd(1.0), k = _mm_set1_pd(255.0), half = _mm_set1_pd(0.5),
                two = _mm_set1_pd(2.0);
  __m128d fi = _mm_add_pd(_mm_set1_pd(first + i), _mm_setr_pd(0.0, 1.0));
  for (; i + 2 <= n; i += 2, fi = _mm_add_pd(fi, two)) {
    const __m128d px = _mm_add_pd(vx, _mm_mul_pd(fi, vdx)), py = _mm_add_pd(vy, _mm_mul_pd(fi, vdy));
    const __m128d t = _mm_min_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(px, px), _mm_mul_pd(py, py))), one);
    const __m128i v = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(t, k), half));
    out[i] = lut[_mm_cvtsi128_si32(v)];
    out[i + 1] = lut[_mm_cvtsi128_si32(_mm_srli_si128(v, 4))];
  }
#endif
  for (; i < n; ++i) {
    const double px = x0 + (first + i) * dx, py = y0 + (first + i) * dy;
    const double t = std::min(1.0, std::sqrt(px * px + py * py));
    out[i] = lut[static_cast<int>(t * 255 + 0.5)];
  }
}
}  // namespace

void TVecRenderer::BlendRow(int y, int x0, int n, const float* cov, const TPaint& p, const uint32_t* lut) {
  auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(FSurface.Pixels) +
                                          static_cast<size_t>(y) * FSurface.Stride) +
              x0;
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
  // A vertical linear gradient has one colour per row: that row is drawn as a solid one.
  uint32_t rowColour = solid;
  bool oneColour = p.Kind == TPaint::pkSolid;
  if (p.Kind == TPaint::pkLinear && ldu == 0) {
    const double t = std::clamp(lu, 0.0, 1.0);
    rowColour = lut[t >= 0 ? static_cast<int>(t * 255 + 0.5) : 0];  // a position that is no number: the start
    oneColour = true;
  }
  if (oneColour && !replace) {
    OverRow(row, n, cov, nullptr, rowColour);
    return;
  }
  // Gradients: the colours of a stretch of the row first, then the blend.
  constexpr int kChunk = 64;
  uint32_t colours[kChunk];
  for (int at = 0; at < n; at += kChunk) {
    const int m = std::min(kChunk, n - at);
    if (p.Kind == TPaint::pkLinear)
      LinearColours(colours, lut, at, m, lu, ldu);
    else if (p.Kind == TPaint::pkRadial)
      RadialColours(colours, lut, at, m, rx, rdx, ry, rdy);
    else
      std::fill_n(colours, m, solid);
    const float* c = cov + at;
    uint32_t* d = row + at;
    if (!replace) {
      OverRow(d, m, c, colours, 0);
      continue;
    }
    for (int i = 0; i < m; ++i) {
      if (c[i] <= 0.0f) continue;
      const uint32_t c8 = static_cast<uint32_t>(c[i] * 255.0f + 0.5f);
      d[i] = c8 >= 255 ? colours[i] : Lerp(d[i], colours[i], c8);
    }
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

namespace {
bool SameContours(const std::vector<std::vector<TPointF>>& a, const std::vector<std::vector<TPointF>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (size_t j = 0; j < a[i].size(); ++j)
      if (a[i][j].X != b[i][j].X || a[i][j].Y != b[i][j].Y) return false;
  }
  return true;
}

// row[j] = min(row[j], squared distance from (qx0 + j sx, qy0 + j sy) to the piece from
// (0, 0) to (ex, ey)); inv = 1 / |e|^2 (0 for a point). The vector lanes and the scalar
// tail do the same float operations in the same order, so every row comes out alike.
void NearestSquaredDistances(float* row, int n, float qx0, float qy0, float sx, float sy, float ex, float ey,
                             float inv) {
  int j = 0;
#if defined(__SSE2__)
  const __m128 vex = _mm_set1_ps(ex), vey = _mm_set1_ps(ey), vinv = _mm_set1_ps(inv);
  const __m128 vsx = _mm_set1_ps(sx), vsy = _mm_set1_ps(sy), vqx0 = _mm_set1_ps(qx0), vqy0 = _mm_set1_ps(qy0);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  __m128 vj = _mm_setr_ps(0, 1, 2, 3);
  const __m128 four = _mm_set1_ps(4);
  for (; j + 4 <= n; j += 4, vj = _mm_add_ps(vj, four)) {
    const __m128 qx = _mm_add_ps(vqx0, _mm_mul_ps(vj, vsx)), qy = _mm_add_ps(vqy0, _mm_mul_ps(vj, vsy));
    __m128 t = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(qx, vex), _mm_mul_ps(qy, vey)), vinv);
    t = _mm_min_ps(one, _mm_max_ps(zero, t));
    const __m128 rx = _mm_sub_ps(qx, _mm_mul_ps(t, vex)), ry = _mm_sub_ps(qy, _mm_mul_ps(t, vey));
    const __m128 d = _mm_add_ps(_mm_mul_ps(rx, rx), _mm_mul_ps(ry, ry));
    _mm_storeu_ps(row + j, _mm_min_ps(d, _mm_loadu_ps(row + j)));
  }
#endif
  for (; j < n; ++j) {
    const float fj = static_cast<float>(j);
    const float qx = qx0 + fj * sx, qy = qy0 + fj * sy;
    float t = (qx * ex + qy * ey) * inv;
    t = t > 0.0f ? t : 0.0f;
    t = 1.0f < t ? 1.0f : t;
    const float rx = qx - t * ex, ry = qy - t * ey;
    const float d = rx * rx + ry * ry;
    row[j] = d < row[j] ? d : row[j];
  }
}
// Band coverage per pixel from the fill coverage f and the squared distance d2 to the
// outline: the outline offset by o covers (o - signed distance) x k + 1/2, limited to
// 0..1, where the signed distance is negative inside (f >= 1/2); o = 0 is the fill itself.
// ring: outer minus inner (never below 0); otherwise everything inside the outer outline.
// The vector lanes and the scalar tail do the same float operations.
float Grown(float o, float sd, float k) {
  float v = (o - sd) * k + 0.5f;
  v = v > 0.0f ? v : 0.0f;
  return v < 1.0f ? v : 1.0f;
}

void BandCoverage(float* out, const float* fill, const float* d2, size_t n, float outer, float inner,
                  bool ring, float k) {
  const bool outerIsFill = std::fabs(outer) < 1e-9f, innerIsFill = std::fabs(inner) < 1e-9f;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f),
               sign = _mm_set1_ps(-0.0f), vk = _mm_set1_ps(k), vo = _mm_set1_ps(outer),
               vi = _mm_set1_ps(inner);
  auto grown = [&](__m128 o, __m128 sd) {
    const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(o, sd), vk), half);
    return _mm_min_ps(_mm_max_ps(v, zero), one);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128 f = _mm_loadu_ps(fill + i);
    const __m128 d = _mm_sqrt_ps(_mm_loadu_ps(d2 + i));
    const __m128 sd = _mm_xor_ps(d, _mm_and_ps(_mm_cmpge_ps(f, half), sign));
    const __m128 v = outerIsFill ? f : grown(vo, sd);
    __m128 m = v;
    if (ring) m = _mm_max_ps(_mm_sub_ps(v, innerIsFill ? f : grown(vi, sd)), zero);
    _mm_storeu_ps(out + i, m);
  }
#endif
  for (; i < n; ++i) {
    const float f = fill[i], d = std::sqrt(d2[i]);
    const float sd = f >= 0.5f ? -d : d;
    const float v = outerIsFill ? f : Grown(outer, sd, k);
    if (ring) {
      const float x = v - (innerIsFill ? f : Grown(inner, sd, k));
      out[i] = x > 0.0f ? x : 0.0f;
    } else {
      out[i] = v;
    }
  }
}
}  // namespace

// The edge band (a, b) is the ring between the outlines offset by a − b and by a
// (positive offsets grow the shape, in user units); b < 0 means everything inside the
// outline offset by a. The filled path's coverage gives the outline itself; the distance
// from each pixel centre to the outline, taken only where a band can reach, places the
// offset outlines: coverage (o − signed distance) × scale + 1/2, limited to 0..1, which
// is the exact covered area of a pixel beside a straight edge.
void TVecRenderer::EdgeBand(const TVecPath& path, const TPaint& p) {
  if (!FBandSet) {
    StrokePath(path, p, FStroke);
    return;
  }
  if (!FSurface.Pixels || FClip.Empty()) return;
  const double k = FTransform.MeanScale();
  if (!(k > 1e-9) || !std::isfinite(k)) return;
  const auto lines = path.Flatten(Tolerance());
  const auto fill = ToDevice(lines, FTransform);
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (const auto& c : fill)
    for (const TPointF& q : c) {
      if (!std::isfinite(q.X) || !std::isfinite(q.Y)) continue;
      minX = std::min(minX, q.X), maxX = std::max(maxX, q.X), minY = std::min(minY, q.Y),
      maxY = std::max(maxY, q.Y);
    }
  if (!(maxX >= minX)) return;
  const double outer = FBandA, inner = FBandB >= 0 ? FBandA - FBandB : 0.0;
  // How far from the outline a pixel centre can still be touched: the larger offset and
  // half a pixel; in device pixels at most that times the transform's largest stretch.
  const double reachUser = std::max(std::fabs(FBandA), FBandB >= 0 ? std::fabs(inner) : 0.0) + 0.5 / k + 1e-6;
  const double stretch = std::sqrt(FTransform.A * FTransform.A + FTransform.B * FTransform.B +
                                   FTransform.C * FTransform.C + FTransform.D * FTransform.D);
  const double reach = reachUser * stretch + 1;
  // The border and the body of one frame are bands of the same outline: what depends on
  // the outline alone (its coverage, the distances) is kept for the next band when that
  // one reaches no further.
  const bool reuse = FBandKeyed && FBandKeyRule == FRule && FBandKeyPixels == FSurface.Pixels &&
                     FBandKeyClip.X1 == FClip.X1 && FBandKeyClip.Y1 == FClip.Y1 &&
                     FBandKeyClip.X2 == FClip.X2 && FBandKeyClip.Y2 == FClip.Y2 && reach <= FBandKeyReach &&
                     SameContours(fill, FBandKey);
  TClipBox area = FBandKeyArea;
  if (!reuse) {
    area.X1 = static_cast<int>(std::clamp(std::floor(minX - reach), double(FClip.X1), double(FClip.X2)));
    area.Y1 = static_cast<int>(std::clamp(std::floor(minY - reach), double(FClip.Y1), double(FClip.Y2)));
    area.X2 = static_cast<int>(std::clamp(std::ceil(maxX + reach), double(FClip.X1), double(FClip.X2)));
    area.Y2 = static_cast<int>(std::clamp(std::ceil(maxY + reach), double(FClip.Y1), double(FClip.Y2)));
  }
  if (area.Empty()) return;
  const int w = area.X2 - area.X1, h = area.Y2 - area.Y1;
  const size_t n = static_cast<size_t>(w) * h;
  // Beyond every piece's reach: so far that every offset outline covers the pixel fully
  // (inside) or not at all (outside).
  constexpr float kFar = 1.0e8f;
  if (!reuse) {
    FBandKeyed = false;
    // The outline's own coverage.
    FBandFill.assign(n, 0.0f);
    FRaster.Reset(area);
    for (const auto& c : fill) FRaster.AddContour(c);
    FRaster.Sweep(FRule, [&](int y, int x0, int cnt, const float* cov) {
      std::copy(cov, cov + cnt, FBandFill.begin() + static_cast<ptrdiff_t>(y - area.Y1) * w + (x0 - area.X1));
    });

    // Squared user-space distance to the nearest piece of the outline (closed contours),
    // each piece visiting only the pixels within reach of it.
    FBandDist.assign(n, kFar);
    const TAffine toUser = FTransform.Inverted();
    for (size_t ci = 0; ci < lines.size(); ++ci) {
      const auto& pts = lines[ci].Points;
      const auto& dev = fill[ci];
      const size_t m = pts.size();
      if (m == 0) continue;
      for (size_t i = 0; i < m; ++i) {
        const TPointF a = pts[i], b = pts[(i + 1) % m];
        const TPointF da = dev[i], db = dev[(i + 1) % m];
        if (!std::isfinite(a.X + a.Y + b.X + b.Y + da.X + da.Y + db.X + db.Y)) continue;
        // Limited in floating point first: a far-away piece must not overflow the cast.
        auto within = [](double v, int lo, int hi) {
          return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
        };
        const int x1 = within(std::floor(std::min(da.X, db.X) - reach), area.X1, area.X2);
        const int x2 = within(std::ceil(std::max(da.X, db.X) + reach), area.X1, area.X2);
        const int y1 = within(std::floor(std::min(da.Y, db.Y) - reach), area.Y1, area.Y2);
        const int y2 = within(std::ceil(std::max(da.Y, db.Y) + reach), area.Y1, area.Y2);
        // In floats relative to the piece's start, so that the row loop runs as vectors. A
        // pixel beyond reach may keep a larger distance than its true one: at that distance
        // every offset covers it fully or not at all, as it does at the true one.
        const double exd = b.X - a.X, eyd = b.Y - a.Y, len2 = exd * exd + eyd * eyd;
        const float ex = static_cast<float>(exd), ey = static_cast<float>(eyd);
        const float inv = static_cast<float>(len2 > 0 ? 1.0 / len2 : 0.0);
        const float sx = static_cast<float>(toUser.A), sy = static_cast<float>(toUser.B);
        for (int y = y1; y < y2; ++y) {
          const TPointF q = toUser.Apply({x1 + 0.5, y + 0.5});
          const float qx0 = static_cast<float>(q.X - a.X), qy0 = static_cast<float>(q.Y - a.Y);
          float* row = FBandDist.data() + static_cast<size_t>(y - area.Y1) * w + (x1 - area.X1);
          NearestSquaredDistances(row, x2 - x1, qx0, qy0, sx, sy, ex, ey, inv);
        }
      }
    }
    FBandKey = fill;
    FBandKeyArea = area;
    FBandKeyClip = FClip;
    FBandKeyRule = FRule;
    FBandKeyPixels = FSurface.Pixels;
    FBandKeyReach = reach;
    FBandKeyed = true;
  }

  FBandMask.resize(n);
  BandCoverage(FBandMask.data(), FBandFill.data(), FBandDist.data(), n, static_cast<float>(outer),
               static_cast<float>(inner), FBandB >= 0, static_cast<float>(k));
  uint32_t lut[256];
  MakeLut(p, lut);
  for (int y = 0; y < h; ++y)
    BlendRow(area.Y1 + y, area.X1, w, FBandMask.data() + static_cast<size_t>(y) * w, p, lut);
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
