#include "graphics/vector/AggRenderer.h"

#include <array>

namespace vb::vec {

namespace {

// The object handed out: the table pointer first, then the renderer's state.
struct TBuiltinInstance : TAggInstance {
  TVecRenderer Renderer;
};

TVecRenderer& R(TAggInstance* self) { return static_cast<TBuiltinInstance*>(self)->Renderer; }

// Operations must not let an exception cross the table: the callers may be foreign code.
template <class F>
void Guard(F&& f) noexcept {
  try {
    f();
  } catch (...) {
  }
}

void NoOp(TAggInstance*) {}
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
void RadialStretched(TAggInstance* s, double cx, double cy, double r, double, double factor, int sel) {
  R(s).RadialGradient(cx, cy, r, factor, sel);
}
void Clip(TAggInstance* s, int a, int b, int c, int d) { R(s).SetClipBox(a, b, c, d); }
int Contains(TAggInstance* s, double x, double y, int) {
  int in = 0;
  Guard([&] { in = R(s).Contains(x, y) ? 1 : 0; });
  return in;
}
void Resolution(TAggInstance* s, double f) { R(s).SetResolutionFactor(f); }
void Band(TAggInstance* s, double a, double b) { R(s).SetEdgeBand(a, b); }

template <class F>
void* P(F f) {
  return reinterpret_cast<void*>(f);
}

const std::array<void*, kAggSlots>& Table() {
  static const std::array<void*, kAggSlots> t = [] {
    std::array<void*, kAggSlots> a{};
    a.fill(P(&NoOp));
    a[0] = P(&Destroy);
    a[1] = P(&Attach);
    a[15] = P(&Blend);
    a[26] = P(&FillColour);
    a[29] = P(&LineColour);
    a[31] = P(&NoLine);
    a[42] = P(&LineWidth);
    a[44] = P(&LineCap);
    a[46] = P(&LineJoin);
    a[52] = P(&ResetTransform);
    a[56] = P(&Scale);
    a[58] = P(&Translate);
    a[61] = P(&Line);
    a[63] = P(&Rect);
    a[67] = P(&Ell);
    a[82] = P(&NewPath);
    a[83] = P(&MoveTo);
    a[85] = P(&LineTo);
    a[87] = P(&HLineTo);
    a[91] = P(&ArcTo);
    a[93] = P(&QuadTo);
    a[97] = P(&CubicTo);
    a[101] = P(&AddEllipse);
    a[102] = P(&ClosePath);
    a[103] = P(&Render);
    a[104] = P(&Rule);
    a[120] = P(&Ramp);
    a[121] = P(&Linear);
    a[122] = P(&Radial);
    a[123] = P(&RadialStretched);
    a[124] = P(&Clip);
    a[126] = P(&Contains);
    a[127] = P(&Resolution);
    a[129] = P(&Band);
    return a;
  }();
  return t;
}

}  // namespace

TAggInstance* AggCreateBuiltin() {
  auto* inst = new TBuiltinInstance;
  inst->vtbl = Table().data();
  return inst;
}

namespace {
TAggCreateInstance gCreate = nullptr;
}

void SetAggCreateEntry(TAggCreateInstance fn) noexcept { gCreate = fn; }

TAggInstance* AggCreateInstance() {
  if (gCreate) return static_cast<TAggInstance*>(gCreate());
  return AggCreateBuiltin();
}

void SetUpRenderer(TAggRenderer& r, const TSurfaceView& s, TClipBox clip, double originX, double originY,
                   int dpi) {
  if (dpi > 144) r.ResolutionFactor(288.0 / dpi);
  r.Attach(s.Pixels, s.Width, s.Height, s.Stride);
  r.ClipBox(clip.X1, clip.Y1, clip.X2, clip.Y2);
  r.ResetTransform();
  r.Translate(originX, originY);
}

}  // namespace vb::vec
