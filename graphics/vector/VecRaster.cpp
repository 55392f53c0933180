#include "graphics/vector/VecRaster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vb::vec {

namespace {
// Beyond this no pixel can be reached; it also keeps float rounding harmless.
constexpr double kFar = 1.0e7;
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < kFar; }

// Floor and ceiling of a position that is no number below 0 and within an int (a column
// within the band, a row within the clip box): there the truncation is the floor, two
// instructions where the general one takes a dozen. A zero's sign may differ, which no sum
// of coverage sees.
float FloorNonNegative(float v) { return static_cast<float>(static_cast<int>(v)); }
float CeilNonNegative(float v) {
  const float f = FloorNonNegative(v);
  return f < v ? f + 1.0f : f;
}
}  // namespace

void TRasterizer::Reset(TClipBox clip) {
  FClip = clip;
  FEdges.clear();
  FMinX = FMinY = 1e300;
  FMaxX = FMaxY = -1e300;
}

TClipBox TRasterizer::Bounds() const noexcept {
  if (FEdges.empty() || FClip.Empty()) return {};
  TClipBox b;
  b.X1 = std::max(FClip.X1, static_cast<int>(std::floor(FMinX)));
  b.Y1 = std::max(FClip.Y1, static_cast<int>(std::floor(FMinY)));
  b.X2 = std::min(FClip.X2, static_cast<int>(std::ceil(FMaxX)));
  b.Y2 = std::min(FClip.Y2, static_cast<int>(std::ceil(FMaxY)));
  if (b.Empty()) return {};
  return b;
}

void TRasterizer::AddContour(const TPointF* pts, size_t n) {
  if (n < 2 || FClip.Empty()) return;
  for (size_t i = 0; i < n; ++i) {
    if (!Finite(pts[i].X) || !Finite(pts[i].Y)) return;  // a broken contour is dropped whole
  }
  for (size_t i = 0; i < n; ++i) {
    const TPointF& a = pts[i];
    const TPointF& b = pts[(i + 1) % n];
    AddClippedLine(a.X, a.Y, b.X, b.Y);
  }
}

// Pieces left of the clip box keep their vertical extent at the left border (they still
// cover the pixels to their right); pieces right of it can be dropped.
void TRasterizer::AddClippedLine(double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  if ((y0 < FClip.Y1 && y1 < FClip.Y1) || (y0 >= FClip.Y2 && y1 >= FClip.Y2)) return;
  const double l = FClip.X1, r = FClip.X2;
  if (x0 >= r && x1 >= r) {
    FMaxX = std::max(FMaxX, r);  // coverage may run on to the right border
    return;
  }
  if (x0 <= l && x1 <= l) {
    AddLine(l, y0, l, y1);
    return;
  }
  // Split where the line crosses the borders; at most three pieces.
  double ts[4] = {0, 0, 0, 1};
  int n = 1;
  if ((x0 < l) != (x1 < l) && x0 != x1) ts[n++] = (l - x0) / (x1 - x0);
  if ((x0 < r) != (x1 < r) && x0 != x1) ts[n++] = (r - x0) / (x1 - x0);
  ts[n++] = 1;
  if (n > 2) std::sort(ts, ts + n);  // without a crossing the one piece is 0 .. 1 already
  for (int i = 0; i + 1 < n; ++i) {
    const double ta = ts[i], tb = ts[i + 1];
    if (tb <= ta) continue;
    const double xa = x0 + (x1 - x0) * ta, ya = y0 + (y1 - y0) * ta;
    const double xb = x0 + (x1 - x0) * tb, yb = y0 + (y1 - y0) * tb;
    const double xm = 0.5 * (xa + xb);
    if (xm >= r) {
      FMaxX = std::max(FMaxX, r);
      continue;
    }
    if (xm <= l)
      AddLine(l, ya, l, yb);
    else
      AddLine(std::clamp(xa, l, r), ya, std::clamp(xb, l, r), yb);
  }
}

void TRasterizer::AddLine(double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  TEdge e;
  if (y0 < y1) {
    e = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
         1.0f};
  } else {
    e = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x0), static_cast<float>(y0),
         -1.0f};
  }
  if (e.Y0 == e.Y1) return;
  FEdges.push_back(e);
  FMinX = std::min({FMinX, x0, x1});
  FMaxX = std::max({FMaxX, x0, x1});
  FMinY = std::min({FMinY, y0, y1});
  FMaxY = std::max({FMaxY, y0, y1});
}

