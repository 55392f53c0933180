#pragma once
// The vector renderer as the rest of the system sees it: an object whose first field
// points to a table of operations called by slot number, created by "AggCreateInstance"
// (exported by the optimised-primitives library, and linked in as a fall-back).
//
// Every operation takes the object first. Coordinates are 64-bit floats in pixels,
// colours 0xAABBGGRR, flags and modes 32-bit integers. Slots not listed below are
// harmless no-ops, so a caller can never jump through an empty entry.
//
//   0 destroy                              61 line x1,y1,x2,y2 (drawn at once)
//   1 attach pixels,width,height,stride    63 rectangle x1,y1,x2,y2 (drawn at once)
//  15 blend mode (16 normal, 28 replace)   67 ellipse cx,cy,rx,ry (drawn at once)
//  26 fill colour   29 line colour         82 new path   83 move to   85 line to
//  31 no outline for immediate shapes      87 horizontal line to x
//  42 line width                           91 arc rx,ry,angle(radians),large,sweep,x,y
//  44 line cap 0 butt 1 square 2 round     93 quadratic cx,cy,x,y
//  46 line join 0 miter 1 bevel 2 round    97 cubic c1x,c1y,c2x,c2y,x,y
//  52 reset transform  56 scale sx,sy      101 ellipse cx,cy,rx,ry,direction (1 ccw)
//  58 translate dx,dy                      102 close figure
// 103 render mode: 0 fill, 1 edge band, 5 both, 3 path filled with the line paint
// 104 fill rule: 0 non-zero, 1 even-odd (this renderer's own addition)
// 120 selector -> that paint's 256-entry ramp (TRampEntry[256]); 0 line, 1 fill paint
// 121 linear gradient x1,y1,x2,y2,selector      122 radial gradient cx,cy,r,selector
// 123 stretched radial cx,cy,r,0,factor,selector (stretched horizontally by factor)
// 124 clip box x1,y1,x2,y2 integers, right and bottom exclusive
// 126 x,y,0 -> non-zero if (x, y) is inside the path
// 127 resolution factor (curve tolerance 1/40 px times the factor)
// 129 edge band a,b: ring between the outlines offset by a - b and a; b < 0: all inside a

#include <cstdint>

#include "graphics/vector/VecRenderer.h"

namespace vb::vec {

constexpr int kAggSlots = 130;

struct TAggInstance {
  void* const* vtbl;
};

// The renderer object behind the table (the built-in implementation).
[[nodiscard]] TAggInstance* AggCreateBuiltin();

// The creation entry: "AggCreateInstance" as looked up in the optimised-primitives
// library at start-up (SetAggCreateEntry), or the built-in one when the library or its
// export is missing.
using TAggCreateInstance = void* (*)();
void SetAggCreateEntry(TAggCreateInstance fn) noexcept;
[[nodiscard]] TAggInstance* AggCreateInstance();

// Typed calls through the table, for the surface and the tools.
class TAggRenderer {
 public:
  explicit TAggRenderer(TAggInstance* inst) : FInstance(inst) {}
  ~TAggRenderer() { Release(); }
  TAggRenderer(const TAggRenderer&) = delete;
  TAggRenderer& operator=(const TAggRenderer&) = delete;
  [[nodiscard]] bool Valid() const noexcept { return FInstance != nullptr; }
  void Release() {
    if (FInstance) Call<void>(0);
    FInstance = nullptr;
  }

  void Attach(void* px, int w, int h, int stride) { Call<void>(1, px, w, h, stride); }
  void BlendMode(int m) { Call<void>(15, m); }
  void FillColour(uint32_t c) { Call<void>(26, c); }
  void LineColour(uint32_t c) { Call<void>(29, c); }
  void NoLine() { Call<void>(31); }
  void LineWidth(double w) { Call<void>(42, w); }
  void LineCap(int c) { Call<void>(44, c); }
  void LineJoin(int j) { Call<void>(46, j); }
  void ResetTransform() { Call<void>(52); }
  void Scale(double sx, double sy) { Call<void>(56, sx, sy); }
  void Translate(double dx, double dy) { Call<void>(58, dx, dy); }
  void Line(double x1, double y1, double x2, double y2) { Call<void>(61, x1, y1, x2, y2); }
  void Rectangle(double x1, double y1, double x2, double y2) { Call<void>(63, x1, y1, x2, y2); }
  void Ellipse(double cx, double cy, double rx, double ry) { Call<void>(67, cx, cy, rx, ry); }
  void NewPath() { Call<void>(82); }
  void MoveTo(double x, double y) { Call<void>(83, x, y); }
  void LineTo(double x, double y) { Call<void>(85, x, y); }
  void HLineTo(double x) { Call<void>(87, x); }
  void ArcTo(double rx, double ry, double angle, int large, int sweep, double x, double y) {
    Call<void>(91, rx, ry, angle, large, sweep, x, y);
  }
  void QuadTo(double cx, double cy, double x, double y) { Call<void>(93, cx, cy, x, y); }
  void CubicTo(double a, double b, double c, double d, double x, double y) {
    Call<void>(97, a, b, c, d, x, y);
  }
  void AddEllipse(double cx, double cy, double rx, double ry, int dir) {
    Call<void>(101, cx, cy, rx, ry, dir);
  }
  void ClosePath() { Call<void>(102); }
  void Render(int mode) { Call<void>(103, mode); }
  void FillRule(int rule) { Call<void>(104, rule); }
  TRampEntry* Ramp(int sel) { return Call<TRampEntry*>(120, sel); }
  void LinearGradient(double x1, double y1, double x2, double y2, int sel) {
    Call<void>(121, x1, y1, x2, y2, sel);
  }
  void RadialGradient(double cx, double cy, double r, int sel) { Call<void>(122, cx, cy, r, sel); }
  void RadialGradientStretched(double cx, double cy, double r, double factor, int sel) {
    Call<void>(123, cx, cy, r, 0.0, factor, sel);
  }
  void ClipBox(int x1, int y1, int x2, int y2) { Call<void>(124, x1, y1, x2, y2); }
  [[nodiscard]] bool Contains(double x, double y) { return Call<int>(126, x, y, 0) != 0; }
  void ResolutionFactor(double f) { Call<void>(127, f); }
  void EdgeBand(double a, double b) { Call<void>(129, a, b); }

 private:
  template <class R, class... A>
  R Call(int slot, A... a) {
    using Fn = R (*)(TAggInstance*, A...);
    return reinterpret_cast<Fn>(FInstance->vtbl[slot])(FInstance, a...);
  }
  TAggInstance* FInstance;
};

// The surface's set-up of a new renderer: a resolution factor of 288 / dpi above 144
// dots per inch, the pixels, the clip box and a translation to the origin.
void SetUpRenderer(TAggRenderer& r, const TSurfaceView& s, TClipBox clip, double originX, double originY,
                   int dpi);

}  // namespace vb::vec
