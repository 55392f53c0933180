/*
 * Draws the knob from one parameter record, or measures how far it reaches beyond its bounds, with
 * the same layout code for both. PaintVectorWheel bounds a copy of the record, and a painter made
 * for that one call derives colours, angles and radii from it. The layers run from bottom to top:
 * pause marks, rail, gear, cap, pointer. Radii found by one layer size the later ones, so the
 * order matters for more than overlap. Shapes go partly through the path renderer and partly
 * through the surface's own operations, whose centres lie half a pixel apart.
 */
#include "controls/VectorWheelPaint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/vector/DIBRenderer.h"
#include "graphics/vector/DIBVectorHelpers.h"
#include "util/ColorOps.h"

namespace vb {

uint32_t WheelLuma(uint32_t color) noexcept { return Luminance(color); }

uint32_t LightenColor(uint32_t color, int32_t n) noexcept { return AddToChannels(color, n); }

// Adds k / 256 of the colour's own luminance to its channels, so a bright colour moves further
// than a dark one. A luminance of 128 with k = -80 gives a step of -40; a luminance of 0 gives no
// change.
uint32_t ShadeColor(uint32_t color, int32_t k) noexcept {
  // Integer division truncates towards zero, as the shade is defined.
  return LightenColor(color, int32_t(WheelLuma(color)) * k / 256);
}

uint32_t GearOutlineFromRail(uint32_t railColor) noexcept { return ShadeColor(railColor, -80); }

// The outline colour is first raised by 112 / 256 of its luminance, then its lightness grows by
// half and stops at 1. FromHSL takes lightness before saturation, so the argument order here is
// deliberate to keep. The final OR forces an opaque top byte.
uint32_t HighlightFromGearOutline(uint32_t gearOutColor) noexcept {
  const THSL hsl = ToHSL(ShadeColor(gearOutColor, 112));
  return FromHSL(hsl.Hue, std::min(1.0, hsl.Lightness * 1.5), hsl.Saturation) | 0xFF000000u;
}

// 0 means no marks, 1 means there are pauses but they are being ignored, 2 means they are shown.
// PauseMarks still claims the outside margin in state 1, so switching between 1 and 2 leaves the
// measured extent alone.
int32_t PauseMarkStateOf(bool hasPauses, uint8_t pauseStepStyle, bool ignoringPauses) noexcept {
  if (!hasPauses || pauseStepStyle <= VWPS_None) return 0;
  return ignoringPauses ? 1 : 2;
}

// ------------------------------------------------------------------------------------------
// Painting

namespace {

using vec::TAggRenderer;

constexpr double kPi = kWheelPi;
constexpr double kTwoPi = kWheelTwoPi;
constexpr uint32_t kBothEndsIn = (255u << 8) | (255u << 24);  // line end flags: both ends pulled in
// The paint index handed to the renderer's ramp and gradient calls. The ramp and the gradient of
// one shade must use the same index.
constexpr int kFillPaint = 1, kLinePaint = 0;

// A toolkit colour (a zero top byte is opaque) at an opacity, premultiplied, in the
// renderer's 0xAABBGGRR form.
uint32_t Abgr(uint32_t color, double opacity = 1.0) {
  uint32_t a = color >> 24;
  // As zero counts as opaque, a caller cannot ask for full transparency through the top byte; that
  // takes an opacity of 0.
  if (a == 0) a = 255;
  a = uint32_t(std::clamp(std::lround(a * std::clamp(opacity, 0.0, 1.0)), 0l, 255l));
  // The 127 rounds to the nearest step. Opaque red 0x000000FF at opacity 0.5 gets alpha 128 and a
  // red of 128, so the result is 0x80000080.
  auto ch = [a](uint32_t v) { return (v * a + 127) / 255; };
  return a << 24 | ch((color >> 16) & 0xFF) << 16 | ch((color >> 8) & 0xFF) << 8 | ch(color & 0xFF);
}
// The same in the surface's 0xAARRGGBB form.
uint32_t Argb(uint32_t color, double opacity = 1.0) { return SwapRedBlue(Abgr(color, opacity)); }

// In the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Nearest(double v) { return int(std::nearbyint(v)); }

// Everything one paint derives from the record before drawing.
class TWheelPainter {
 public:
  // A non-null rectangle makes this a measuring run: Agg stays null, Drawing() is false, and the
  // layers just set radii and widen the rectangle. The surface and the record are held by
  // reference and must outlive the painter.
  TWheelPainter(TDIB& surface, const TParams_VectorWheel& p, TRect* outside)
      : S(surface), P(p), Out(outside), Agg(outside ? nullptr : vec::VectorRenderer(surface)) {
    W = p.Width;
    const int32_t side = std::min(p.Width, p.Height);
    Cx = W / 2.0;
    Cy = side / 2.0;
    R = side / 2.0;
    // The path renderer takes Cx, Cy, while calls on the surface take this centre, half a pixel
    // less. For a width of 40 they are 20 and 19.5, the latter being the middle of pixels 0 to 39.
    // Mixing them shifts a shape by half a pixel against its neighbours.
    Pcx = Cx - 0.5;
    Pcy = Cy - 0.5;
    L = p.LineWidth;
    T = p.ThinLineWidth;
    Hh = p.HalfLine;
    Fx = std::clamp(double(p.FXLevel), 0.0, 1.0);
    Disabled = HasWheelOption(p.Options, wwShowDisabled);
    Pointer = PointerAngle(p.DisplayPos, p.StartAngle, p.EndAngle);
    Fill = FillRange(p.DisplayPos, p.StartAngle, p.EndAngle, p.Options);
    // The index is checked once here, so TickColor can use it on the pause list without another
    // test as long as OnPause is set.
    OnPause =
        p.PauseMarkState == 2 && p.RestingPause >= 0 && size_t(p.RestingPause) < p.PausePositions.size();
    // The level as a weight of 0 to 256 for Blend: 0.5 gives 128. On a resting pause the fill
    // skips the blend and takes the plain fill colour whatever the level; the cap still blends if
    // it has a pressed colour.
    const int32_t t = int32_t(std::lround(Fx * 256));
    FillColor = OnPause ? p.FillColor : Blend(p.FillPressedColor, p.FillColor, t);
    CapColor = p.CapPressedColor == kWheelColorNone ? p.CapColor : Blend(p.CapPressedColor, p.CapColor, t);
    RailShade = ShadeColor(p.RailColor, -80);
    // A style beyond the known count is treated as no gear at all. Gear() then returns early and
    // the cap and pointer size themselves from Rg.
    HasGear = p.GearStyle != VWG_None && p.GearStyle < kGearStyleCount;
    Plain = p.GearTexture == VWGT_Plain;
    // The outline width around the gear face. The plain texture has none, and a zero here also
    // skips the outline pass in Gear().
    O = Plain ? 0.0 : L;
  }

  // Measuring works without a renderer. A drawing run must stop when there is none, because the
  // layers use Agg unchecked once they are past Drawing().
  bool Ready() const { return Out || Agg; }
  // Rail sets Rg, which Gear and Cap read. Gear sets Rb, D and Z; Cap reads Z and sets Rc; the
  // pointer uses Rb, D, Rg and Rc. Moving a call would make a layer work with the initial zeros.
  void Paint() {
    PauseMarks();
    Rail();
    Gear();
    Cap();
    PointerLayer();
  }

 private:
  // --- small tools ------------------------------------------------------------------------
  double X(double a, double r) const { return Cx + r * std::cos(a); }
  // Minus, because angles grow counter-clockwise while rows grow downwards: an angle of pi / 2
  // gives Cy - r, the top.
  double Y(double a, double r) const { return Cy - r * std::sin(a); }
  double PX(double a, double r) const { return Pcx + r * std::cos(a); }
  double PY(double a, double r) const { return Pcy - r * std::sin(a); }
  // Widens the rectangle to an even margin around the knob's bounds: n = 5 on a 40 by 40 knob
  // takes it to at least -5, -5, 45, 45. It can grow but not shrink, so the layers may report in
  // any order.
  void Grow(int n) {
    if (!Out || n <= 0) return;
    Out->Left = std::min(Out->Left, -n);
    Out->Top = std::min(Out->Top, -n);
    Out->Right = std::max(Out->Right, P.Width + n);
    Out->Bottom = std::max(Out->Bottom, P.Height + n);
  }
  // The same for an absolute box in the knob's coordinates. Floor and ceil round outwards so that
  // a partly covered pixel is still counted.
  void GrowTo(double left, double top, double right, double bottom) {
    if (!Out) return;
    Out->Left = std::min(Out->Left, int32_t(std::floor(left)));
    Out->Top = std::min(Out->Top, int32_t(std::floor(top)));
    Out->Right = std::max(Out->Right, int32_t(std::ceil(right)));
    Out->Bottom = std::max(Out->Bottom, int32_t(std::ceil(bottom)));
  }
  bool Drawing() const { return Agg != nullptr; }

