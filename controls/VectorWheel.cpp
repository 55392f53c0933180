/*
 * Turns the knob's stored look and state into pixels, and mouse coordinates into values or
 * stepping speeds. Setters store a change and ask for a redraw; those that can move the pause
 * marks first call UpdateOutside, because the marks may reach beyond the bounds. Paint and
 * UpdateOutside share one path: Params collects the fields into a record, OnAdjustParams may alter
 * it, and PaintVectorWheel draws it on the real surface or measures it on a scratch one.
 */
#include "controls/VectorWheel.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "forms/QuickDispMetrics.h"

namespace vb {

namespace {

int32_t Nearest(double x) { return int32_t(std::nearbyint(x)); }

}  // namespace

TVectorWheel::TVectorWheel(TComponent* owner) : TBaseVectorWheel(owner) {
  SetPaintFlags(PaintFlags() | qfNoFlicker | qfKeepHandle | qfTransparent);
  FOutside = {0, 0, Width(), Height()};
}

TVectorWheel::~TVectorWheel() = default;

const TMessageMap& TVectorWheel::ClassMessages() {
  static const TMessageEntry e[] = {On<&TVectorWheel::CMHitTest>(CM_HITTEST)};
  static const TMessageMap m{&TBaseVectorWheel::ClassMessages(), e, std::size(e)};
  return m;
}

// --- properties ----------------------------------------------------------------------------

void TVectorWheel::SetStyle(uint8_t& field, uint8_t v) {
  if (field == v) return;
  field = v;
  Redraw();
}

void TVectorWheel::SetPauseStepStyle(uint8_t v) {
  if (v == FPauseStepStyle) return;
  FPauseStepStyle = v;
  // The redraw below is still needed, since UpdateOutside invalidates nothing when the measured
  // rectangle stays the same.
  UpdateOutside();
  Redraw();
}

void TVectorWheel::SetSize(float& field, float v) {
  if (field == v) return;
  field = v;
  Redraw();
}

void TVectorWheel::SetDentCount(int32_t v) {
  const TVectorWheelDentCount n = ClampDentCount(v);
  // Compared after clamping, so asking for 40 when the count is already 28 causes no redraw.
  if (n == FDentCount) return;
  FDentCount = n;
  Redraw();
}

void TVectorWheel::SetStartAngle(float v) {
  if (v == FStartAngle) return;
  FStartAngle = v;
  UpdateOutside();
  Redraw();
}

void TVectorWheel::SetEndAngle(float v) {
  if (v == FEndAngle) return;
  FEndAngle = v;
  UpdateOutside();
  Redraw();
}

void TVectorWheel::SetColorIndexed(int32_t index, uint32_t v) {
  if (index < vwcFill || index > vwcCapPressed) return;
  // The alpha is forced before the comparison, so setting 0x4D483F over a stored 0xFF4D483F counts
  // as unchanged.
  if (index == vwcGear) v |= 0xFF000000u;
  if (FColors[index] == v) return;
  FColors[index] = v;
  if (index == vwcGear) FHighlightColor = HighlightFromGearOutline(FGearOutColor);
  Redraw();
}

void TVectorWheel::SetKnobColor(uint32_t v) {
  SetRailColor(v);
  SetColorIndexed(vwcGear, v);
  // The cap keeps v as given, without the gear's forced alpha, so KnobColor returns exactly what
  // was set.
  SetColorIndexed(vwcCap, v);
}

void TVectorWheel::SetGearOutColor(uint32_t v) {
  FGearOutColor = v;
  FHighlightColor = HighlightFromGearOutline(v);
  Redraw();
}

void TVectorWheel::SetRailColor(uint32_t v) {
  // Returning here also keeps a separately set gear outline: only a real change of rail colour
  // derives a new one, and only while vwAutoGearOutColor is clear.
  if (v == FRailColor) return;
  TBaseVectorWheel::SetRailColor(v);
  if (!(FVectorOptions & VectorBit(vwAutoGearOutColor))) SetGearOutColor(GearOutlineFromRail(v));
}

// --- geometry -------------------------------------------------------------------------------

bool TVectorWheel::ValueAt(int32_t x, int32_t y, int32_t& value) {
  if (HasOption(wwNoRightClick)) return false;
  value = ValueAtPoint(x, y, Width(), Height(), FMin, FMax, FStartAngle, FEndAngle);
  return true;
}

void TVectorWheel::CMHitTest(TMessage& m) {
  // The inherited test decides first; the round test can only take a hit away, never add one.
  Inherited(ClassMessages(), m);
  if (!m.Result || !PreciseHitTest()) return;
  const TPoint p = PointFromLParam(m.LParam);
  if (!PreciseHit(p.X, p.Y, Width(), Height(), FHotSideX, FHotSideY)) m.Result = HTNOWHERE;
}

// The sign gives the direction, positive near the top, and the size grows towards the edge. For a
// 29 by 29 knob without hot sides, zone is 9 and margin 4: coordinate 0 gives 4, 3 gives 1, 25
// gives -1 and 28 gives -4. From 4 to 8 and from 20 to 24 the result is 0, but once stepping runs
// it is held at 1 or -1, so a small move inwards doesn't stop it.
int32_t TVectorWheel::IncrementZone(int32_t coordinate) {
  if (!HasOption(wwIncMode)) return 0;
  const int32_t top = -FHotSideY, bottom = std::min(Width(), Height()) + FHotSideY;
  const int32_t size = bottom - top;
  const int32_t zone = std::max(size / 3, 4), margin = std::max(size / 8, 4);
  const bool stepping = FDragState >= kDragStepping;
  if (coordinate < top + zone) {
    const int32_t r = top + margin - coordinate;
    return stepping ? std::max(1, r) : std::max(0, r);
  }
  if (coordinate >= bottom - zone) {
    const int32_t r = -(coordinate - (bottom - margin - 1));
    return stepping ? std::min(-1, r) : std::min(0, r);
  }
  return 0;
}

int32_t TVectorWheel::PauseMarkState() const {
  return PauseMarkStateOf(!FPauses.empty(), FPauseStepStyle, FIgnorePauses);
}

void TVectorWheel::SetPressed(bool on) {
  TBaseVectorWheel::SetPressed(on);
  Redraw();
}

void TVectorWheel::Resize() {
  if (FVectorOptions & VectorBit(vwRaiseCap)) {
    // The dent size becomes negative for a cap narrower than the knob: width 100 and cap size 0.8
    // give c = 80 and -0.25. The minimum of 1 keeps the division valid at zero width.
    const double c = std::max(1, Nearest(Width() * double(FCapSize)));
    FDentSize = float((c - Width()) / c);
  }
  TBaseVectorWheel::Resize();
  UpdateOutside();
}

void TVectorWheel::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  const int32_t oldWidth = Width();
  TBaseVectorWheel::ChangeScale(m, d, scalePosition);
  // An odd knob stays odd (and an even one even): its centre stays on a pixel centre.
  if (((Width() ^ oldWidth) & 1) == 0) return;
  // Both sides take the old width's parity: 29 scaled to 44 becomes 45, and 30 scaled to 45
  // becomes 44.
  const int32_t parity = oldWidth & 1;
  SetBoundsAligning(*this, Left(), Top(), (Width() & ~1) | parity, (Height() & ~1) | parity);
}