// Adds the edge's signed area to the cells of the rows [rowTop, rowBot). Each row gets,
// per pixel, the change of coverage from the pixel before; the prefix sum of a row is then
// the exact area covered. Columns 0..w+1 of each row (w + 2 cells) may be written.
void TRasterizer::Accumulate(const TEdge& e, int rowTop, int rowBot, int xorg, int w, float* acc, int* lo,
                             int* hi) const {
  const float ys = std::max(e.Y0, static_cast<float>(rowTop));
  const float ye = std::min(e.Y1, static_cast<float>(rowBot));
  if (ys >= ye) return;
  const size_t stride = static_cast<size_t>(w) + 2;
  const float dxdy = (e.X1 - e.X0) / (e.Y1 - e.Y0);
  const float fw = static_cast<float>(w);
  float x = e.X0 - static_cast<float>(xorg) + (ys - e.Y0) * dxdy;
  const int yFirst = ys >= 0.0f ? static_cast<int>(FloorNonNegative(ys)) : static_cast<int>(std::floor(ys));
  for (int y = yFirst; static_cast<float>(y) < ye; ++y) {
    const float yt = std::max(static_cast<float>(y), ys);
    const float yb = std::min(static_cast<float>(y + 1), ye);
    const float dy = yb - yt;
    const float xnext = x + dxdy * dy;
    const float d = dy * e.Dir;
    float* row = acc + static_cast<size_t>(y - rowTop) * stride;
    int& rlo = lo[y - rowTop];
    int& rhi = hi[y - rowTop];
    float xa = std::clamp(std::min(x, xnext), 0.0f, fw);
    float xb = std::clamp(std::max(x, xnext), 0.0f, fw);
    const float xaf = FloorNonNegative(xa);
    const int xai = static_cast<int>(xaf);
    const float xbc = CeilNonNegative(xb);
    const int xbi = static_cast<int>(xbc);
    if (xbi <= xai + 1) {
      // Within one pixel column: the trapezoid's share of that pixel is its mean x.
      const float xmf = 0.5f * (xa + xb) - xaf;
      row[xai] += d - d * xmf;
      row[xai + 1] += d * xmf;
      rlo = std::min(rlo, xai);
      rhi = std::max(rhi, xai + 1);
    } else {
      const float s = 1.0f / (xb - xa);
      const float x0f = xa - xaf;
      const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
      const float x1f = xb - xbc + 1.0f;
      const float am = 0.5f * s * x1f * x1f;
      row[xai] += d * a0;
      if (xbi == xai + 2) {
        row[xai + 1] += d * (1.0f - a0 - am);
      } else {
        const float a1 = s * (1.5f - x0f);
        row[xai + 1] += d * (a1 - a0);
        for (int xi = xai + 2; xi < xbi - 1; ++xi) row[xi] += d * s;
        const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
        row[xbi - 1] += d * (1.0f - a2 - am);
      }
      row[xbi] += d * am;
      rlo = std::min(rlo, xai);
      rhi = std::max(rhi, xbi);
    }
    x = xnext;
  }
}

float TRasterizer::Fold(TFillRule rule, float* acc, float* cov, int n) {
  float s = 0;
  auto fold = [rule](float v) {
    float a = std::fabs(v);
    if (rule == TFillRule::frNonZero) return std::min(1.0f, a);
    a -= 2.0f * std::floor(a * 0.5f);
    return a > 1.0f ? 2.0f - a : a;
  };
  // Between the edges of a row the cells hold nothing: adding zero leaves the sum as it is
  // (a sign of zero aside, which the fold drops), so four empty cells repeat the coverage, and
  // eight empty ones (none of which is more than a zero's sign) are looked at as one.
  float last = 0;
  int i = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  auto cells = [&](int at) __attribute__((always_inline)) {
    for (int j = at; j < at + 4; ++j) {
      s += acc[j];
      cov[j] = rule == TFillRule::frNonZero ? std::min(1.0f, std::fabs(s)) : fold(s);
    }
    _mm_storeu_ps(acc + at, zero);
    last = cov[at + 3];
  };
  for (; i + 8 <= n; i += 8) {
    const __m128 a = _mm_loadu_ps(acc + i), b = _mm_loadu_ps(acc + i + 4);
    if (_mm_movemask_ps(_mm_cmpneq_ps(_mm_or_ps(a, b), zero)) == 0) {
      const __m128 v = _mm_set1_ps(last);
      _mm_storeu_ps(cov + i, v);
      _mm_storeu_ps(cov + i + 4, v);
      continue;
    }
    if (_mm_movemask_ps(_mm_cmpneq_ps(a, zero)) == 0)
      _mm_storeu_ps(cov + i, _mm_set1_ps(last));
    else
      cells(i);
    if (_mm_movemask_ps(_mm_cmpneq_ps(b, zero)) == 0)
      _mm_storeu_ps(cov + i + 4, _mm_set1_ps(last));
    else
      cells(i + 4);
  }
  for (; i + 4 <= n; i += 4) {
    if (_mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(acc + i), zero)) == 0) {
      _mm_storeu_ps(cov + i, _mm_set1_ps(last));
      continue;
    }
    cells(i);
  }
#endif
  if (rule == TFillRule::frNonZero) {
    for (; i < n; ++i) {
      s += acc[i];
      acc[i] = 0.0f;
      cov[i] = std::min(1.0f, std::fabs(s));
    }
  } else {
    for (; i < n; ++i) {
      s += acc[i];
      acc[i] = 0.0f;
      cov[i] = fold(s);
    }
  }
  // Rounding leaves a closed shape's sum a hair off zero: that is no coverage.
  const float t = fold(s);
  return t < 1e-4f ? 0.0f : t;
}

}  // namespace vb::vec