  // Arc along radius r from angle `from` to `to` (the current point is at `from`), in
  // quarter turns at most so that every piece is unambiguous.
  void ArcAlong(double r, double from, double to) {
    // 1.5 pi gives three pieces. The small subtraction keeps an exact quarter turn, which may
    // divide to a hair above 1, from being cut in two. An empty range still gives one piece, which
    // ends where it started.
    const int n = std::max(1, int(std::ceil(std::fabs(to - from) / (kPi / 2) - 1e-9)));
    const int sweep = to > from ? 0 : 1;  // angles grow counter-clockwise on screen: sweep flag 0
    for (int i = 1; i <= n; ++i) {
      const double a = from + (to - from) * i / n;
      Agg->ArcTo(r, r, 0, 0, sweep, X(a, r), Y(a, r));
    }
  }
  void Disc(double r) {
    Agg->NewPath();
    Agg->AddEllipse(Cx, Cy, r, r, 1);
  }
  // A pie sector (a whole disc for a whole turn; nothing for an empty range).
  bool Sector(double r, double from, double to) {
    if (to - from >= kTwoPi - 1e-9) {
      Disc(r);
      return true;
    }
    // False means that no path was begun, so the caller must not render: the renderer may still
    // hold the path of the shape before.
    if (to - from <= 1e-9 || r <= 0) return false;
    Agg->NewPath();
    Agg->MoveTo(Cx, Cy);
    Agg->LineTo(X(from, r), Y(from, r));
    ArcAlong(r, from, to);
    Agg->ClosePath();
    return true;
  }
  // A ring segment between two radii.
  bool Band(double r0, double r1, double from, double to) {
    if (r1 <= r0 || to - from <= 1e-9) return false;
    Agg->NewPath();
    // A whole ring is two circles drawn in opposite directions, so their windings cancel inside r0
    // and leave the hole open.
    if (to - from >= kTwoPi - 1e-9) {
      Agg->AddEllipse(Cx, Cy, r1, r1, 1);
      Agg->AddEllipse(Cx, Cy, r0, r0, 0);
      return true;
    }
    Agg->MoveTo(X(from, r1), Y(from, r1));
    ArcAlong(r1, from, to);
    Agg->LineTo(X(to, r0), Y(to, r0));
    // The inner arc runs backwards from `to` to `from`, which brings the outline round to its
    // start without crossing itself.
    ArcAlong(r0, to, from);
    Agg->ClosePath();
    return true;
  }
  // A disc or ring about the knob's centre.
  void CentredDisc(double inner, double outer, uint32_t argb, double opacity) {
    // Drawn on the surface directly, hence the half-pixel centre. An inner radius of 0 gives a
    // full disc.
    S.FillDisc(float(Pcx), float(Pcy), float(inner), float(outer), argb, float(opacity));
  }
  // Fills whatever path was built last, so it belongs right after a path call that succeeded.
  void FillWith(uint32_t color, double opacity = 1.0) {
    Agg->FillColour(Abgr(color, opacity));
    Agg->Render(0);
  }
  // A vertical (or any) linear shade of `color` from low to high added to its channels.
  void LinearShade(int paint, double x1, double y1, double x2, double y2, uint32_t color, int low, int high,
                   float curve = 0) {
    TDIB::FillRampShade(&Agg->Ramp(paint)->B, Argb(color), low, high, curve, 0);
    Agg->LinearGradient(x1, y1, x2, y2, paint);
  }
  void RadialShade(int paint, double x, double y, double r, double aspect, uint32_t color, int low, int high,
                   float curve = 0) {
    TDIB::FillRampShade(&Agg->Ramp(paint)->B, Argb(color), low, high, curve, 0);
    Agg->RadialGradientStretched(x, y, r, aspect, paint);
  }
  void Radial3(int paint, double x, double y, double r, double aspect, uint32_t c1, uint32_t c2, uint32_t c3,
               int split = 128, double opacity = 1.0) {
    TDIB::FillRamp2(&Agg->Ramp(paint)->B, split, Argb(c1, opacity), Argb(c2, opacity), Argb(c3, opacity), 0,
                    0);
    Agg->RadialGradientStretched(x, y, r, aspect, paint);
  }
  void Linear3(int paint, double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, uint32_t c3,
               int split = 128) {
    TDIB::FillRamp2(&Agg->Ramp(paint)->B, split, Argb(c1), Argb(c2), Argb(c3), 0, 0);
    Agg->LinearGradient(x1, y1, x2, y2, paint);
  }
  // A radial line; `half` is the line operation's half width, whose coverage falls off over
  // the outer pixel, so a line of half width n + 0.5 shows 2n pixels wide.
  void Line(double a, double r0, double r1, double half, uint32_t color, double opacity) {
    S.DrawLineAA(float(PX(a, r0)), float(PY(a, r0)), float(PX(a, r1)), float(PY(a, r1)), float(half),
                 Argb(color), kBothEndsIn, float(opacity));
  }
  bool InFill(double a) const {
    // The fill range is stated in one turn about its own start.
    double d = a - Fill.From;
    // Brings the distance into 0 to 2 pi. With From = -0.25 pi and a = 1.9 pi the distance 2.15 pi
    // becomes 0.15 pi, which is inside a span of 1.5 pi. The tolerance in the next line keeps a
    // tick at the upper end inside despite rounding.
    d -= std::floor(d / kTwoPi) * kTwoPi;
    return Fill.Span() >= kTwoPi - 1e-9 || d <= Fill.Span() + 1e-6;
  }
  double PauseAngle(size_t i) const { return PointerAngle(P.PausePositions[i], P.StartAngle, P.EndAngle); }
  // Equal angles stand for a full turn, where position 0 and position 1 fall on the same spot.
  // Several layers need another form for that case.
  bool Gap() const { return P.StartAngle != P.EndAngle; }

  // --- 1. pause marks ----------------------------------------------------------------------
  void PauseMarks() {
    if (P.PauseMarkState <= 0 || P.PausePositions.empty()) return;
    // The mark size is a tenth of the radius, held between 1.5 half lines and 5 lines, the lower
    // limit winning. With L and Hh at 1, a radius of 10 gives 1.5, 20 gives 2 and 100 gives 5.
    const double d = R / 10 < 1.5 * Hh ? 1.5 * Hh : std::min(R / 10, 5 * L);
    switch (P.PauseStepStyle) {
      case VWPS_Dot:
      case VWPS_Arc:
        // The dot's radius is d / 2 + 0.5 and its centre lies at R + 2 L + d / 2, so it ends at R
        // + 2 L + d + 0.5: the margin claimed here before rounding. A change to the dot's place
        // below needs the same change here.
        Grow(Nearest(d + 2 * L + 0.5));
        break;
      case VWPS_Arrow:
      case VWPS_Ruler:
        // Arrow and ruler marks are half as long again as dots and end at R + 2 L + 1.5 d.
        Grow(Nearest(1.5 * d + 2 * L + 0.5));
        break;
      default:
        return;
    }
    // Marks show only while pauses are honoured.
    if (!Drawing() || P.PauseMarkState != 2) return;
    for (size_t i = 0; i < P.PausePositions.size(); ++i) {
      // The pause the knob rests on takes the fill colour; a disabled knob shows them all alike.
      const bool lit = !Disabled && OnPause && size_t(P.RestingPause) == i;
      const uint32_t c = lit ? FillColor : RailShade;
      const double a = PauseAngle(i);
      switch (P.PauseStepStyle) {
        case VWPS_Dot: {
          const double rd = 0.5 * d + 0.5;
          const double at = R + 2 * L + rd - 0.5;
          S.FillDisc(float(PX(a, at)), float(PY(a, at)), 0, float(rd), Argb(c), 1);
          break;
        }
        case VWPS_Arc: {  // a short arc hugging the rim
          // In radians, so 1.5 d / R covers 1.5 d pixels on the rim to each side. On a large knob
          // this gets small, as d stops at 5 L: with d = 5 a radius of 200 gives 0.0375, and the
          // floor of 0.06 takes over.
          const double half = std::max(0.06, 1.5 * d / R);
          // FillArc measures its angles clockwise, with y pointing down, so the angle is negated
          // before the half width is applied on both sides.
          S.FillArc(float(Pcx), float(Pcy), float(R + 2 * L - 0.5), float(R + 2 * L + d), float(-a - half),
                    float(-a + half), Argb(c), Argb(c), 1);
          break;
        }
        case VWPS_Arrow: {  // a triangle pointing at the centre
          // Dividing d by the base radius gives an angle whose arc is d pixels long, so the base
          // is about 2 d wide at every knob size.
          const double tip = R + L, base = R + 2 * L + 1.5 * d, half = d / base;
          Agg->NewPath();
          Agg->MoveTo(X(a, tip), Y(a, tip));
          Agg->LineTo(X(a - half, base), Y(a - half, base));
          Agg->LineTo(X(a + half, base), Y(a + half, base));
          Agg->ClosePath();
          FillWith(c);
          break;
        }
        case VWPS_Ruler:  // a radial tick outside the rim
          Line(a, R + 2 * L, R + 2 * L + 1.5 * d, L + 0.5, c, 1);
          break;
        default:
          break;
      }
    }
  }

