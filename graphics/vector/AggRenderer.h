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

#include <cstddef>
#include <cstdint>

#include "graphics/vector/VecRenderer.h"

namespace vb::vec {

constexpr int kAggSlots = 130;

struct TAggInstance;
// An entry the renderer does not define: it takes the object only and does nothing.
using TAggUnused = void (*)(TAggInstance* self);

// The table in slot order. Gaps are filled with TAggUnused entries so that every slot
// number lands where a caller built against the numbers expects it.
struct TAggOperations {
  void (*Destroy)(TAggInstance* self);                                                              // 0
  void (*Attach)(TAggInstance* self, void* pixels, int32_t width, int32_t height, int32_t stride);  // 1
  TAggUnused Unused2[13];
  void (*BlendMode)(TAggInstance* self, int32_t mode);  // 15
  TAggUnused Unused16[10];
  void (*FillColour)(TAggInstance* self, uint32_t abgr);  // 26
  TAggUnused Unused27[2];
  void (*LineColour)(TAggInstance* self, uint32_t abgr);  // 29
  TAggUnused Unused30[1];
  void (*NoLine)(TAggInstance* self);  // 31
  TAggUnused Unused32[10];
  void (*LineWidth)(TAggInstance* self, double width);  // 42
  TAggUnused Unused43[1];
  void (*LineCap)(TAggInstance* self, int32_t cap);  // 44
  TAggUnused Unused45[1];
  void (*LineJoin)(TAggInstance* self, int32_t join);  // 46
  TAggUnused Unused47[5];
  void (*ResetTransform)(TAggInstance* self);  // 52
  TAggUnused Unused53[3];
  void (*Scale)(TAggInstance* self, double sx, double sy);  // 56
  TAggUnused Unused57[1];
  void (*Translate)(TAggInstance* self, double dx, double dy);  // 58
  TAggUnused Unused59[2];
  void (*Line)(TAggInstance* self, double x1, double y1, double x2, double y2);  // 61
  TAggUnused Unused62[1];
  void (*Rectangle)(TAggInstance* self, double x1, double y1, double x2, double y2);  // 63
  TAggUnused Unused64[3];
  void (*Ellipse)(TAggInstance* self, double cx, double cy, double rx, double ry);  // 67
  TAggUnused Unused68[14];
  void (*NewPath)(TAggInstance* self);                     // 82
  void (*MoveTo)(TAggInstance* self, double x, double y);  // 83
  TAggUnused Unused84[1];
  void (*LineTo)(TAggInstance* self, double x, double y);  // 85
  TAggUnused Unused86[1];
  void (*HLineTo)(TAggInstance* self, double x);  // 87
  TAggUnused Unused88[3];
  void (*ArcTo)(TAggInstance* self, double rx, double ry, double angle, int32_t large, int32_t sweep,
                double x,
                double y);  // 91
  TAggUnused Unused92[1];
  void (*QuadTo)(TAggInstance* self, double cx, double cy, double x, double y);  // 93
  TAggUnused Unused94[3];
  void (*CubicTo)(TAggInstance* self, double c1x, double c1y, double c2x, double c2y, double x,
                  double y);  // 97
  TAggUnused Unused98[3];
  void (*AddEllipse)(TAggInstance* self, double cx, double cy, double rx, double ry,
                     int32_t direction);               // 101
  void (*ClosePath)(TAggInstance* self);               // 102
  void (*Render)(TAggInstance* self, int32_t mode);    // 103
  void (*FillRule)(TAggInstance* self, int32_t rule);  // 104
  TAggUnused Unused105[15];
  TRampEntry* (*Ramp)(TAggInstance* self, int32_t selector);  // 120
  void (*LinearGradient)(TAggInstance* self, double x1, double y1, double x2, double y2,
                         int32_t selector);                                                      // 121
  void (*RadialGradient)(TAggInstance* self, double cx, double cy, double r, int32_t selector);  // 122
  void (*RadialGradientStretched)(TAggInstance* self, double cx, double cy, double r, double unused,
                                  double factor,
                                  int32_t selector);                                    // 123
  void (*ClipBox)(TAggInstance* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // 124
  TAggUnused Unused125[1];
  int32_t (*Contains)(TAggInstance* self, double x, double y, int32_t unused);  // 126
  void (*ResolutionFactor)(TAggInstance* self, double factor);                  // 127
  TAggUnused Unused128[1];
  void (*EdgeBand)(TAggInstance* self, double a, double b);  // 129
};
static_assert(sizeof(TAggOperations) == kAggSlots * sizeof(void*));
#define VB_AGG_SLOT(field, slot) static_assert(offsetof(TAggOperations, field) == (slot) * sizeof(void*))
VB_AGG_SLOT(Attach, 1);
VB_AGG_SLOT(BlendMode, 15);
VB_AGG_SLOT(FillColour, 26);
VB_AGG_SLOT(LineColour, 29);
VB_AGG_SLOT(NoLine, 31);
VB_AGG_SLOT(LineWidth, 42);
VB_AGG_SLOT(LineCap, 44);
VB_AGG_SLOT(LineJoin, 46);
VB_AGG_SLOT(ResetTransform, 52);
VB_AGG_SLOT(Scale, 56);
VB_AGG_SLOT(Translate, 58);
VB_AGG_SLOT(Line, 61);
VB_AGG_SLOT(Rectangle, 63);
VB_AGG_SLOT(Ellipse, 67);
VB_AGG_SLOT(NewPath, 82);
VB_AGG_SLOT(MoveTo, 83);
VB_AGG_SLOT(LineTo, 85);
VB_AGG_SLOT(HLineTo, 87);
VB_AGG_SLOT(ArcTo, 91);
VB_AGG_SLOT(QuadTo, 93);
VB_AGG_SLOT(CubicTo, 97);
VB_AGG_SLOT(AddEllipse, 101);
VB_AGG_SLOT(ClosePath, 102);
VB_AGG_SLOT(Render, 103);
VB_AGG_SLOT(FillRule, 104);
VB_AGG_SLOT(Ramp, 120);
VB_AGG_SLOT(LinearGradient, 121);
VB_AGG_SLOT(RadialGradient, 122);
VB_AGG_SLOT(RadialGradientStretched, 123);
VB_AGG_SLOT(ClipBox, 124);
VB_AGG_SLOT(Contains, 126);
VB_AGG_SLOT(ResolutionFactor, 127);
VB_AGG_SLOT(EdgeBand, 129);
#undef VB_AGG_SLOT

struct TAggInstance {
  const TAggOperations* Operations;
};

// The renderer object behind the table (the built-in implementation).
[[nodiscard]] TAggInstance* AggCreateBuiltin();

// The creation entry: "AggCreateInstance" as looked up in the optimised-primitives
// library at start-up (SetAggCreateEntry), or the built-in one when the library or its
// export is missing.
using TAggCreateInstance = void* (*)();
void SetAggCreateEntry(TAggCreateInstance fn) noexcept;
[[nodiscard]] TAggInstance* AggCreateInstance();

// Typed calls through the table, for the surface and the tools. Owns the object.
class TAggRenderer {
 public:
  explicit TAggRenderer(TAggInstance* inst) : FInstance(inst) {}
  ~TAggRenderer() { Release(); }
  TAggRenderer(const TAggRenderer&) = delete;
  TAggRenderer& operator=(const TAggRenderer&) = delete;
  [[nodiscard]] bool Valid() const noexcept { return FInstance != nullptr; }
  void Release() {
    if (FInstance) Ops().Destroy(FInstance);
    FInstance = nullptr;
  }

