#pragma once
// The vector renderer: state machine behind the renderer's table of operations
// (AggRenderer.h). It draws into a 32-bit premultiplied surface view whose pixels are
// 0xAARRGGBB (blue, green, red, alpha in memory); it takes colours as 0xAABBGGRR.

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/vector/VecPath.h"
#include "graphics/vector/VecRaster.h"

namespace vb::vec {

struct SurfaceView {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;  // bytes per row; rows top-down
};

// One ramp entry: blue, green, red, alpha, each 0..255 scaled by 128.
struct RampEntry {
  int16_t b, g, r, a;
};
using Ramp = std::array<RampEntry, 256>;

// Blend modes of the renderer (operation 15). The system uses two.
enum BlendMode : int {
  kBlendNormal = 16,   // source over destination (the default)
  kBlendReplace = 28,  // the paint replaces the pixel in proportion to coverage
};

struct Paint {
  enum Kind { kSolid, kLinear, kRadial } kind = kSolid;
  uint32_t colour = 0xFF000000;  // 0xAABBGGRR
  Ramp ramp{};
  // Gradient geometry, taken in user space and kept in device space through the
  // inverse transform current when the gradient was set.
  Affine toUser;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;     // linear
  double cx = 0, cy = 0, r = 1, factor = 1;  // radial, factor stretches horizontally
};

class TVecRenderer {
 public:
  TVecRenderer();

  void Attach(uint32_t* pixels, int width, int height, int stride);
  [[nodiscard]] const SurfaceView& Surface() const noexcept { return surf_; }
  void SetBlendMode(int mode) { blend_ = mode; }
  void SetFillColour(uint32_t abgr);
  void SetLineColour(uint32_t abgr);
  void NoLine() { lineOn_ = false; }
  void SetLineWidth(double w) { stroke_.width = w; }
  void SetLineCap(int cap);
  void SetLineJoin(int join);
  void ResetTransform() { m_ = Affine{}; }
  // Both act in device space, after the current transform (so translate, scale,
  // translate back scales about a point).
  void Scale(double sx, double sy) { m_ = Affine::Scaling(sx, sy).After(m_); }
  void Translate(double dx, double dy) { m_ = Affine::Translation(dx, dy).After(m_); }
  [[nodiscard]] const Affine& Transform() const noexcept { return m_; }

  void Line(double x1, double y1, double x2, double y2);
  void Rectangle(double x1, double y1, double x2, double y2);
  void Ellipse(double cx, double cy, double rx, double ry);

  Path& CurrentPath() { return path_; }
  void NewPath() { path_.Clear(); }
  // 0 fill, 1 edge band, 5 both, 3 the path filled with the line paint (rings).
  void Render(int mode);
  void SetFillRule(FillRule r) { rule_ = r; }

  RampEntry* GradientRamp(int selector) { return Sel(selector).ramp.data(); }
  void LinearGradient(double x1, double y1, double x2, double y2, int selector);
  void RadialGradient(double cx, double cy, double r, double factor, int selector);

  void SetClipBox(int x1, int y1, int x2, int y2);
  [[nodiscard]] ClipBox Clip() const noexcept { return clip_; }
  [[nodiscard]] bool Contains(double x, double y) const;
  void SetResolutionFactor(double f);
  void SetEdgeBand(double a, double b);

 private:
  Paint& Sel(int selector) { return selector == 0 ? line_ : fill_; }
  [[nodiscard]] double Tolerance() const;
  void FillContours(const std::vector<std::vector<Point>>& contours, FillRule rule, const Paint& p);
  void FillPath(const Path& path, const Paint& p, FillRule rule);
  void StrokePath(const Path& path, const Paint& p, const StrokeStyle& st);
  void EdgeBand(const Path& path, const Paint& p);
  void BlendRow(int y, int x0, int n, const float* cov, const Paint& p, const uint32_t* lut);

  SurfaceView surf_;
  ClipBox clip_{};
  Affine m_;
  Paint fill_, line_;
  bool lineOn_ = true;
  StrokeStyle stroke_;
  FillRule rule_ = FillRule::NonZero;
  int blend_ = kBlendNormal;
  double resolution_ = 1;
  bool bandSet_ = false;
  double bandA_ = 0, bandB_ = 0;
  Path path_;
  Rasterizer ras_;
};

// 0xAABBGGRR (straight alpha) to premultiplied 0xAARRGGBB.
[[nodiscard]] uint32_t PremultiplyABGR(uint32_t abgr) noexcept;

}  // namespace vb::vec
