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

struct TSurfaceView {
  uint32_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Stride = 0;  // bytes per row; rows top-down
};

// One ramp entry: blue, green, red, alpha, each 0..255 scaled by 128.
struct TRampEntry {
  int16_t B, G, R, A;
};
using TRamp = std::array<TRampEntry, 256>;

// Blend modes of the renderer (operation 15). The system uses two.
enum TBlendMode : int {
  bmNormal = 16,   // source over destination (the default)
  bmReplace = 28,  // the paint replaces the pixel in proportion to coverage
};

struct TPaint {
  enum TPaintKind { pkSolid, pkLinear, pkRadial } Kind = pkSolid;
  uint32_t Colour = 0xFF000000;  // 0xAABBGGRR
  TRamp Ramp{};
  // Gradient geometry, taken in user space and kept in device space through the
  // inverse transform current when the gradient was set.
  TAffine ToUser;
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;     // linear
  double CX = 0, CY = 0, R = 1, Factor = 1;  // radial, factor stretches horizontally
};

class TVecRenderer {
 public:
  TVecRenderer();

  void Attach(uint32_t* pixels, int width, int height, int stride);
  [[nodiscard]] const TSurfaceView& Surface() const noexcept { return FSurface; }
  void SetBlendMode(int mode) { FBlend = mode; }
  void SetFillColour(uint32_t abgr);
  void SetLineColour(uint32_t abgr);
  void NoLine() { FLineOn = false; }
  void SetLineWidth(double w) { FStroke.Width = w; }
  void SetLineCap(int cap);
  void SetLineJoin(int join);
  void ResetTransform() { FTransform = TAffine{}; }
  // Both act in device space, after the current transform (so translate, scale,
  // translate back scales about a point).
  void Scale(double sx, double sy) { FTransform = TAffine::Scaling(sx, sy).After(FTransform); }
  void Translate(double dx, double dy) { FTransform = TAffine::Translation(dx, dy).After(FTransform); }

  void Line(double x1, double y1, double x2, double y2);
  void Rectangle(double x1, double y1, double x2, double y2);
  void Ellipse(double cx, double cy, double rx, double ry);

  TVecPath& CurrentPath() { return FPath; }
  void NewPath() { FPath.Clear(); }
  // 0 fill, 1 edge band, 5 both, 3 the path filled with the line paint (rings).
  void Render(int mode);
  void SetFillRule(TFillRule r) { FRule = r; }

  TRampEntry* GradientRamp(int selector) { return Sel(selector).Ramp.data(); }
  void LinearGradient(double x1, double y1, double x2, double y2, int selector);
  void RadialGradient(double cx, double cy, double r, double factor, int selector);

  void SetClipBox(int x1, int y1, int x2, int y2);
  [[nodiscard]] TClipBox Clip() const noexcept { return FClip; }
  [[nodiscard]] bool Contains(double x, double y) const;
  void SetResolutionFactor(double f);
  void SetEdgeBand(double a, double b);

 private:
  TPaint& Sel(int selector) { return selector == 0 ? FLine : FFill; }
  [[nodiscard]] double Tolerance() const;
  void FillContours(const std::vector<std::vector<TPointF>>& contours, TFillRule rule, const TPaint& p);
  void FillPath(const TVecPath& path, const TPaint& p, TFillRule rule);
  void StrokePath(const TVecPath& path, const TPaint& p, const TStrokeStyle& st);
  void EdgeBand(const TVecPath& path, const TPaint& p);
  void BlendRow(int y, int x0, int n, const float* cov, const TPaint& p, const uint32_t* lut);

  TSurfaceView FSurface;
  TClipBox FClip{};
  TAffine FTransform;
  TPaint FFill, FLine;
  bool FLineOn = true;
  TStrokeStyle FStroke;
  TFillRule FRule = TFillRule::frNonZero;
  int FBlend = bmNormal;
  double FResolution = 1;
  bool FBandSet = false;
  double FBandA = 0, FBandB = 0;
  TVecPath FPath;
  TRasterizer FRaster;
  // Edge-band work: the outline's coverage and distances, kept for a next band of the same
  // outline (the key), and the band's own coverage.
  std::vector<float> FBandFill, FBandDist, FBandMask;
  std::vector<std::vector<TPointF>> FBandKey;
  TClipBox FBandKeyArea{}, FBandKeyClip{};
  TFillRule FBandKeyRule = TFillRule::frNonZero;
  const uint32_t* FBandKeyPixels = nullptr;
  double FBandKeyReach = 0;
  bool FBandKeyed = false;
};

// A renderer colour (0xAABBGGRR: the surface colour with red and blue swapped, already
// premultiplied) in surface form 0xAARRGGBB. It is not premultiplied again. A colour
// channel above alpha is no premultiplied colour: it is limited to alpha, so that
// source-over can never carry into the neighbouring channel.
[[nodiscard]] uint32_t SurfaceColourOf(uint32_t abgr) noexcept;

// The row kernels' AVX2 variants run where the processor has AVX2 (they give the same
// bytes). UseAvx2(false) keeps the SSE2 code, for tests that compare both; answers whether
// the AVX2 code is now in use.
bool UseAvx2(bool allow);

}  // namespace vb::vec
