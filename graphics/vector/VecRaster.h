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
  void Accumulate(const Edge& e, int rowTop, int rowBot, int xorg, int w, float* acc) const;
  static void Fold(FillRule rule, const float* acc, float* cov, int w);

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
  for (int top = b.y1; top < b.y2; top += kBand) {
    const int bot = std::min(top + kBand, b.y2);
    while (next < order_.size() && edges_[order_[next]].y0 < static_cast<float>(bot))
      active.push_back(order_[next++]);
    size_t keep = 0;
    for (size_t i = 0; i < active.size(); ++i) {
      const Edge& e = edges_[active[i]];
      if (e.y1 <= static_cast<float>(top)) continue;
      Accumulate(e, top, bot, b.x1, w, acc_.data());
      active[keep++] = active[i];
    }
    active.resize(keep);
    for (int y = top; y < bot; ++y) {
      float* line = acc_.data() + static_cast<size_t>(y - top) * stride;
      Fold(rule, line, cov_.data(), w);
      std::fill(line, line + stride, 0.0f);
      row(y, b.x1, w, static_cast<const float*>(cov_.data()));
    }
  }
}

}  // namespace vb::vec