  // --- 2. rail and value fill --------------------------------------------------------------
  // Tick lengths: big ticks (negative sizes) longer; a size counts up to 4 times.
  double TickLength(float size) const {
    // Inner ticks scale with the knob. At a radius of 50 a full big tick is 12 long and a small
    // one 7; a size of 9 counts as 4, which makes a small tick 28.
    return std::min(4.0f, std::fabs(size)) * (size < 0 ? 0.24 : 0.14) * R;
  }
  double OuterTickLength(float size) const {
    // Outer ticks are measured in line widths and not in the radius, so the margin they need does
    // not grow with the knob: 4 L for a full big tick and 2.5 L for a small one.
    return std::min(4.0f, std::fabs(size)) * (size < 0 ? 4 : 2.5) * L;
  }
  uint32_t TickColor(const TRulerTick& t) const {
    const double a = PointerAngle(t.Position, P.StartAngle, P.EndAngle);
    // The span test is needed because InFill has a tolerance: with an empty fill, a tick right
    // under the pointer would still count as filled.
    if (HasVectorOption(P.VectorOptions, vwFillRuler) && InFill(a) && Fill.Span() > 1e-9) return FillColor;
    // A tick's position is a float and a pause a double, so equal places may differ by about 3e-8.
    // The tolerance covers that and stays far below the spacing of ticks.
    if (OnPause && std::fabs(P.PausePositions[size_t(P.RestingPause)] - t.Position) < 1e-6) return FillColor;
    return RailShade;
  }
  void ValueFill(double r) {
    if (Sector(r, Fill.From, Fill.To)) FillWith(FillColor, Disabled ? 0x60 / 255.0 : 1.0);
  }
  // The gauge's radial shade, dark where the gear will end and light at the rim, so that the
  // part left visible around the gear carries the whole shade.
  void GaugeShade(double rr) {
    // Rg0 and not Rg, because Rg gets its value at the end of Rail(). With rr = 49 and a gear
    // radius of 39 the ratio is 0.796, so the ramp's shade starts at entry 202. The upper limit
    // leaves some ramp even when the gear nearly fills the rail.
    const double inner = std::clamp(Rg0(rr) / rr, 0.0, 0.98);
    TDIB::FillRampShadeFrom(&Agg->Ramp(kFillPaint)->B, int32_t(inner * 255), Argb(P.RailColor), -22, 16, 0);
    Agg->RadialGradient(Cx, Cy, rr, kFillPaint);
  }
  void GaugeRail(double rr, bool shaded) {
    // In fill order, lower angle first: end - 2 pi is the angle of position 1 and start that of
    // position 0, so their distance is the sweep.
    const double sweepFrom = P.EndAngle - kTwoPi, sweepTo = P.StartAngle;
    if (!Gap()) {
      // The outline ring reaches a little inside rr while the disc drawn next reaches a little
      // outside it, so their soft edges overlap and no seam shows.
      CentredDisc(float(rr - 0.2071), float(R + 0.5), Argb(RailShade), 1);
      if (shaded) {
        Disc(rr + 0.5);
        GaugeShade(rr + 0.5);
        Agg->Render(0);
      } else {
        CentredDisc(0, float(rr + 0.5), Argb(P.RailColor), 1);
      }
      return;
    }
    const double gap = kTwoPi - WheelSweep(P.StartAngle, P.EndAngle);
    // Up to a gap of pi / 5, or 36 degrees, the outline closes all the way round and just the rail
    // inside it stays open. A wider gap, such as pi / 2, is left open in both.
    if (gap <= kPi / 5) {
      CentredDisc(float(rr - 0.2071), float(R + 0.5), Argb(RailShade), 1);
    } else if (Sector(R, sweepFrom, sweepTo)) {
      FillWith(RailShade);  // the outline: the sector one thin line larger
    }
    if (Sector(rr, sweepFrom, sweepTo)) {
      if (shaded)
        GaugeShade(rr);
      else
        Agg->FillColour(Abgr(P.RailColor));
      Agg->Render(0);
    }
  }
  void Ruler(bool outside, bool interFill, bool solid) {
    double maxOut = 0;
    // The longest tick sets the margin. Sizes that are not finite are passed over here and skipped
    // again when the ticks are drawn.
    for (const TRulerTick& t : P.Ruler)
      if (std::isfinite(t.Size)) maxOut = std::max(maxOut, OuterTickLength(t.Size));
    // This has to come before the Drawing() test, since a measuring run ends there and the margin
    // is all it needs from this method.
    if (outside)
      GrowTo(Cx - R - L - maxOut - 1, Cy - R - L - maxOut - 1, Cx + R + L + maxOut + 1,
             Cy + R + L + maxOut + 1);
    if (!Drawing()) return;
    const double sweepFrom = P.EndAngle - kTwoPi, sweepTo = P.StartAngle;
    const double inner = R - TickLength(-1);
    if (solid) {  // one ring under the ticks
      // An outer ruler gets a ring 2 L wide inside the rim; an inner one gets a ring as deep as a
      // full big tick.
      const double r0 = outside ? R - 2 * L : inner, r1 = R;
      if (Band(r0, r1, sweepFrom, sweepTo)) FillWith(P.RailColor);
    }
    if (interFill && P.Ruler.size() > 1) {  // the spaces between ticks
      const double r0 = outside ? R - 3 * L : R - TickLength(1), r1 = R - L;
      for (size_t i = 0; i + 1 < P.Ruler.size(); ++i) {
        // Positions run clockwise and angles counter-clockwise, so the later tick has the lower
        // angle and must be the start of the band.
        double a0 = PointerAngle(P.Ruler[i + 1].Position, P.StartAngle, P.EndAngle);
        double a1 = PointerAngle(P.Ruler[i].Position, P.StartAngle, P.EndAngle);
        // Leaves air beside each tick: 1.5 L along the rim, but at most a fifth of the space. Ten
        // spaces over 1.5 pi are 0.47 rad each, so at R = 50 and L = 1 the pad is 0.03. The fifth
        // keeps dense rulers from losing their bands.
        const double pad = std::min((a1 - a0) * 0.2, 1.5 * L / R);
        // The middle of the space decides its colour, so a space turns to the fill colour as a
        // whole once the value passes its middle.
        if (Band(r0, r1, a0 + pad, a1 - pad)) FillWith(InFill((a0 + a1) / 2) ? FillColor : P.RailColor);
      }
    }
    // PauseMarks returns without drawing for this style, so its marks come from here. They go down
    // before the ticks, which then lie on top.
    if (P.PauseStepStyle == VWPS_InRuler)  // pause marks as long ticks among the others
      for (size_t i = 0; i < P.PausePositions.size(); ++i) {
        const bool lit = !Disabled && OnPause && size_t(P.RestingPause) == i;
        // 1.4 times a full big tick, so a pause stands out from the ruler even where a big tick
        // shares its angle.
        const double a = PauseAngle(i), len = 1.4 * (outside ? OuterTickLength(-1) : TickLength(-1));
        const uint32_t c = lit ? FillColor : LightenColor(RailShade, 72);
        if (outside)
          Line(a, R + L, R + L + len, 1.5 * L + 0.5, c, 1);
        else
          Line(a, R - len, R - 0.5, 1.5 * L + 0.5, c, 1);
      }
    for (const TRulerTick& t : P.Ruler) {
      // The ruler is not part of what Sane() bounds, so a bad tick has to be dropped here before
      // it reaches the surface as a coordinate.
      if (!std::isfinite(t.Position) || !std::isfinite(t.Size)) continue;
      const double a = PointerAngle(t.Position, P.StartAngle, P.EndAngle);
      // By the rule at Line(), a big tick shows 2 L wide and a small one L.
      const double width = (t.Size < 0 ? 1.0 : 0.5) * L + 0.5;
      if (outside)
        Line(a, R + L, R + L + OuterTickLength(t.Size), width, TickColor(t), Disabled ? 0.5 : 1);
      else
        Line(a, R - TickLength(t.Size), R - 0.5, width, TickColor(t), Disabled ? 0.5 : 1);
    }
    // The value as a thin arc along the tick bases.
    if (!interFill) {
      // For an inner ruler the arc sits L below the base of a full big tick; for an outer one it
      // sits just inside the rim. It is at least one pixel thick. Rulers with filled spaces show
      // the value there and need no arc.
      const double r1 = outside ? R : inner - L, r0 = r1 - std::max(1.0, L);
      if (Band(r0, r1, Fill.From, Fill.To)) FillWith(FillColor, Disabled ? 0x60 / 255.0 : 1.0);
    }
  }
  void Rail() {
    // rr is the radius that the rail leaves for the gear. Each style narrows it by what it draws,
    // in measuring runs too, because the cap shadow's extent is derived from it later.
    double rr = R - T;
    switch (P.RailStyle) {
      case VWR_None:
        // With no rail the gear may use the full radius, so neither the rounding limit nor the
        // distance to the rail at the end applies.
        Rg = Nearest(R * P.GearSize);
        return;
      case VWR_Gauge:
      case VWR_FlatGauge:
        if (Drawing()) {
          GaugeRail(rr, P.RailStyle == VWR_Gauge);
          ValueFill(rr);
        }
        break;
      case VWR_Line:
      case VWR_LineStartEnd: {
        // A twentieth of the radius, at most 2 L and at least one pixel: R = 50 and L = 1 give 2.
        const double w = std::max(1.0, std::min(R / 20, 2 * L));
        if (Drawing()) {
          const double from = Gap() ? P.EndAngle - kTwoPi : 0, to = Gap() ? P.StartAngle : kTwoPi;
          if (Band(R - w, R, from, to)) FillWith(RailShade);
          if (Band(R - w, R, Fill.From, Fill.To)) FillWith(FillColor, Disabled ? 0x60 / 255.0 : 1.0);
          if (P.RailStyle == VWR_LineStartEnd) {
            Line(P.StartAngle, R - 5 * L, R - 0.5, 0.5 * L + 0.5, RailShade, 1);
            Line(P.EndAngle, R - 5 * L, R - 0.5, 0.5 * L + 0.5, RailShade, 1);
          }
        }
        // The end marks reach 5 L inwards, so the gear has to start below them; without marks one
        // line of air is enough.
        rr = R - w - (P.RailStyle == VWR_LineStartEnd ? 5 * L : L);
        break;
      }
      case VWR_RulerIn:
      case VWR_InterFillIn:
      case VWR_SolidRulerIn:
        Ruler(false, P.RailStyle == VWR_InterFillIn, P.RailStyle == VWR_SolidRulerIn);
        // Clears a full big tick and 2 L of air: R = 50 and L = 1 leave 36. Ticks with sizes above
        // 1 are longer than this allows for, and the gear is drawn over them.
        rr = R - TickLength(-1) - 2 * L;
        break;
      case VWR_RulerOut:
      case VWR_InterFill:
      case VWR_SolidRulerOut:
        Ruler(true, P.RailStyle == VWR_InterFill, P.RailStyle == VWR_SolidRulerOut);
        // The ticks are outside, but the filled spaces reach in to R - 3 L, so the gear starts
        // below that, with one thin line to spare.
        rr = R - 3 * L - T;
        break;
      case VWR_RulerInArtua: {
        // A ring rimmed with the ring colour (or the rail shade) behind the inner ticks.
        const double r0 = R - TickLength(-1) - L;
        if (Drawing()) {
          const uint32_t rim = P.RailRingColor == kWheelColorNone ? RailShade : P.RailRingColor;
          CentredDisc(float(r0 - L), float(R + 0.5), Argb(rim), 1);
          CentredDisc(float(r0), float(R - L + 0.5), Argb(P.RailColor), 1);
        }
        // All three flags are off: the ring is already painted above, and the value shows as the
        // thin arc.
        Ruler(false, false, false);
        rr = r0 - 2 * L;
        break;
      }
      default:
        return;
    }
    if (Drawing() && HasVectorOption(P.VectorOptions, vwFillRail) && P.RailStyle != VWR_None) {
      // The whole rail tinted with the fill colour, the value on top stays the stronger.
      if (Band(Rg0(rr), R, P.EndAngle - kTwoPi, Gap() ? P.StartAngle : P.EndAngle)) FillWith(FillColor, 0.19);
    }
    // Whole pixels, but at least 2 L inside the rail. With rr = 36, L = 1 and a gear size of 1 the
    // limit gives 34; a size of 0.8 gives 29.
    Rg = std::min(double(Nearest(rr * P.GearSize)), rr - 2 * L);
  }
  // The same formula as at the end of Rail(), for the steps that need the gear's radius before it
  // is stored. If the two drift apart, the gauge shade and the rail tint no longer meet the gear's
  // edge.
  double Rg0(double rr) const { return std::min(double(Nearest(rr * P.GearSize)), rr - 2 * L); }