  void Attach(void* px, int w, int h, int stride) { Ops().Attach(FInstance, px, w, h, stride); }
  void BlendMode(int m) { Ops().BlendMode(FInstance, m); }
  void FillColour(uint32_t c) { Ops().FillColour(FInstance, c); }
  void LineColour(uint32_t c) { Ops().LineColour(FInstance, c); }
  void NoLine() { Ops().NoLine(FInstance); }
  void LineWidth(double w) { Ops().LineWidth(FInstance, w); }
  void LineCap(int c) { Ops().LineCap(FInstance, c); }
  void LineJoin(int j) { Ops().LineJoin(FInstance, j); }
  void ResetTransform() { Ops().ResetTransform(FInstance); }
  void Scale(double sx, double sy) { Ops().Scale(FInstance, sx, sy); }
  void Translate(double dx, double dy) { Ops().Translate(FInstance, dx, dy); }
  void Line(double x1, double y1, double x2, double y2) { Ops().Line(FInstance, x1, y1, x2, y2); }
  void Rectangle(double x1, double y1, double x2, double y2) { Ops().Rectangle(FInstance, x1, y1, x2, y2); }
  void Ellipse(double cx, double cy, double rx, double ry) { Ops().Ellipse(FInstance, cx, cy, rx, ry); }
  void NewPath() { Ops().NewPath(FInstance); }
  void MoveTo(double x, double y) { Ops().MoveTo(FInstance, x, y); }
  void LineTo(double x, double y) { Ops().LineTo(FInstance, x, y); }
  void HLineTo(double x) { Ops().HLineTo(FInstance, x); }
  void ArcTo(double rx, double ry, double angle, int large, int sweep, double x, double y) {
    Ops().ArcTo(FInstance, rx, ry, angle, large, sweep, x, y);
  }
  void QuadTo(double cx, double cy, double x, double y) { Ops().QuadTo(FInstance, cx, cy, x, y); }
  void CubicTo(double a, double b, double c, double d, double x, double y) {
    Ops().CubicTo(FInstance, a, b, c, d, x, y);
  }
  void AddEllipse(double cx, double cy, double rx, double ry, int dir) {
    Ops().AddEllipse(FInstance, cx, cy, rx, ry, dir);
  }
  void ClosePath() { Ops().ClosePath(FInstance); }
  void Render(int mode) { Ops().Render(FInstance, mode); }
  void FillRule(int rule) { Ops().FillRule(FInstance, rule); }
  TRampEntry* Ramp(int sel) { return Ops().Ramp(FInstance, sel); }
  void LinearGradient(double x1, double y1, double x2, double y2, int sel) {
    Ops().LinearGradient(FInstance, x1, y1, x2, y2, sel);
  }
  void RadialGradient(double cx, double cy, double r, int sel) {
    Ops().RadialGradient(FInstance, cx, cy, r, sel);
  }
  void RadialGradientStretched(double cx, double cy, double r, double factor, int sel) {
    Ops().RadialGradientStretched(FInstance, cx, cy, r, 0.0, factor, sel);
  }
  void ClipBox(int x1, int y1, int x2, int y2) { Ops().ClipBox(FInstance, x1, y1, x2, y2); }
  [[nodiscard]] bool Contains(double x, double y) { return Ops().Contains(FInstance, x, y, 0) != 0; }
  void ResolutionFactor(double f) { Ops().ResolutionFactor(FInstance, f); }
  void EdgeBand(double a, double b) { Ops().EdgeBand(FInstance, a, b); }

 private:
  [[nodiscard]] const TAggOperations& Ops() const noexcept { return *FInstance->Operations; }
  TAggInstance* FInstance;
};

// The surface's set-up of a new renderer: a resolution factor of 288 / dpi above 144
// dots per inch, the pixels, the clip box and a translation to the origin.
void SetUpRenderer(TAggRenderer& r, const TSurfaceView& s, TClipBox clip, double originX, double originY,
                   int dpi);

}  // namespace vb::vec
