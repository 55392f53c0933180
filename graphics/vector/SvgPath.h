#pragma once
// SVG path data (M, L, H, V, C, Q, A, Z, absolute and relative, with the implicit
// repetitions of the path grammar) replayed into a renderer path.

#include <string>
#include <string_view>

#include "graphics/vector/VecPath.h"

namespace vb::vec {

class TAggRenderer;

// Receives the figures with absolute coordinates; arc angles in radians.
class TSvgSink {
 public:
  virtual ~TSvgSink() = default;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void QuadTo(double cx, double cy, double x, double y) = 0;
  virtual void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
  virtual void ArcTo(double rx, double ry, double angle, bool large, bool sweep, double x, double y) = 0;
  virtual void Close() = 0;
};

// Replays data into sink. Returns an empty string on success, otherwise a message naming
// the offset of the first bad token; the sink then has received what came before.
[[nodiscard]] std::string ParseSvgPath(std::string_view data, TSvgSink& sink);
// The same into a path, or into the renderer's current path.
[[nodiscard]] std::string ParseSvgPath(std::string_view data, TVecPath& path);
[[nodiscard]] std::string ParseSvgPath(std::string_view data, TAggRenderer& renderer);

}  // namespace vb::vec