  // --- 3. gear ----------------------------------------------------------------------------
  // The gear outline, grown by `grow` pixels, added to a new path.
  void GearPath(double grow) {
    // Outline, shadow and face all use this path and differ just in `grow`. Each shape is built
    // from the pointer's angle, so the gear turns with the value.
    const int n = ClampDentCount(P.DentCount);
    const double step = kTwoPi / n, hs = step / 2;
    const double rim = Rb + grow;
    Agg->NewPath();
    switch (P.GearStyle) {
      case VWG_Dented: {
        // At FX level 0 both the depth and the gap of the dents are zero, and the gear is a plain
        // circle. Between the levels the dents grow out of it.
        if (D <= 1e-9 && Z <= 1e-9) {
          Agg->AddEllipse(Cx, Cy, rim, rim, 1);
          return;
        }
        // The extra height of the tooth at the pointer. GearShadow and the pointer layer use the
        // same expression for the outermost edge, so they must change together.
        const double raise = D * P.PointerDentSize / 2;
        // Half the angle that stays on the rim per tooth. Z = 0 leaves the full half step and thus
        // no room for a dent, Z = 1 leaves half of it, and Z = 2 brings the arc down to a point.
        const double halfRim = (1 - Z / 2) * hs;
        Agg->MoveTo(X(Pointer, rim + raise), Y(Pointer, rim + raise));
        for (int k = 0; k < n; ++k) {
          const double c = Pointer + k * step;
          // Tooth 0 is the raised one. The last piece returns to the raised radius as well,
          // because it ends on tooth 0, where the path began.
          const double r = rim + (k == 0 ? raise : 0), rNext = rim + (k + 1 == n ? raise : 0);
          ArcAlong(r, c, c + halfRim);
          const double mid = c + hs, next = c + step;
          // A quadratic curve goes just halfway to its control point, so a control point D below
          // the rim makes a dent about D / 2 deep. D holds twice the dent size for that reason.
          Agg->QuadTo(X(mid, rim - D), Y(mid, rim - D), X(next - halfRim, rNext), Y(next - halfRim, rNext));
          ArcAlong(rNext, next - halfRim, next);
        }
        Agg->ClosePath();
        return;
      }
      case VWG_Smooth: {  // waves: crests on the pointer and every step from it
        // Twelve pieces per wave keep the crests round, and at least 64 in all keep a gear with
        // few waves from looking angular: 24 waves take 288 pieces, 4 waves take 64.
        const int m = std::max(64, 12 * n);
        for (int i = 0; i <= m; ++i) {
          const double a = Pointer + kTwoPi * i / m;
          // The cosine is 1 at the pointer, so the radius moves between the rim and rim - D with a
          // crest there.
          const double r = rim - D / 2 + D / 2 * std::cos(n * (a - Pointer));
          if (i == 0)
            Agg->MoveTo(X(a, r), Y(a, r));
          else
            Agg->LineTo(X(a, r), Y(a, r));
        }
        Agg->ClosePath();
        return;
      }
      case VWG_Cog: {  // square teeth, one centred on the pointer
        // A tooth is half a step wide and so is the space beside it: 12 teeth have steps of 30
        // degrees, with 15 for the tooth and 15 for the root.
        const double root = rim - D, tooth = hs * 0.5;
        Agg->MoveTo(X(Pointer - tooth, rim), Y(Pointer - tooth, rim));
        for (int k = 0; k < n; ++k) {
          const double c = Pointer + k * step;
          ArcAlong(rim, c - tooth, c + tooth);
          Agg->LineTo(X(c + tooth, root), Y(c + tooth, root));
          ArcAlong(root, c + tooth, c + step - tooth);
          Agg->LineTo(X(c + step - tooth, rim), Y(c + step - tooth, rim));
        }
        Agg->ClosePath();
        return;
      }
      default:
        Agg->AddEllipse(Cx, Cy, rim, rim, 1);
    }
  }
  void GearShadow() {
    // The caller makes sure that the size is above 0, so the radius is above 1 before the pressed
    // state narrows it.
    double blur = P.GearShadowSize / 2 + 1;
    if (P.Pressed) blur *= 0.8;
    const int pad = int(std::ceil(blur)) + 2;
    // The furthest point of the outline from the centre, with the pointer's tooth included, so the
    // box holds every dent style.
    const double reach = Rb + O + D * P.PointerDentSize / 2;
    const int size = int(std::ceil(2 * reach)) + 2 * pad + 1;
    const TRect box{int(std::floor(Cx - reach)) - pad, int(std::floor(Cy - reach)) - pad, 0, 0};
    // Only the part the paint may touch, with room for the blur to read its neighbours.
    const TRect clip = S.GetClipRect();
    const TRect area = TRect{box.Left, box.Top, box.Left + size, box.Top + size}.Intersect(
        {clip.Left - pad, clip.Top - pad, clip.Right + pad, clip.Bottom + pad});
    if (area.IsEmpty()) return;
    const int w = area.Width(), h = area.Height();
    // Gives the scratch surface back on each way out, including the early return when it has no
    // renderer.
    struct TLent {
      TDIB* Surface;
      ~TLent() {
        if (Surface) ReleaseScratchSurface(Surface);
      }
    } scratch{AcquireScratchSurface(w, h, true)};
    if (!scratch.Surface) return;
    TAggRenderer* sr = vec::VectorRenderer(*scratch.Surface);
    if (!sr) return;
    scratch.Surface->FillRect({0, 0, w, h}, 0);
    // Draw the outline into the scratch surface, moved so that the area's corner lands on its
    // own; the painter's renderer and centre come back whatever happens.
    struct TSwap {
      TWheelPainter& P;
      TAggRenderer* Agg;
      double Cx, Cy;
      ~TSwap() {
        P.Agg = Agg;
        P.Cx = Cx;
        P.Cy = Cy;
      }
    } restore{*this, Agg, Cx, Cy};
    Agg = sr;
    // X() and Y() read the centre from the members, so moving it shifts the whole path. The area
    // may start at a negative coordinate, which then moves the centre the other way.
    Cx -= area.Left;
    Cy -= area.Top;
    GearPath(O);
    Agg->FillColour(0x48000000);  // black, alpha 72
    Agg->Render(0);
    // Overwrites the scratch pixels with the blurred alpha, so it has to run after the path is
    // rendered and before the blend.
    BlurAlpha(*scratch.Surface, w, h, blur);
    scratch.Surface->BlendTo(S, area.Left, area.Top, {0, 0, w, h}, 256);
  }
  // A box blur of fractional radius r, horizontal then vertical, on premultiplied black: the
  // window holds the whole pixels within floor(r) and the next ones at weight r - floor(r).
  // The horizontal pass sums whole alpha values, which come out exactly in any order, so
  // every window is the difference of two running totals of its row; the vertical pass sums fractions, so
  // each column keeps one running sum (one addition and one subtraction per pixel) in its own order, and the
  // columns of a row advance together.
  static void BlurAlpha(TDIB& d, int w, int h, double radius) {
    // A radius of 2.4 has n = 2 and f = 0.4: five whole pixels plus two at 0.4 make a weight of
    // 5.8, and norm is its inverse. The pad of n + 1 covers the outermost neighbour that the
    // window reads.
    const int n = int(std::floor(radius)), pad = n + 1;
    const float f = float(radius - n);
    const float norm = 1.0f / (float(2 * n + 1) + 2 * f);
    // The horizontal sums with `pad` zero rows above and below, so that the vertical window
    // never leaves the buffer; one source row with `pad` zeros on either side.
    const size_t rows = size_t(h) + 2 * size_t(pad);
    std::vector<float> b(size_t(w) * rows, 0.0f), line(size_t(w) + 2 * size_t(pad), 0.0f),
        inner(static_cast<size_t>(w));
    // One entry more than the padded row, so that t[x - n - 1] exists at x = 0. The entries before
    // the row stay 0, which is the correct sum there.
    std::vector<int32_t> total(size_t(w) + 2 * size_t(pad) + 1, 0);
    for (int y = 0; y < h; ++y) {
      const uint8_t* src = d.ScanLine(y);
      float* l = line.data() + pad;
      int32_t* t = total.data() + pad + 1;  // t[x] = the sum of the row up to and with column x
      int x = 0;
#if defined(__SSE2__)
      __m128i carry = _mm_setzero_si128();
      for (; x + 4 <= w; x += 4) {
        // Alpha is the top byte of each pixel, the same byte that the scalar loop reads at 4 x +
        // 3.
        const __m128i a = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x)), 24);
        _mm_storeu_ps(l + x, _mm_cvtepi32_ps(a));
        // Running totals within one vector by two shifted additions: 1, 2, 3, 4 becomes 1, 3, 5, 7
        // and then 1, 3, 6, 10. The carry adds the total of all columns before, and the last lane
        // becomes the next carry.
        __m128i sum = _mm_add_epi32(a, _mm_slli_si128(a, 4));
        sum = _mm_add_epi32(_mm_add_epi32(sum, _mm_slli_si128(sum, 8)), carry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + x), sum);
        carry = _mm_shuffle_epi32(sum, 0xFF);
      }
#endif
      for (; x < w; ++x) {
        l[x] = float(src[4 * x + 3]);
        t[x] = t[x - 1] + src[4 * x + 3];
      }
      // Repeats the row's total beyond its right edge, so that a window hanging over the edge
      // subtracts from the full sum.
      for (; x < w + pad; ++x) t[x] = t[x - 1];
      float* o = &b[size_t(y + pad) * size_t(w)];
      x = 0;
#if defined(__SSE2__)
      const __m128 vf = _mm_set1_ps(f), vnorm = _mm_set1_ps(norm);
      for (; x + 4 <= w; x += 4) {
        const __m128i window =
            _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x + n)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x - n - 1)));
        const __m128 sum = _mm_cvtepi32_ps(window);
        const __m128 edge = _mm_add_ps(_mm_loadu_ps(l + x - n - 1), _mm_loadu_ps(l + x + n + 1));
        _mm_storeu_ps(o + x, _mm_mul_ps(_mm_add_ps(sum, _mm_mul_ps(vf, edge)), vnorm));
      }
