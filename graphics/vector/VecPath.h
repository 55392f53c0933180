#pragma once
// Paths in user coordinates, their flattening into polylines, and strokes.
//
// A path keeps its commands untransformed; the renderer flattens it with a tolerance
// that already accounts for the transform's scale, strokes it in user space (so that a
// scaled transform scales the line width too) and only then maps the points to pixels.

#include <cstdint>
#include <vector>

#include "graphics/vector/VecRaster.h"

namespace vb::vec {

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  [[nodiscard]] Point Apply(Point p) const noexcept { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // This transform applied after m.
  [[nodiscard]] Affine After(const Affine& m) const noexcept {
    return {a * m.a + c * m.b, b * m.a + d * m.b,     a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
  }
  [[nodiscard]] Affine Inverted() const noexcept;
  // Geometric mean scale, used to turn device tolerances into user ones.
  [[nodiscard]] double MeanScale() const noexcept;
  static Affine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine Scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

struct Polyline {
  std::vector<Point> pts;
  bool closed = false;
};

class Path {
 public:
  enum Cmd : uint8_t { kMove, kLine, kQuad, kCubic, kClose };

  void Clear() {
    cmds_.clear();
    pts_.clear();
  }
  [[nodiscard]] bool Empty() const noexcept { return cmds_.empty(); }
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void HLineTo(double x) { LineTo(x, last_.y); }
  void VLineTo(double y) { LineTo(last_.x, y); }
  void QuadTo(double cx, double cy, double x, double y);
  void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // SVG elliptical arc from the current point to (x, y); the x axis turned by angle (radians).
  void ArcTo(double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y);
  // A closed ellipse as a new figure; ccw = counter-clockwise on screen (y down).
  void AddEllipse(double cx, double cy, double rx, double ry, bool ccw);
  void AddRect(double x1, double y1, double x2, double y2);
  void Close();
  [[nodiscard]] Point Current() const noexcept { return last_; }

  // Polylines in user space; tol is the largest distance from the curve, in user units.
  [[nodiscard]] std::vector<Polyline> Flatten(double tol) const;

 private:
  void EnsureFigure();
  std::vector<Cmd> cmds_;
  std::vector<Point> pts_;
  Point last_{}, start_{};
  bool open_ = false;  // a figure has been started
};

enum class LineCap { Butt = 0, Square = 1, Round = 2 };
enum class LineJoin { Miter = 0, Bevel = 1, Round = 2 };

struct StrokeStyle {
  double width = 1;
  LineCap cap = LineCap::Butt;
  LineJoin join = LineJoin::Miter;
  double miterLimit = 4;
};

// Outline contours of the stroke; filled with the non-zero rule they give the stroke.
// Every contour winds the same way, so strokes of several figures add up instead of
// cancelling where they overlap.
[[nodiscard]] std::vector<std::vector<Point>> Stroke(const std::vector<Polyline>& lines, const StrokeStyle& s,
                                                     double tol);

}  // namespace vb::vec