// --- painting -----------------------------------------------------------------------------------

TParams_VectorWheel TVectorWheel::Params() const {
  TParams_VectorWheel p;
  p.Width = Width();
  p.Height = Height();
  p.PauseStepStyle = FPauseStepStyle;
  p.RailStyle = FRailStyle;
  p.GearStyle = FGearStyle;
  p.GearTexture = FGearTexture;
  p.CapStyle = FCapStyle;
  p.PointerStyle = FPointerStyle;
  p.RailColor = FRailColor;
  p.RailRingColor = FRailRingColor;
  p.FillColor = FColors[vwcFill];
  p.FillPressedColor = FColors[vwcFillPressed];
  p.GearColor = FColors[vwcGear];
  p.GearOutColor = FGearOutColor;
  p.CapColor = FColors[vwcCap];
  p.CapPressedColor = FColors[vwcCapPressed];
  p.HighlightColor = FHighlightColor;
  p.GearSize = FGearSize;
  p.CapSize = FCapSize;
  p.DentSize = FDentSize;
  p.PointerDentSize = FPointerDentSize;
  p.DentGap = FDentGap;
  p.GearShadowSize = FGearShadowSize;
  p.CapShadowSize = FCapShadowSize;
  p.DentCount = FDentCount;
  p.StartAngle = FStartAngle;
  p.EndAngle = FEndAngle;
  p.DisplayPos = FDisplayPos;
  p.FXLevel = FFXLevel;
  p.Pressed = FPressed;
  p.Options = FOptions;
  p.VectorOptions = FVectorOptions;
  const bool endless = HasOption(wwEndless);
  FPausePositions.clear();
  p.RestingPause = -1;
  for (size_t i = 0; i < FPauses.size(); ++i) {
    // The vb:: is required: the inherited member PositionOf, which takes one value, would
    // otherwise hide this function.
    FPausePositions.push_back(vb::PositionOf(FPauses[i], FMin, FMax, endless));
    // Stays -1 while the drag ignores pauses or the value is on none; with pauses 0, 50, 100 and
    // value 50 it is 1.
    if (FPauses[i] == FValue && !FIgnorePauses) p.RestingPause = int32_t(i);
  }
  p.PausePositions = FPausePositions;
  p.PauseMarkState = PauseMarkState();
  p.Ruler = FRuler;
  const TQuickControlCanvasEx* c = QuickCanvas();
  // Without a canvas or its metrics, the record keeps its own default line widths and scale.
  if (const TDispMetrics* dm = c ? c->DispMetrics() : nullptr) {
    p.LineWidth = float(dm->LineWidth());
    p.ThinLineWidth = float(dm->ThinLineWidth());
    p.HalfLine = dm->HalfLineScale();
    p.Scale = dm->GuiScale();
  }
  return p;
}