#endif
      // Takes the columns left after the groups of four, or the whole row without SSE2. It does
      // the same operations in the same order as the vector loop; a change to one must go into the
      // other, or the last columns will differ.
      for (; x < w; ++x) {
        const float sum = float(t[x + n] - t[x - n - 1]);
        o[x] = (sum + f * (l[x - n - 1] + l[x + n + 1])) * norm;
      }
    }
    // The sums for row 0 cover rows -n to n. The rows above the image are the zero padding, so no
    // special case is needed at the top.
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int k = -n; k <= n; ++k) s += b[size_t(k + pad) * size_t(w) + size_t(x)];
      inner[size_t(x)] = s;
    }
    for (int y = 0; y < h; ++y) {
      const float* above = &b[size_t(y) * size_t(w)];              // row y - n - 1
      const float* leaving = above + w;                            // row y - n
      const float* below = above + size_t(2 * n + 2) * size_t(w);  // row y + n + 1
      // The result goes back into the source surface. That works because the horizontal pass has
      // already copied every row into b.
      auto* row = reinterpret_cast<uint32_t*>(d.ScanLine(y));
      float* s = inner.data();
      int x = 0;
#if defined(__SSE2__)
      const __m128 vf = _mm_set1_ps(f), vnorm = _mm_set1_ps(norm), half = _mm_set1_ps(0.5f);
      for (; x + 4 <= w; x += 4) {
        const __m128 sum = _mm_loadu_ps(s + x), in = _mm_loadu_ps(below + x);
        const __m128 v =
            _mm_mul_ps(_mm_add_ps(sum, _mm_mul_ps(vf, _mm_add_ps(_mm_loadu_ps(above + x), in))), vnorm);
        // The sum moves on to row y + 1 after this row's value is taken: row y + n + 1 comes in
        // and row y - n goes out. Done earlier, it would shift the shadow by a row.
        _mm_storeu_ps(s + x, _mm_add_ps(sum, _mm_sub_ps(in, _mm_loadu_ps(leaving + x))));
        const __m128i a = _mm_cvttps_epi32(_mm_add_ps(v, half));
        // The shift leaves the colour bytes at 0, which is premultiplied black at the blurred
        // alpha.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_slli_epi32(a, 24));
      }
#endif
      for (; x < w; ++x) {
        const float v = (s[x] + f * (above[x] + below[x])) * norm;
        s[x] += below[x] - leaving[x];
        // At most 255.5 and never below -1: the signed conversion truncates as the unsigned one.
        row[x] = uint32_t(int32_t(v + 0.5f)) << 24;
      }
    }
  }
  // Just sets the fill paint for the path that is already built; the caller renders it. The gear
  // colour is made opaque first, as its top byte is not otherwise examined here.
  void GearTexture() {
    const uint32_t g = P.GearColor | 0xFF000000u;
    const uint32_t hi = P.HighlightColor;
    switch (P.GearTexture) {
      case VWGT_SmoothGlossy:
        Radial3(kFillPaint, Cx, Cy - Rb, 2.4 * Rb, 4.0 / 3, LightenColor(g, 80), LightenColor(g, -48),
                LightenColor(hi, 16));
        break;
      case VWGT_Glossy:
        LinearShade(kFillPaint, Cx, Cy - Rb, Cx, Cy + 0.5 * Rb, g, 48, -40);
        break;
      case VWGT_AltGlossy:
        LinearShade(kFillPaint, Cx, Cy - Rb, Cx, Cy + Rb, g, 48, -40);
        break;
      case VWGT_BrightGlossy: {
        // Scales the shade with the brightness of the gear: a luminance of 0 gives 24 to -20, and
        // 255 gives 72 to -60.
        const double k = 0.5 + WheelLuma(g) / 255.0;
        LinearShade(kFillPaint, Cx, Cy - Rb, Cx, Cy + 0.5 * Rb, g, Nearest(48 * k), Nearest(-40 * k));
        break;
      }
      case VWGT_HardGlossy:
        LinearShade(kFillPaint, Cx, Cy - 1.1 * Rb, Cx, Cy + 0.2 * Rb, g, 72, -48, 0.8f);
        break;
      case VWGT_MidGlossy: {
        // The middle colour's place moves with the level, from 96 at 0 through 128 at one half to
        // 160 at 1.
        const int split = Nearest(96 + 64 * Fx);
        Linear3(kFillPaint, Cx, Cy - Rb, Cx, Cy + Rb, LightenColor(g, -40), LightenColor(g, 40),
                LightenColor(g, -40), split);
        break;
      }
      case VWGT_LinearGlossy:
        LinearShade(kFillPaint, Cx, Cy, Cx, Cy - Rb, g, -40, 48);
        break;
      case VWGT_UnderColor:
      case VWGT_BevelledGlossy:
        // Centred on the top rim with a radius of 2.6 Rb, so the bottom rim, 2 Rb away, falls at
        // 0.77 of the ramp and does not reach its last colour.
        Radial3(kFillPaint, Cx, Cy - Rb, 2.6 * Rb, 1, LightenColor(g, 40), LightenColor(g, -24), hi, 110);
        break;
      case VWGT_Glass:
        // The opacity of 0.55 is built into the ramp colours, so what lies under the face shows
        // through.
        Radial3(kFillPaint, Cx, Cy - Rb, 2.6 * Rb, 1, LightenColor(g, 60), g, hi, 110, 0.55);
        break;
      case VWGT_Glow:
        // The centre sits near the rim at the pointer's angle, so the glow moves with the value.
        Radial3(kFillPaint, X(Pointer, 0.8 * Rb), Y(Pointer, 0.8 * Rb), 2 * Rb, 1, Blend(FillColor, g, 144),
                LightenColor(g, 8), LightenColor(g, -32), 96);
        break;
      case VWGT_Plain:
      default:
        Agg->FillColour(Abgr(g));
        break;
    }
  }
  void Gear() {
    if (!HasGear) return;
    // These three are set before the Drawing() test because Cap() needs Z in a measuring run too,
    // for the extent of its shadow. The face grows by one line with the level: Rg = 34 with O = L
    // = 1 gives 33 at level 0 and 34 at level 1.
    Rb = Rg - O + Fx * L;
    D = 2 * P.DentSize * Rg * (P.GearStyle == VWG_Dented ? Fx : 1.0);
    Z = P.GearStyle == VWG_Dented ? (P.DentGap + 1) * Fx : 0.0;
    if (!Drawing()) return;
    if (O > 0) {
      GearPath(O);
      FillWith(P.GearOutColor);
    }
    // The shadow goes over the outline and under the face, which is drawn next and hides the part
    // inside.
    if (P.GearShadowSize > 0) GearShadow();
    GearPath(0);
    GearTexture();
    Agg->Render(0);
    if (P.GearTexture == VWGT_BevelledGlossy)  // a light bevel along the lower half of the rim
      S.FillArc(float(Pcx), float(Pcy), float(Rb - 1.5 * L - 0.5), float(Rb - 0.25), 0, float(kPi),
                Argb(LightenColor(P.HighlightColor, 24), 0.55),
                Argb(LightenColor(P.HighlightColor, 24), 0.15), 1);
  }

  // --- 4. cap -----------------------------------------------------------------------------
  void CapShadow() {
    const uint8_t s = P.CapStyle;
    // These styles lie in the gear's own face or draw no cap, so they cast no shadow. The negated
    // comparison also turns away a negative size.
    if (!(P.CapShadowSize > 0) || s == VWC_GearBumpIn || s == VWC_GearBumpOut || s == VWC_GearHole ||
        s == VWC_GearGlow || s == VWC_GearGlass || s == VWC_Nothing || s == VWC_GearOutline)
      return;
    // The shadow is a tall ellipse moved down. With Rc = 20, L = 1 and a size of 0.1 it is 21 wide
    // and 23.1 high from a centre 2 lower, so it reaches from 21.1 above the knob's centre to 25.1
    // below it.
    const double aspect = P.CapShadowSize + 1, r = Rc + L;
    const double y = Pcy + Rc * P.CapShadowSize;
    GrowTo(Pcx - r, y - r * aspect, Pcx + r + 1, y + r * aspect + 1);
    if (Drawing()) S.FillHaloEllipse(float(Pcx), float(y), float(r), float(aspect), 0x48000000, 1, 1);
  }
  // The bump of the soft caps: rim ring in the line paint around a disc in the fill paint.
  void Bump(double c, double f) { vec::DrawRing(S, Cx, Cy, c, f); }
  // Finds the cap's radius in what the outline and the dents leave of the gear. Rg = 34, O = 1, a
  // dent size of 0.05 and a cap size of 0.8 give 25.04, rounded to 25; dents with Z = 1 take off
  // another 0.85.
  void Cap() {
    if (P.GearStyle == VWG_Dented)
      Rc = Nearest((Rg - O - P.DentSize * Rg) * P.CapSize) - Z * P.DentSize * Rg / 2;
    else if (HasGear)
      Rc = Nearest((Rg - O - P.DentSize * Rg) * P.CapSize);
    else
      Rc = Nearest(Rg * P.CapSize);
    // The plain dented gear keeps the exact value in place of the rounded one, so this has to come
    // after the general case.
    if (Plain && P.GearStyle == VWG_Dented)
      Rc = (Rg - O - P.DentSize * Rg) * P.CapSize - Z * P.DentSize * Rg / 2;
    // The bump's ring width: 0.9 of a line but at least 1.4, so L = 1 gives 1.4 and L = 2 gives
    // 1.8. Hc and the ring radius c both step inwards by half of it.
    F = std::max(0.9 * L, 1.4);
    Hc = Rc - L - F / 2 - 1.0 / 24;
    // Runs ahead of the Drawing() test, because the shadow may reach outside the knob and a
    // measuring run has to hear of it.
    CapShadow();
    if (!Drawing() || Rc <= 0) return;
    const uint32_t cap = CapColor;
    const double c = Hc - F / 2;
    const double top = Cy - Rc, bottom = Cy + Rc;
    switch (P.CapStyle) {
      case VWC_None:
        // Black with an alpha is the same premultiplied or not, so constants of this kind go to
        // the surface without Argb().
        CentredDisc(float(Rc - L), float(Rc + 0.5), 0x60000000, 1);
        break;
      case VWC_Nothing:
      case VWC_GearOutline:
        break;
      case VWC_SoftBump:
      case VWC_SoftBump2:
      case VWC_SofterBump:
      case VWC_SoftBumpDbl: {
        if (HasGear) CentredDisc(float(Hc), float(Rc + 0.79167), 0xFF000000, 0.6f);
        const bool softer = P.CapStyle == VWC_SofterBump;
        // The softer bump has about half the contrast of the others, and a cap on a gear is lit a
        // little less than one that stands alone.
        const int hi = softer ? 30 : (HasGear ? 52 : 60), lo = softer ? -6 : (HasGear ? -12 : -8);
        LinearShade(kLinePaint, Cx, top, Cx, Cy, cap, hi, lo);
        if (P.CapStyle == VWC_SoftBump)
          LinearShade(kFillPaint, Cx, top, Cx, bottom, cap, 24, -28, 0.05f);
        else
          RadialShade(kFillPaint, Cx, bottom, 2 * Rc, 4.0 / 3, cap, softer ? -16 : -28, softer ? 12 : 24,
                      0.25f);
        // Bump() uses the line paint and the fill paint as they stand, so both have to be set
        // before each call.
        Bump(c, F);
        if (P.CapStyle == VWC_SoftBumpDbl) {  // a second, smaller bump inside the first
          const double c2 = c * 0.55;
          // The light runs the other way here, dark at the top and bright at the bottom, so the
          // inner bump reads as a hollow in the outer one.
          LinearShade(kLinePaint, Cx, Cy - c2, Cx, Cy + c2, cap, -20, 30);
          RadialShade(kFillPaint, Cx, Cy - c2, 2 * c2, 4.0 / 3, cap, 20, -16, 0.25f);
          Bump(c2, F);
        }
        break;
      }
      case VWC_GearBumpIn:  // dark in the middle, light at the edge
        Disc(Rc);
        RadialShade(kFillPaint, Cx, Cy, Rc, 1, cap, -36, 28);
        Agg->Render(0);
        break;
      case VWC_GearBumpOut:  // light in the middle, dark at the edge
        Disc(Rc);
        RadialShade(kFillPaint, Cx, Cy, Rc, 1, cap, 36, -28);
        Agg->Render(0);
        break;
      case VWC_GearHole:  // a recess: dark top, lighter floor
        Disc(Rc);
        LinearShade(kFillPaint, Cx, top, Cx, bottom, cap, -72, -16);
        Agg->Render(0);
        CentredDisc(float(Rc - L), float(Rc + 0.5), 0x50000000, 1);
        break;
      case VWC_GearChrome:
      case VWC_Chrome:
        if (P.CapStyle == VWC_GearChrome)  // a chrome face set into a rim of the gear's own colour
          LinearShade(kLinePaint, Cx, top, Cx, bottom, P.GearColor | 0xFF000000u, 56, -44);
        else
          Linear3(kLinePaint, Cx, top, Cx, bottom, LightenColor(cap, 90), LightenColor(cap, -50),
                  LightenColor(cap, 50), 140);
        Linear3(kFillPaint, Cx, top, Cx, bottom, LightenColor(cap, 70), LightenColor(cap, -40),
                LightenColor(cap, 30), 120);
        Bump(c, F);
        break;
      case VWC_Chrome2:  // light from the upper left
        Radial3(kFillPaint, Cx - 0.5 * Rc, Cy - 0.5 * Rc, 1.8 * Rc, 1, LightenColor(cap, 100), cap,
                LightenColor(cap, -50), 90);
        LinearShade(kLinePaint, Cx - Rc, top, Cx + Rc, bottom, cap, 60, -60);
        Bump(c, F);
        break;
      case VWC_Chrome3:  // bands across
        Linear3(kFillPaint, Cx - Rc, Cy, Cx + Rc, Cy, LightenColor(cap, -40), LightenColor(cap, 90),
                LightenColor(cap, -40));
        LinearShade(kLinePaint, Cx, top, Cx, bottom, cap, 70, -50);
        Bump(c, F);
        break;
      case VWC_Chrome4:  // diagonal band
        Linear3(kFillPaint, Cx - Rc, top, Cx + Rc, bottom, LightenColor(cap, 80), LightenColor(cap, -60),
                LightenColor(cap, 60), 128);
        Linear3(kLinePaint, Cx + Rc, top, Cx - Rc, bottom, LightenColor(cap, 80), LightenColor(cap, -40),
                LightenColor(cap, 40));
        Bump(c, F);
        break;
      case VWC_Chrome5:  // a bright ring around a dark mirror
        Radial3(kFillPaint, Cx, Cy, c, 1, LightenColor(cap, -60), LightenColor(cap, -10),
                LightenColor(cap, 90), 170);
        LinearShade(kLinePaint, Cx, bottom, Cx, top, cap, 80, -30);
        Bump(c, F);
        break;
      case VWC_Chrome6:  // dark chrome
        Linear3(kFillPaint, Cx, top, Cx, bottom, LightenColor(cap, -10), LightenColor(cap, -80),
                LightenColor(cap, 20), 150);
        LinearShade(kLinePaint, Cx, top, Cx, bottom, cap, 20, -90);
        Bump(c, 1.5 * F);
        break;
      case VWC_Bevelled:
      case VWC_BevelledArtua: {
        const bool artua = P.CapStyle == VWC_BevelledArtua;
        if (artua) CentredDisc(float(Rc - L), float(Rc + 0.5), 0xA0000000, 1);
        LinearShade(kLinePaint, Cx, top, Cx, bottom, cap, 48, -48);
        LinearShade(kFillPaint, Cx, top, Cx, bottom, cap, -16, 16);
        Bump(artua ? c - F : c, artua ? 2 * F : F);
        break;
      }
      case VWC_GearGlow:
        // The halo reaches 2 L beyond the cap, and its strength goes from 0.25 at level 0 to 0.85
        // at level 1. The disc painted next covers its middle.
        S.FillHalo(float(Pcx), float(Pcy), float(0.6 * Rc), float(Rc + 2 * L), Argb(FillColor),
                   float(0.25 + 0.6 * Fx), 2);
        Disc(0.75 * Rc);
        RadialShade(kFillPaint, Cx, Cy - 0.75 * Rc, 1.6 * Rc, 1, cap, 30, -20);
        Agg->Render(0);
        break;
      case VWC_GearGlass:
        Disc(Rc);
        RadialShade(kFillPaint, Cx, bottom, 2 * Rc, 1, LightenColor(cap, 0) & 0x00FFFFFF, 0, 40);
        Agg->FillColour(Abgr(cap, 0.45));
        Agg->Render(0);
        Agg->NewPath();
        // The reflection lies in the upper half, from 0.8 Rc to 0.1 Rc above the centre.
        Agg->AddEllipse(Cx, Cy - 0.45 * Rc, 0.6 * Rc, 0.35 * Rc, 1);
        LinearShade(kFillPaint, Cx, top, Cx, Cy, 0x40FFFFFF, 0, -64);
        Agg->Render(0);
        break;
      case VWC_ColorRing:
        CentredDisc(float(Rc - 1.5 * L), float(Rc + 0.5), Argb(FillColor), 1);
        // The disc overlaps the ring by half a pixel, so no seam shows between their soft edges.
        CentredDisc(0, float(Rc - 1.5 * L + 0.5), Argb(cap), 1);
        break;
      case VWC_LEDRing: {
        CentredDisc(0, float(Rc + 0.5), Argb(LightenColor(cap, -20)), 1);
        const int leds = std::max(8, 2 * ClampDentCount(P.DentCount));
        const double at = Rc - 2.5 * L, rl = std::max(1.0, 0.07 * Rc) + 0.5;
        for (int i = 0; i < leds; ++i) {
          // With a gap the first and the last light stand at the two ends: of 24 lights the last
          // is at 23 / 23. Without one, position 1 is position 0 again, so the last stands at 23 /
          // 24 to avoid two on one spot.
          const double pos = double(i) / (Gap() ? leds - 1 : leds);
          const double a = PointerAngle(pos, P.StartAngle, P.EndAngle);
          // An empty fill lights none; without the span test the tolerance in InFill would light
          // the one at the pointer.
          const bool lit = Fill.Span() > 1e-9 && InFill(a);
          S.FillDisc(float(PX(a, at)), float(PY(a, at)), 0, float(rl), Argb(lit ? FillColor : RailShade), 1);
        }
        break;
      }
      case VWC_Flat:
        CentredDisc(0, float(Rc + 0.5), Argb(cap), 1);
        break;
      case VWC_Retro: {  // concentric grooves
        CentredDisc(0, float(Rc + 0.5), Argb(cap), 1);
        // The grooves stop at a quarter of the radius. Sane() keeps the line width at 0.25 or
        // more, so each step is at least 0.625 and the loop ends.
        for (double r = Rc - 1.5 * L; r > 0.25 * Rc; r -= 2.5 * L)
          CentredDisc(float(r - 0.6 * L), float(r + 0.5), 0x38000000, 1);
        break;
      }
      default:
        break;
    }
  }

  // --- 5. pointer -------------------------------------------------------------------------
  void PointerLayer() {
    if (!Drawing() || P.PointerStyle == VWP_None || P.PointerStyle >= kPointerStyleCount) return;
    const double opacity = Disabled ? 1.0 / 3 : 1.0;
    const uint32_t color = HasVectorOption(P.VectorOptions, vwPointerWithGearColor) ? P.GearColor : FillColor;
    const bool onGear = HasGear && !HasVectorOption(P.VectorOptions, vwPointerOnCap);
    // With a gear this is the tip of the raised tooth under the pointer, without one the radius
    // the rail left.
    const double edge = HasGear ? Rb + D * P.PointerDentSize / 2 : Rg;
    // The span line pointers use: from the cap to the gear edge, or across the cap.
    const double r0 = onGear ? Rc - L / 2 : 0.3 * Rc, r1 = onGear ? edge : Rc - L;
    // May be zero or negative when the cap covers the gear's rim; the styles that use it then draw
    // nothing.
    const double len = r1 - r0;
    const double lw = L + 0.5;
    switch (P.PointerStyle) {
      case VWP_LongLine:
        if (len > 0) Line(Pointer, r0, r1, lw, color, opacity);
        break;
      case VWP_LongLineArtua:
        if (len > 0) Line(Pointer, r0, r1, 3 * L + 0.5, color, opacity);
        break;
      case VWP_ShortLine:
        // Covers from 35 to 75 percent of the span: from 20 to 30 it runs between 23.5 and 27.5.
        if (len > 0) Line(Pointer, r0 + 0.35 * len, r1 - 0.25 * len, lw, color, opacity);
        break;
      case VWP_LongestLine:
        // Starts at the centre and so crosses the cap. It appears when the pointer belongs on the
        // cap or there is no gear.
        if (!onGear) Line(Pointer, 0, std::max(edge, Rc), lw, color, opacity);
        break;
      case VWP_BevelledLine:
        if (!onGear && len > 0) {  // a groove: dark line with a light edge below it
          const double off = 0.5 * L;
          S.DrawLineAA(float(PX(Pointer, r0) + off), float(PY(Pointer, r0) + off),
                       float(PX(Pointer, r1) + off), float(PY(Pointer, r1) + off), float(lw),
                       Argb(LightenColor(CapColor, 60)), kBothEndsIn, float(opacity));
          Line(Pointer, r0, r1, lw, LightenColor(CapColor, -70), opacity);
          Line(Pointer, r0, r1, 0.5 * L + 0.5, color, opacity);
        }
        break;
      case VWP_Dot:
      case VWP_GlowDot:
      case VWP_Hole: {
        double at, rd;
        // On the rim the dot sits midway and fits into it: Rc = 25, edge = 35 and R = 50 put it at
        // 30 with a radius of 0.85 * 5 + 0.5 = 4.75. If the cap leaves no rim, the dot moves onto
        // the cap.
        if (onGear && edge > Rc) {
          at = (Rc + edge) / 2;
          rd = std::max(1.0, std::min((edge - Rc) / 2, 0.12 * R)) * 0.85 + 0.5;
        } else {
          at = 0.7 * Rc;
          rd = std::max(1.0, 0.11 * Rc) + 0.5;
        }
        if (P.PointerStyle == VWP_Hole) {
          // The hole widens by half as the level goes from 0 to 1. It is a path, so it takes X()
          // and Y(), while the dot below is a surface call and takes PX() and PY().
          const double rh = (rd - 0.5) * (1 + 0.5 * Fx);
          Agg->NewPath();
          Agg->AddEllipse(X(Pointer, at), Y(Pointer, at), rh, rh, 1);
          LinearShade(kFillPaint, 0, Y(Pointer, at) - rh, 0, Y(Pointer, at) + rh, CapColor, -80, 10);
          Agg->Render(0);
          break;
        }
        if (P.PointerStyle == VWP_GlowDot)
          S.FillHalo(float(PX(Pointer, at)), float(PY(Pointer, at)), float(rd - 0.5), float(2.6 * rd),
                     Argb(color), float(0.55 * opacity), 2);
        S.FillDisc(float(PX(Pointer, at)), float(PY(Pointer, at)), 0, float(rd), Argb(color), float(opacity));
        break;
      }
      default:
        break;
    }
  }

  TDIB& S;
  const TParams_VectorWheel& P;
  TRect* Out;
  // Borrowed, not owned. GearShadow points it at the scratch surface's renderer for a while and
  // puts it back.
  TAggRenderer* Agg;
  double W = 0, Cx = 0, Cy = 0, R = 0, Pcx = 0, Pcy = 0, L = 1, T = 1, Hh = 1, Fx = 0;
  bool Disabled = false, OnPause = false, HasGear = false, Plain = false;
  double Pointer = 0;
  TFillRange Fill;
  uint32_t FillColor = 0, CapColor = 0, RailShade = 0;
  // Filled in as the layers run, O already in the constructor. Without a gear Rb, D and Z keep
  // these zeros, and the cap and pointer code takes its other branches.
  double O = 0, Rg = 0, Rb = 0, D = 0, Z = 0, Rc = 0, F = 0, Hc = 0;
};

}  // namespace

