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

struct Point {
  double x = 0, y = 0;
};

enum class FillRule { NonZero, EvenOdd };

// Pixel rectangle; right and bottom exclusive.
struct ClipBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  [[nodiscard]] constexpr bool Empty() const noexcept { return x2 <= x1 || y2 <= y1; }
};

class Rasterizer {
 public:
  void Reset(ClipBox clip);
  // Adds a closed contour (the last point joins the first).
  void AddContour(const Point* pts, size_t n);
  void AddContour(const std::vector<Point>& c) { AddContour(c.data(), c.size()); }
  [[nodiscard]] bool Empty() const noexcept { return edges_.empty(); }
  // The pixel rectangle that can receive coverage (clip box ∩ bounds of the edges).
  [[nodiscard]] ClipBox Bounds() const noexcept;

  // Calls row(y, x0, n, cov) for every row of Bounds() with coverage 0..1 per pixel.
  template <class RowFn>
  void Sweep(FillRule rule, RowFn&& row);

 private:
  struct Edge {
    float x0, y0, x1, y1;  // y0 < y1
    float dir;             // +1 downwards in the contour, -1 upwards
  };
  void AddLine(double x0, double y0, double x1, double y1);
  void AddClippedLine(double x0, double y0, double x1, double y1);
  // lo/hi: per row of the band, the first and last cell written.
  void Accumulate(const Edge& e, int rowTop, int rowBot, int xorg, int w, float* acc, int* lo, int* hi) const;
  // Folds n cells into coverage; returns the coverage that follows the last cell.
  static float Fold(FillRule rule, const float* acc, float* cov, int n);

  ClipBox clip_{};
  std::vector<Edge> edges_;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  std::vector<float> acc_, cov_;
  std::vector<uint32_t> order_;
};

template <class RowFn>
void Rasterizer::Sweep(FillRule rule, RowFn&& row) {
  const ClipBox b = Bounds();
  if (b.Empty()) return;
  const int w = b.x2 - b.x1;
  constexpr int kBand = 16;
  const size_t stride = static_cast<size_t>(w) + 2;
  acc_.assign(stride * kBand, 0.0f);
  cov_.resize(static_cast<size_t>(w));

  // Edges sorted by their top so that each band only visits the edges that reach it.
  order_.resize(edges_.size());
  for (size_t i = 0; i < edges_.size(); ++i) order_[i] = static_cast<uint32_t>(i);
  std::sort(order_.begin(), order_.end(),
            [this](uint32_t a, uint32_t c) { return edges_[a].y0 < edges_[c].y0; });
  std::vector<uint32_t> active;
  size_t next = 0;
  int lo[kBand], hi[kBand];
  for (int top = b.y1; top < b.y2; top += kBand) {
    std::fill(lo, lo + kBand, w + 2);
    std::fill(hi, hi + kBand, -1);
    const int bot = std::min(top + kBand, b.y2);
    while (next < order_.size() && edges_[order_[next]].y0 < static_cast<float>(bot))
      active.push_back(order_[next++]);
    size_t keep = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      const Edge& e = edges_[active[i]];
      if (e.y1 <= static_cast<float>(top)) continue;
      Accumulate(e, top, bot, b.x1, w, acc_.data(), lo, hi);
      active[keep++] = active[i];
    }
    active.resize(keep);
    for (int y = top; y < bot; ++y) {
      // Only the cells the edges touched carry coverage; beyond the last one it stays as
      // it was there (nothing, for a closed shape inside the clip box).
      const int r0 = lo[y - top], r1 = std::min(hi[y - top], w - 1);
      if (r0 > hi[y - top]) continue;
      float* line = acc_.data() + static_cast<size_t>(y - top) * stride;
      const int first = std::min(r0, w);
      const float tail = Fold(rule, line + first, cov_.data() + first, r1 - first + 1);
      int end = r1 + 1;
      if (tail > 0.0f && end < w) {
        std::fill(cov_.data() + end, cov_.data() + w, tail);
        end = w;
      }
      std::fill(line + r0, line + hi[y - top] + 1, 0.0f);
      if (end > first) row(y, b.x1 + first, end - first, static_cast<const float*>(cov_.data() + first));
    }
  }
}

}  // namespace vb::vec