void TVectorWheel::Paint() {
  const TQuickControlCanvasEx* c = QuickCanvas();
  TDIB* surface = c ? c->Surface() : nullptr;
  if (!surface) return;
  TParams_VectorWheel p = Params();
  // The handler changes a local record, so its adjustments last for this paint and the properties
  // stay as they are.
  OnAdjustParams(this, p);
  PaintVectorWheel(*surface, p);
}

void TVectorWheel::UpdateOutside() {
  // An OnAdjustParams handler that sets an angle or the pause style would come back here; the flag
  // stops that recursion.
  if (FMeasuring) return;
  FMeasuring = true;
  TRect r{0, 0, Width(), Height()};
  {
    TDIB scratch(1, 1, 32);
    TParams_VectorWheel p = Params();
    OnAdjustParams(this, p);
    PaintVectorWheel(scratch, p, &r);
  }
  FMeasuring = false;
  if (r == FOutside) return;
  // The old area is invalidated before it is overwritten, otherwise marks drawn outside a now
  // smaller rectangle could remain on screen.
  InvalidateInRoot(FOutside);
  FOutside = r;
  InvalidatePaintList(this);
  InvalidateInRoot(FOutside);
}

void TVectorWheel::Randomize() {
  // One generator with a fixed seed serves every knob, so the sequence of looks repeats from run
  // to run.
  static std::minstd_rand random(0x5EED);
  const auto pick = [&](int n) { return uint8_t(std::uniform_int_distribution<int>(0, n - 1)(random)); };
  const auto between = [&](double lo, double hi) {
    return float(std::uniform_real_distribution<double>(lo, hi)(random));
  };
  const auto colour = [&] { return uint32_t(std::uniform_int_distribution<uint32_t>(0, 0xFFFFFF)(random)); };
  FPauseStepStyle = pick(kPauseStepStyleCount);
  FRailStyle = pick(kRailStyleCount);
  FGearStyle = pick(kGearStyleCount);
  FGearTexture = pick(kGearTextureCount);
  FCapStyle = pick(kCapStyleCount);
  FPointerStyle = pick(kPointerStyleCount);
  FGearSize = between(0.6, 1.0);
  FCapSize = between(0.5, 1.0);
  FDentSize = between(0.0, 0.2);
  FDentCount = ClampDentCount(1 + pick(kMaxDentCount));
  FRulerBigSteps = pick(12);
  FRulerSmallSteps = pick(6);
  // The ruler must be rebuilt before UpdatePauses, which can take the pauses from it, and the
  // pauses must be current before UpdateOutside measures their marks.
  FRuler = BuildRuler(FRulerBigSteps, FRulerSmallSteps, 0);
  SetFillColor(colour());
  SetFillPressedColor(colour());
  SetGearColor(colour());
  SetCapColor(colour());
  SetRailColor(colour());
  UpdatePauses();
  UpdateOutside();
  Redraw();
}

}  // namespace vb