namespace {
// The record as painted: what is not a finite number takes its default, positions and levels
// are held to 0..1, pauses outside 0..1 are left out, and sizes stay within what a surface
// can have. A handler of OnAdjustParams may write anything; the paint stays sound.
TParams_VectorWheel Sane(const TParams_VectorWheel& in, std::vector<double>& pauses) {
  static const TParams_VectorWheel defaults;
  TParams_VectorWheel p = in;
  auto fix = [](float& v, float d) {
    if (!std::isfinite(v)) v = d;
  };
  fix(p.GearSize, defaults.GearSize);
  fix(p.CapSize, defaults.CapSize);
  fix(p.DentSize, defaults.DentSize);
  fix(p.PointerDentSize, defaults.PointerDentSize);
  fix(p.DentGap, defaults.DentGap);
  fix(p.GearShadowSize, defaults.GearShadowSize);
  fix(p.CapShadowSize, defaults.CapShadowSize);
  fix(p.StartAngle, defaults.StartAngle);
  fix(p.EndAngle, defaults.EndAngle);
  fix(p.LineWidth, 1);
  fix(p.ThinLineWidth, 1);
  fix(p.HalfLine, 1);
  fix(p.Scale, 1);
  // The lower limits also matter to the painter's arithmetic: mark sizes, ring widths and the
  // groove spacing are multiples of these widths and must stay above zero.
  p.LineWidth = std::clamp(p.LineWidth, 0.25f, 64.0f);
  p.ThinLineWidth = std::clamp(p.ThinLineWidth, 0.25f, 64.0f);
  p.HalfLine = std::clamp(p.HalfLine, 0.25f, 64.0f);
  // Shadows wider than the knob blur nothing more into view.
  p.GearShadowSize = std::min(p.GearShadowSize, 16.0f);
  p.CapShadowSize = std::min(p.CapShadowSize, 16.0f);
  // Tested before the clamp, because a NaN compares false with both limits and would come through
  // it unchanged.
  p.FXLevel = std::isfinite(p.FXLevel) ? std::clamp(p.FXLevel, 0.0f, 1.0f) : 0.0f;
  p.DisplayPos = std::isfinite(p.DisplayPos) ? std::clamp(p.DisplayPos, 0.0, 1.0) : 0.0;
  p.DentCount = ClampDentCount(p.DentCount);
  pauses.clear();
  int32_t resting = -1;
  for (size_t i = 0; i < in.PausePositions.size(); ++i) {
    const double v = in.PausePositions[i];
    // Written as a negation so that a NaN is left out too.
    if (!(v >= 0 && v <= 1)) continue;
    // The resting index has to follow the shorter list. From 0.2, 1.5, 0.7 with index 2 the list
    // becomes 0.2, 0.7 and the index 1. If the resting pause itself is dropped, the index stays -1
    // and no mark is lit.
    if (int64_t(i) == in.RestingPause) resting = int32_t(pauses.size());
    pauses.push_back(v);
  }
  p.PausePositions = pauses;
  p.RestingPause = resting;
  return p;
}
}  // namespace

// Draws when `outside` is null. Otherwise it leaves the surface alone and widens the given
// rectangle, which the caller must have set to a starting box, since it is merged and not
// replaced.
void PaintVectorWheel(TDIB& surface, const TParams_VectorWheel& params, TRect* outside) {
  // An empty or oversized knob is refused before any work; a measuring caller then finds its
  // rectangle unchanged.
  if (params.Width <= 0 || params.Height <= 0 || params.Width > 32767 || params.Height > 32767) return;
  std::vector<double> pauses;
  const TParams_VectorWheel sane = Sane(params, pauses);
  TWheelPainter painter(surface, sane, outside);
  if (!painter.Ready()) return;
  // Puts the renderer into the state that the layers count on, whatever the drawing before left
  // behind. The painter fetched its renderer with the same call, so this relies on both calls
  // giving the same one.
  if (auto* r = outside ? nullptr : vec::VectorRenderer(surface)) {
    r->BlendMode(vec::bmNormal);
    r->NoLine();
    r->FillRule(0);
  }
  painter.Paint();
}

}  // namespace vb
