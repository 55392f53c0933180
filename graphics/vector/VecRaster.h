#pragma once
// Anti-aliased scanline rasteriser with exact area coverage.
//
// Glossary
//   edge      a straight piece of a closed contour in device pixels (y grows downwards)
//   coverage  for each pixel, the signed area of the polygon inside the pixel square,
//             accumulated per row; the fill rule folds it into 0..1 (non-zero: |a|
//             limited to 1; even-odd: a folded with period 2)
//   band      a group of rows swept together so that the work buffer stays small
//
// The rasteriser takes polygons only; curves, strokes and transforms are turned into
// polygons before they arrive (VecPath.h). Coordinates that are not finite are dropped,
// and every pixel written lies inside the clip box, whatever the input.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vb::vec {

struct TPointF {
  double X = 0, Y = 0;
};

enum class TFillRule { frNonZero, frEvenOdd };

// Pixel rectangle; right and bottom exclusive.
struct TClipBox {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  [[nodiscard]] constexpr bool Empty() const noexcept { return X2 <= X1 || Y2 <= Y1; }
};

class TRasterizer {
 public:
  void Reset(TClipBox clip);
  // Adds a closed contour (the last point joins the first).
  void AddContour(const TPointF* pts, size_t n);
  void AddContour(const std::vector<TPointF>& c) { AddContour(c.data(), c.size()); }
  [[nodiscard]] bool Empty() const noexcept { return FEdges.empty(); }
  // The pixel rectangle that can receive coverage (clip box ∩ bounds of the edges).
  [[nodiscard]] TClipBox Bounds() const noexcept;

  // Calls row(y, x0, n, cov) for every row of Bounds() with coverage 0..1 per pixel.
  template <class RowFn>
  void Sweep(TFillRule rule, RowFn&& row);

 private:
  struct TEdge {
    float X0, Y0, X1, Y1;  // y0 < y1
    float Dir;             // +1 downwards in the contour, -1 upwards
  };
  void AddLine(double x0, double y0, double x1, double y1);
  void AddClippedLine(double x0, double y0, double x1, double y1);
  // lo/hi: per row of the band, the first and last cell written.
  void Accumulate(const TEdge& e, int rowTop, int rowBot, int xorg, int w, float* acc, int* lo,
                  int* hi) const;
  // Folds n cells into coverage and empties them; returns the coverage that follows the last
  // cell.
  static float Fold(TFillRule rule, float* acc, float* cov, int n);

  TClipBox FClip{};
  std::vector<TEdge> FEdges;
  double FMinX = 0, FMinY = 0, FMaxX = 0, FMaxY = 0;
  std::vector<float> FAcc, FCov;
  std::vector<uint32_t> FOrder, FActive;
};

template <class RowFn>
void TRasterizer::Sweep(TFillRule rule, RowFn&& row) {
  const TClipBox b = Bounds();
  if (b.Empty()) return;
  const int w = b.X2 - b.X1;
  constexpr int kBand = 16;
  const size_t stride = static_cast<size_t>(w) + 2;
  FAcc.assign(stride * kBand, 0.0f);
  FCov.resize(static_cast<size_t>(w));

  // Edges sorted by their top so that each band only visits the edges that reach it.
  FOrder.resize(FEdges.size());
  for (size_t i = 0; i < FEdges.size(); ++i) FOrder[i] = static_cast<uint32_t>(i);
  std::sort(FOrder.begin(), FOrder.end(),
            [this](uint32_t a, uint32_t c) { return FEdges[a].Y0 < FEdges[c].Y0; });
  std::vector<uint32_t>& active = FActive;  // kept between sweeps, as the cell buffers are
  active.clear();
  size_t next = 0;
  int lo[kBand], hi[kBand];
  for (int top = b.Y1; top < b.Y2; top += kBand) {
    std::fill(lo, lo + kBand, w + 2);
    std::fill(hi, hi + kBand, -1);
    const int bot = std::min(top + kBand, b.Y2);
    while (next < FOrder.size() && FEdges[FOrder[next]].Y0 < static_cast<float>(bot))
      active.push_back(FOrder[next++]);
    size_t keep = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      const TEdge& e = FEdges[active[i]];
      if (e.Y1 <= static_cast<float>(top)) continue;
      Accumulate(e, top, bot, b.X1, w, FAcc.data(), lo, hi);
      active[keep++] = active[i];
    }
    active.resize(keep);
    for (int y = top; y < bot; ++y) {
      // Only the cells the edges touched carry coverage; beyond the last one it stays as
      // it was there (nothing, for a closed shape inside the clip box).
      const int r0 = lo[y - top], r1 = std::min(hi[y - top], w - 1);
      if (r0 > hi[y - top]) continue;
      float* line = FAcc.data() + static_cast<size_t>(y - top) * stride;
      const int first = std::min(r0, w);
      const float tail = Fold(rule, line + first, FCov.data() + first, r1 - first + 1);
      int end = r1 + 1;
      if (tail > 0.0f && end < w) {
        std::fill(FCov.data() + end, FCov.data() + w, tail);
        end = w;
      }
      // The fold emptied its cells; those beyond the last column may remain.
      std::fill(line + std::max(r0, r1 + 1), line + hi[y - top] + 1, 0.0f);
      if (end > first) row(y, b.X1 + first, end - first, static_cast<const float*>(FCov.data() + first));
    }
  }
}

}  // namespace vb::vec
