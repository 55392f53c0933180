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
struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
  [[nodiscard]] TPointF Apply(TPointF p) const noexcept {
    return {A * p.X + C * p.Y + E, B * p.X + D * p.Y + F};
  }
  // This transform applied after m.
  [[nodiscard]] TAffine After(const TAffine& m) const noexcept {
    return {A * m.A + C * m.B, B * m.A + D * m.B,     A * m.C + C * m.D,
            B * m.C + D * m.D, A * m.E + C * m.F + E, B * m.E + D * m.F + F};
  }
  [[nodiscard]] TAffine Inverted() const noexcept;
  // Geometric mean scale, used to turn device tolerances into user ones.
  [[nodiscard]] double MeanScale() const noexcept;
  static TAffine Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static TAffine Scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

struct TPolyline {
  std::vector<TPointF> Points;
  bool Closed = false;
};

class TVecPath {
 public:
  enum TPathCmd : uint8_t { pcMove, pcLine, pcQuad, pcCubic, pcClose };

  void Clear() {
    FCmds.clear();
    FPoints.clear();
  }
  [[nodiscard]] bool Empty() const noexcept { return FCmds.empty(); }
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void HLineTo(double x) { LineTo(x, FLast.Y); }
  void VLineTo(double y) { LineTo(FLast.X, y); }
  void QuadTo(double cx, double cy, double x, double y);
  void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
  // SVG elliptical arc from the current point to (x, y); the x axis turned by angle (radians).
  void ArcTo(double rx, double ry, double angle, bool largeArc, bool sweep, double x, double y);
  // A closed ellipse as a new figure; ccw = counter-clockwise on screen (y down).
  void AddEllipse(double cx, double cy, double rx, double ry, bool ccw);
  void AddRect(double x1, double y1, double x2, double y2);
  void Close();
  [[nodiscard]] TPointF Current() const noexcept { return FLast; }

  // Polylines in user space; tol is the largest distance from the curve, in user units.
  [[nodiscard]] std::vector<TPolyline> Flatten(double tol) const;

 private:
  void EnsureFigure();
  std::vector<TPathCmd> FCmds;
  std::vector<TPointF> FPoints;
  TPointF FLast{}, FStart{};
  bool FOpen = false;  // a figure has been started
};

enum class TLineCap { lcButt = 0, lcSquare = 1, lcRound = 2 };
enum class TLineJoin { ljMiter = 0, ljBevel = 1, ljRound = 2 };

struct TStrokeStyle {
  double Width = 1;
  TLineCap Cap = TLineCap::lcButt;
  TLineJoin Join = TLineJoin::ljMiter;
  double MiterLimit = 4;
};

// Outline contours of the stroke; filled with the non-zero rule they give the stroke.
// Every contour winds the same way, so strokes of several figures add up instead of
// cancelling where they overlap.
[[nodiscard]] std::vector<std::vector<TPointF>> Stroke(const std::vector<TPolyline>& lines,
                                                       const TStrokeStyle& s, double tol);

}  // namespace vb::vec
