/*
 * Puts a TVecRenderer behind a table of function pointers, so that callers can drive it without
 * knowing its C++ class. Each working table function gets the instance, reaches its renderer
 * through R and forwards the call, with drawing and path building wrapped in Guard.
 * AggCreateInstance uses the entry set by SetAggCreateEntry if there is one and AggCreateBuiltin
 * otherwise, so an instance must be freed through its own Destroy operation.
 */
#include "graphics/vector/AggRenderer.h"

#include <algorithm>
#include <iterator>

namespace vb::vec {

namespace {

// The object handed out: the table pointer first, then the renderer's state.
struct TBuiltinInstance : TAggInstance {
  TVecRenderer Renderer;
};

// Valid only for instances made by AggCreateBuiltin; the cast relies on their layout.
TVecRenderer& R(TAggInstance* self) { return static_cast<TBuiltinInstance*>(self)->Renderer; }

// Operations must not let an exception cross the table: the callers may be foreign code.
template <class F>
void Guard(F&& f) noexcept {
  // The caller gets no sign of a failure: the operation is given up and later calls go on.
  try {
    f();
  } catch (...) {
  }
}

void NoOp(TAggInstance*) {}
// The cast back to the full type makes delete run the renderer's destructor too.
void Destroy(TAggInstance* s) { delete static_cast<TBuiltinInstance*>(s); }
void Attach(TAggInstance* s, void* px, int w, int h, int stride) {
  R(s).Attach(static_cast<uint32_t*>(px), w, h, stride);
}
void Blend(TAggInstance* s, int m) { R(s).SetBlendMode(m); }
void FillColour(TAggInstance* s, uint32_t c) { R(s).SetFillColour(c); }
void LineColour(TAggInstance* s, uint32_t c) { R(s).SetLineColour(c); }
void NoLine(TAggInstance* s) { R(s).NoLine(); }
void LineWidth(TAggInstance* s, double w) { R(s).SetLineWidth(w); }
void LineCap(TAggInstance* s, int c) { R(s).SetLineCap(c); }
void LineJoin(TAggInstance* s, int j) { R(s).SetLineJoin(j); }
void ResetTransform(TAggInstance* s) { R(s).ResetTransform(); }
void Scale(TAggInstance* s, double x, double y) { R(s).Scale(x, y); }
void Translate(TAggInstance* s, double x, double y) { R(s).Translate(x, y); }
void Line(TAggInstance* s, double a, double b, double c, double d) {
  Guard([&] { R(s).Line(a, b, c, d); });
}
void Rect(TAggInstance* s, double a, double b, double c, double d) {
  Guard([&] { R(s).Rectangle(a, b, c, d); });
}
void Ell(TAggInstance* s, double a, double b, double c, double d) {
  Guard([&] { R(s).Ellipse(a, b, c, d); });
}
void NewPath(TAggInstance* s) { R(s).NewPath(); }
void MoveTo(TAggInstance* s, double x, double y) {
  Guard([&] { R(s).CurrentPath().MoveTo(x, y); });
}
void LineTo(TAggInstance* s, double x, double y) {
  Guard([&] { R(s).CurrentPath().LineTo(x, y); });
}
void HLineTo(TAggInstance* s, double x) {
  Guard([&] { R(s).CurrentPath().HLineTo(x); });
}
void ArcTo(TAggInstance* s, double rx, double ry, double ang, int large, int sweep, double x, double y) {
  Guard([&] { R(s).CurrentPath().ArcTo(rx, ry, ang, large != 0, sweep != 0, x, y); });
}
void QuadTo(TAggInstance* s, double cx, double cy, double x, double y) {
  Guard([&] { R(s).CurrentPath().QuadTo(cx, cy, x, y); });
}
void CubicTo(TAggInstance* s, double a, double b, double c, double d, double x, double y) {
  Guard([&] { R(s).CurrentPath().CubicTo(a, b, c, d, x, y); });
}
void AddEllipse(TAggInstance* s, double cx, double cy, double rx, double ry, int dir) {
  Guard([&] { R(s).CurrentPath().AddEllipse(cx, cy, rx, ry, dir != 0); });
}
void ClosePath(TAggInstance* s) {
  Guard([&] { R(s).CurrentPath().Close(); });
}
void Render(TAggInstance* s, int mode) {
  Guard([&] { R(s).Render(mode); });
}
// Only 1 selects even-odd; other values give non-zero.
void Rule(TAggInstance* s, int rule) {
  R(s).SetFillRule(rule == 1 ? TFillRule::frEvenOdd : TFillRule::frNonZero);
}
TRampEntry* Ramp(TAggInstance* s, int sel) { return R(s).GradientRamp(sel); }
void Linear(TAggInstance* s, double a, double b, double c, double d, int sel) {
  R(s).LinearGradient(a, b, c, d, sel);
}
void Radial(TAggInstance* s, double cx, double cy, double r, int sel) {
  R(s).RadialGradient(cx, cy, r, 1, sel);
}
// The unnamed number belongs to the table's signature and has no effect here.
void RadialStretched(TAggInstance* s, double cx, double cy, double r, double, double factor, int sel) {
  R(s).RadialGradient(cx, cy, r, factor, sel);
}
void Clip(TAggInstance* s, int a, int b, int c, int d) { R(s).SetClipBox(a, b, c, d); }
int Contains(TAggInstance* s, double x, double y, int) {
  // Starts at 0, so a test that throws answers "outside".
  int in = 0;
  Guard([&] { in = R(s).Contains(x, y) ? 1 : 0; });
  return in;
}
void Resolution(TAggInstance* s, double f) { R(s).SetResolutionFactor(f); }
void Band(TAggInstance* s, double a, double b) { R(s).SetEdgeBand(a, b); }

// Built on first use and shared by the built-in instances. C++ runs the initialiser of a local
// static once, even when several threads arrive together.
const TAggOperations& Table() {
  static const TAggOperations t = [] {
    TAggOperations o{};
    o.Destroy = &Destroy;
    o.Attach = &Attach;
    o.BlendMode = &Blend;
    o.FillColour = &FillColour;
    o.LineColour = &LineColour;
    o.NoLine = &NoLine;
    o.LineWidth = &LineWidth;
    o.LineCap = &LineCap;
    o.LineJoin = &LineJoin;
    o.ResetTransform = &ResetTransform;
    o.Scale = &Scale;
    o.Translate = &Translate;
    o.Line = &Line;
    o.Rectangle = &Rect;
    o.Ellipse = &Ell;
    o.NewPath = &NewPath;
    o.MoveTo = &MoveTo;
    o.LineTo = &LineTo;
    o.HLineTo = &HLineTo;
    o.ArcTo = &ArcTo;
    o.QuadTo = &QuadTo;
    o.CubicTo = &CubicTo;
    o.AddEllipse = &AddEllipse;
    o.ClosePath = &ClosePath;
    o.Render = &Render;
    o.FillRule = &Rule;
    o.Ramp = &Ramp;
    o.LinearGradient = &Linear;
    o.RadialGradient = &Radial;
    o.RadialGradientStretched = &RadialStretched;
    o.ClipBox = &Clip;
    o.Contains = &Contains;
    o.ResolutionFactor = &Resolution;
    o.EdgeBand = &Band;
    // Calls through an unused entry then return without effect instead of jumping through null.
    // Taking the array by reference keeps its length, so gaps of different sizes can share this
    // helper.
    const auto gap = [](auto& entries) { std::fill(std::begin(entries), std::end(entries), &NoOp); };
    gap(o.Unused2), gap(o.Unused16), gap(o.Unused27), gap(o.Unused30), gap(o.Unused32), gap(o.Unused43);
    gap(o.Unused45), gap(o.Unused47), gap(o.Unused53), gap(o.Unused57), gap(o.Unused59), gap(o.Unused62);
    gap(o.Unused64), gap(o.Unused68), gap(o.Unused84), gap(o.Unused86), gap(o.Unused88), gap(o.Unused92);
    gap(o.Unused94), gap(o.Unused98), gap(o.Unused105), gap(o.Unused125), gap(o.Unused128);
    return o;
  }();
  return t;
}

}  // namespace

TAggInstance* AggCreateBuiltin() {
  auto* inst = new TBuiltinInstance;
  // Callers reach each operation through this pointer, so it must be set before the instance is
  // handed out.
  inst->Operations = &Table();
  return inst;
}

namespace {
// Null selects the built-in renderer. A change affects only instances created afterwards.
TAggCreateInstance gCreate = nullptr;
}

void SetAggCreateEntry(TAggCreateInstance fn) noexcept { gCreate = fn; }

TAggInstance* AggCreateInstance() {
  // The entry's result is passed on as it is, null included; there is no second try with the
  // built-in renderer.
  if (gCreate) return static_cast<TAggInstance*>(gCreate());
  return AggCreateBuiltin();
}

void SetUpRenderer(TAggRenderer& r, const TSurfaceView& s, TClipBox clip, double originX, double originY,
                   int dpi) {
  // Above 144 dpi the factor falls as the resolution rises: 192 gives 1.5 and 288 gives 1. At 144
  // or below the renderer keeps the factor it already has.
  if (dpi > 144) r.ResolutionFactor(288.0 / dpi);
  r.Attach(s.Pixels, s.Width, s.Height, s.Stride);
  r.ClipBox(clip.X1, clip.Y1, clip.X2, clip.Y2);
  // Drops what an earlier use of the renderer left behind, so that the origin is the only
  // transform in force.
  r.ResetTransform();
  r.Translate(originX, originY);
}

}  // namespace vb::vec
