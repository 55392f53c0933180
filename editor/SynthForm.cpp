/*
 * Builds the two-knob editor, draws its wallpaper and meter, and passes knob edits on to the
 * plug-in link. The constructor lays the controls out at design size; FormCreate then translates
 * the texts, indexes the knobs by Tag, scales the panel and paints the background. Peaks go from
 * MeterTick through PushPeaks into the meter control, which calls back PeakMeterPaint to draw the
 * bars. FMeter ties these together: it is computed from the design height before scaling, and
 * PaintBackground then replaces its two line fields with the rows of the printed ticks, which the
 * bars use as colour boundaries.
 */
#include "editor/SynthForm.h"

#include "editor/SynthRes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "forms/QuickDispMetrics.h"
#include "graphics/QuickFontDIB.h"
#include "util/ColorOps.h"
#include "util/SysUtils.h"

namespace vb {

namespace {

// Round to nearest, halves to even, held inside the 32-bit range.
int32_t Nearest(double v) noexcept {
  // The clamp comes before the cast because converting a double outside the int32_t range is
  // undefined. Nearest(2.5) is 2 and Nearest(3.5) is 4.
  const double r = std::nearbyint(EnsureRangeF(v, -2147483648.0, 2147483647.0));
  return static_cast<int32_t>(r);
}

// r(x) = nearest(x - 0.49999997): the GUI scale's rounding of designed lengths.
int32_t R(double v) noexcept { return RoundDown(v); }

}  // namespace

// ---- geometry and values ---------------------------------------------------------------

TMeterGeometry TMeterGeometry::FromDesign(int32_t height, double scale) noexcept {
  // For height 118 at scale 1, step is 117 / 7 = 16.71, so Range = 118 - 6 = 112, ZeroDBHeight =
  // 112 - 17 = 95, MinusSixDBLine = 33 and ZeroDBValue = 95 * 65536 / 112 = 55588. The lower
  // bounds on height and Range keep the step positive and the later divisions by Range valid.
  TMeterGeometry g;
  const double step = double(std::max(height, 2) - 1) / 7.0;  // pixels per 6 dB
  g.PixelsPerDB = float(step / 6.0);
  g.Range = std::max(1, height - 2 * R(3.0 * scale));
  g.ZeroDBHeight = g.Range - Nearest(step);
  g.MinusSixDBLine = Nearest(2.0 * step);
  // The product is taken in 64 bits because it passes the 32-bit range once ZeroDBHeight reaches
  // 32768.
  g.ZeroDBValue = int32_t(int64_t(g.ZeroDBHeight) * kMeterMax / g.Range);
  return g;
}

int32_t MeterValue(const TMeterGeometry& g, float peak) noexcept {
  // Written as a negation so that a NaN peak, which fails every comparison, also gives 0.
  if (!(peak > 0)) return 0;
  // In the 118-pixel example k is about 32601, so a peak of 0.5 gives -9814 + 55588 = 45774. Quiet
  // peaks go below 0: 0.001 gives about -42214.
  const double k = double(g.PixelsPerDB) * 20.0 * kMeterMax / double(g.Range);
  // An infinite or huge peak (a broken input signal) must still give a number: a full bar.
  const double v = EnsureRangeF(std::log10(double(peak)) * k, -1073741824.0, 1073741824.0);
  // The limits of 2^30 either way leave room to add the 0 dB value without overflow.
  return Nearest(v) + g.ZeroDBValue;
}

std::optional<std::string> ParamValueText(int32_t index, int32_t value, TTranslateText translate) {
  switch (index) {
    case 0:
      // The knob's -128 ... 128 becomes -1 ... 1; -64, for instance, is passed as -0.5.
      return PanText(double(value) / 128.0, translate);
    case 1:
      return VolumeText(value);
    default:
      return std::nullopt;
  }
}

// ---- the background ----------------------------------------------------------------------

std::unique_ptr<TQuickFont> CreateScaleFont() {
  auto f = std::make_unique<TQuickFont>();
  f->SetName("Arial");
  // Only a starting height: PaintSynthBackground sets a new one before each number it draws.
  f->SetHeight(9);
  f->SetFlags(f->Flags() | 0x100);
  return f;
}

void DrawTwoColourLine(TDIB& s, int32_t x1, int32_t x2, int32_t y, uint32_t c1, uint32_t c2) {
  for (int32_t x = x1; x < x2; ++x) {
    const uint32_t c = ((x - x1) & 1) ? c2 : c1;
    const int32_t a = int32_t(c >> 24);
    // The alpha byte moves into the opacity argument and the colour itself is made opaque, so the
    // alpha is not applied twice. Opacity counts to 256, hence 255 is raised to 256 for full
    // cover, while 0x80 stays 128, one half.
    s.FillRect({x, y, x + 1, y + 1}, c | 0xFF000000u, a == 255 ? 256 : a);
  }
}

TMeterLines PaintSynthBackground(TDIBmp& wallpaper, const TSynthBackgroundLayout& layout,
                                 TQuickFont& scaleFont, TMeterLines lines) {
  const double s = layout.Scale;
  const int32_t s1 = R(s);
  wallpaper.SetFormat(std::max(layout.Width, 1), std::max(layout.Height, 1), 32);
  wallpaper.ResetClipRect();
  const TRect all = wallpaper.BoundsRect();
  wallpaper.FillRect(all, 0xFF7B8489);

  // A soft light from the top middle, reaching the bottom corners.
  const double w = std::max(1.0, double(layout.Width) / 2.0);
  // The vertical stretch of Height / w makes a bottom corner count as w across and w down from the
  // centre, a distance of w times the square root of 2, which is the radius given.
  wallpaper.FillHaloEllipse(float(w), 0.0f, float(w * kSqrt2), float(double(layout.Height) / w), 0xFFA0A0A0,
                            0.6f, 0.0f);

  // The scale's ground.
  const TRect& m = layout.Meter;
  wallpaper.FillRect(m, 0xFF000000);
  // The inset of s1 leaves the black fill showing as a thin frame.
  wallpaper.FillGradientV({m.Left + s1, m.Top + s1, m.Right - s1, m.Bottom - s1}, 0xFF464C50, 0xFF2D3134, 256,
                          0);

  // Ticks every 3 dB from +3 dB down to -39 dB, on the printed (not linear) dB curve,
  // numbered where there is room.
  const double range = double(std::max(layout.Range, 1));
  const double ln42 = std::log(42.0);
  const int32_t f = Nearest(0.2 * m.Width());
  const int32_t centre = m.Left + m.Width() / 2;
  const int32_t numberDrop = s1 + Nearest(layout.CaptionFontHeight * 0.125);
  const int32_t labelRoom = R(8.0 * s);
  bool labelDrawn = false;
  int32_t lastLabelY = 0, lastTickY = 0;
  // Each step is 3 dB, so i = -1 is +3 dB, i = 0 is 0 dB and i = 13 is -39 dB.
  for (int32_t i = -1; i <= 13; ++i) {
    const double a = std::pow(10.0, -3.0 * i / 20.0);
    // At 0 dB a is 1 and the logarithms cancel, which puts the tick 15% of the range from the top.
    // With a range of 112 the ticks for 0, -3 and -6 dB fall on rows 17, 25 and 34.
    const int32_t fromTop = Nearest(range - 0.85 * range * std::log(1.0 + 41.0 * a) / ln42);
    const int32_t y = R(fromTop * s) + m.Top;
    // The +3 dB tick gets no number and the 0 dB tick is sure of one. In the example at scale 1,
    // -3 dB is only 8 rows below 0 dB, not more than the 8 required, so it stays bare and -6 dB is
    // numbered.
    if (i >= 0 && (!labelDrawn || y - lastLabelY > labelRoom)) {
      const int32_t gap = y - lastTickY;
      // Half the distance to the previous tick, but at least 9 design pixels and at most 12, or 10
      // from i = 4 on. For 0 dB in the example the gap is 9, so the floor of 9 applies.
      const int32_t height =
          EnsureRange(std::min(R((i < 4 ? 12 : 10) * s), std::max(R(9.0 * s), Nearest(gap / 2.0))), 1, 1000);
      scaleFont.SetHeight(height);
      const std::u16string text = [&] {
        // The numbers are printed without a sign. They are plain ASCII digits, so widening them
        // one by one to UTF-16 is correct.
        const std::string n = std::to_string(std::abs(i) * 3);
        return std::u16string(n.begin(), n.end());
      }();
      const int32_t left = m.Left + R(s / 2.0), top = y + numberDrop;
      TRect box{left, top, left + m.Width(), top + height};
      DrawText(wallpaper, scaleFont, text.c_str(), box, 10, 0xFFFFFFFF, i == 0 ? 184 : 120);
      labelDrawn = true;
      lastLabelY = y;
      // Taking the boundaries from the printed ticks lets the bars change colour beside the
      // numbers. Both are counted from the meter's top: rows 16 and 34 in the example.
      if (i == 0) lines.ZeroDB = y - s1 - m.Top;
      if (i == 2) lines.MinusSixDB = y - m.Top;
    }
    const uint32_t c1 = i == 0 ? 0x80C0C0C0 : 0x80919191, c2 = 0x80808080;
    // Two short dashes, one under each bar. For a meter 46 wide f is 9 and the dashes cover
    // columns 9 to 14 and 32 to 37, ends exclusive.
    DrawTwoColourLine(wallpaper, m.Left + f, centre - f, y, c1, c2);
    DrawTwoColourLine(wallpaper, centre + f, m.Right - f, y, c1, c2);
    lastTickY = y;
  }
  return lines;
}

// ---- the meter -------------------------------------------------------------------------------

void CopyWallpaperUnder(const TDIB& wallpaper, const TRect& meterInPanel, TDIB& target) {
  if (wallpaper.BitCount() == 32 && target.BitCount() == 32)
    wallpaper.BlendTo(target, 0, 0, meterInPanel, 256);
  else
    wallpaper.CopyTo(target, 0, 0, meterInPanel);
}

void PaintMeterBars(TDIB& target, const TMeterBarsInput& in) {
  // Weights for the marker's rows, padded with a zero at both ends so that each row can
  // interpolate between two neighbouring entries.
  static constexpr int32_t kHoldProfile[4] = {0, 192, 192, 0};
  const uint32_t holdColour = 0xFF000000u | AddToChannels(0xF0C44D, -40);
  const double s = in.Scale;
  const int32_t H = in.Height, s1 = R(s);
  // A 46-pixel meter at scale 1 gives cw = 22 and a side inset of 4; with the first bar moved one
  // pixel right, the bars cover columns 5 to 19 and 27 to 41, ends exclusive.
  const int32_t cw = (in.Width - s1) / 2;
  const int32_t sideInset = R(3.0 * s) + s1, endInset = R(2.0 * s);
  for (int32_t c = 0; c < 2; ++c) {
    TRect bar{(cw + s1) * c, 0, (c + 1) * cw + c * s1, H};
    bar.Left += sideInset;
    bar.Right -= sideInset;
    bar.Top += endInset;
    bar.Bottom -= endInset;
    if (c == 0) bar = bar.Offset(s1, 0);

    // Rows count downwards, so a higher level gives a smaller top: level 80.25 in a height of 118
    // gives 38.
    int32_t top = std::min(H, std::max(0, Nearest(double(H) - in.Displayed[c] + 0.5)));
    // The hold marker: a two-pixel line, soft by the fraction of its level.
    const double above = double(H) - in.Hold[c];
    // R rounds down here, so v is the fraction left over: a hold of 109.75 in a height of 118
    // gives above = 8.25, e = 8 and v = 0.25.
    const int32_t e = R(above);
    const double v = above - e;
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t y = e + k;
      // The marker shows only above the bar; rows the bar reaches are skipped.
      if (y < s1 || y >= top) continue;
      // For v = 0.25 the weights are 144, 192 and 48, so three rows are drawn; for v = 0 the third
      // weight is 0 and two are. The weight only decides whether a row is drawn, as the opacity is
      // 160 for each.
      if (Nearest(kHoldProfile[k] * v + kHoldProfile[k + 1] * (1.0 - v)) > 0)
        target.FillRect({bar.Left, y + bar.Top, bar.Right, y + bar.Top + 1}, holdColour, 160);
    }

    // Done after the marker, whose test needs the bar's top before this limit.
    top = std::max(top, 2 * s1);
    // Painted in layers, each covering the upper part of the one before. With lines at 16 and 34
    // and top at 10, red fills rows 10 to 16, amber 16 to 34 and green the rest.
    target.FillRect({bar.Left, top, bar.Right, bar.Bottom}, kMeterGreen);
    if (top < in.Lines.MinusSixDB)
      target.FillRect({bar.Left, top, bar.Right, in.Lines.MinusSixDB}, kMeterAmber);
    if (top < in.Lines.ZeroDB) target.FillRect({bar.Left, top, bar.Right, in.Lines.ZeroDB}, kMeterRed);
  }
}

bool TFadeLevel::Step() noexcept {
  if (!FRunning) return false;
  // From 0, twelve steps reach 240 and answer true; the thirteenth would give 260, so the level is
  // held at 256 and the fade ends.
  FLevel += 20;
  if (FLevel > 256) {
    FLevel = 256;
    FRunning = false;
  }
  return FRunning;
}

// ---- the form ----------------------------------------------------------------------------------

namespace {

constexpr float kFullTurnStart = 4.712388992309571f;  // 1.5 pi: a full turn from the bottom

// The captions' shared settings.
void SetUpCaption(TQuickLabel& l, TWinControl* parent, const TRect& bounds, const char* caption) {
  l.SetParent(parent);
  l.SetBoundsRect(bounds);
  l.SetCaption(caption);
  l.SetAlignment(taCenter);
  l.SetOptions(loVCenterUpper | loEndEllipsis | loTransparent | loNoClicks | loNoMoveUp);
  l.SetEnabled(false);
  // Tag 0 is the balance parameter, so a control that stands for no parameter carries -1.
  l.SetTag(-1);
  l.SetParentFont(false);
}

void SetUpDigitCaption(TQuickLabel& l, uint32_t colour) {
  l.QuickFont()->SetName("P_DigitWheel");
  l.QuickFont()->SetColor(int32_t(clMedGray));
  l.SetColor(colour);
}

void SetUpReadOut(TQuickLabel& l) {
  TQuickFont& f = *l.QuickFont();
  f.SetName("OpenSans-CondLight");
  f.SetHeight(14);
  f.SetAspect(1);
  f.SetWeight(0.5f);
  f.SetSharpness(1);
  f.SetXSpacing(0.5);
  f.SetYSpacing(1);
  f.SetMaxXSpacing(8);
  f.SetColor(int32_t(clGray));
  l.SetColor(clWhite);
}

// A knob of the panel.
void SetUpKnob(TVectorWheel& w, TWinControl* parent, const TRect& bounds, intptr_t tag, const char* hint) {
  w.SetParent(parent);
  w.SetBoundsRect(bounds);
  // The Tag is the parameter index: FormCreate files the knob under it and CutoffWheelChange
  // reports it to the plug-in.
  w.SetTag(tag);
  w.SetHint(hint);
  SetUpEditorKnob(w);
}

std::string Translated(TTranslateText translate, const std::string& text) {
  return translate ? translate(text) : text;
}

}  // namespace

void SetUpEditorKnob(TVectorWheel& w) {
  w.SetHotSideX(3);
  w.SetHotSideY(3);
  w.SetRulerSmallSteps(0);
  w.SetRailColor(0x38342E);
  w.SetRailRingColor(kWheelColorNone);
  w.SetStartAngle(kFullTurnStart);
  w.SetEndAngle(kFullTurnStart);
  w.SetRailStyle(VWR_FlatGauge);
  w.SetCapStyle(VWC_SoftBump2);
  w.SetGearStyle(VWG_Dented);
  w.SetGearTexture(VWGT_SmoothGlossy);
  w.SetPointerStyle(VWP_LongLine);
  w.SetGearColor(0xFF4D483F);
  w.SetCapColor(0x6A6762);
  w.SetGearSize(0.9f);
  w.SetCapSize(0.85f);
  w.SetGearShadowSize(0.2f);
  w.SetCapShadowSize(-1);
  w.SetDentSize(0.07f);
  w.SetDentGap(-0.3f);
  w.SetDentCount(5);
  w.SetFXWhen(FX_OnOver);
  w.SetPreciseHitTest(true);
  w.SetSlowMotionDiv(4);
}

void SetUpBalanceKnob(TVectorWheel& w) {
  w.SetMin(-128);
  w.SetMax(128);
  w.SetDefaultValue(0);
  w.SetOptions(WheelBit(wwAutoSize) | WheelBit(wwCentered) | WheelBit(wwPause) | WheelBit(wwSmoothing));
  w.SetMoveSpeed(8);
  w.SetFillColor(0xEE5C82);
  w.SetFillPressedColor(0xFF5273);
}

void SetUpVolumeKnob(TVectorWheel& w) {
  w.SetMin(0);
  w.SetMax(320);
  // Set after the limits, so that 256 already lies inside the knob's range.
  w.SetValueEx(256, false, false);
  w.SetDefaultValue(256);
  w.SetOptions(WheelBit(wwAutoSize) | WheelBit(wwPause) | WheelBit(wwSmoothing));
  w.SetMoveSpeed(10);
  w.SetFillColor(0xFFCC4E);
  w.SetFillPressedColor(0xDEA840);
}

TSynthEditorForm::TSynthEditorForm(TComponent* owner, TTranslateText translate)
    : TPluginSupportForm(owner), FTranslate(translate) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetColor(0x000000);
  SetCaption("SynthForm");
  SetClientSize(227, 148);

  SynthPanel = new TWPControlForm(this);
  SynthPanel->SetParent(this);
  SynthPanel->SetBounds(0, 0, 227, 148);
  SynthPanel->SetPaintFlags((SynthPanel->PaintFlags() | qfNoFlicker) & ~qfTransparent);
  SynthPanel->SetColor(0x89847B);

  PanWheelLabel = new TQuickLabel(this);
  SetUpCaption(*PanWheelLabel, SynthPanel, Bounds(5, 16, 87, 22), "Balance");
  SetUpDigitCaption(*PanWheelLabel, clSilver);
  VolWheelLabel = new TQuickLabel(this);
  SetUpCaption(*VolWheelLabel, SynthPanel, Bounds(134, 16, 83, 22), "Volume");
  SetUpDigitCaption(*VolWheelLabel, clWhite);
  PanLabel = new TQuickLabel(this);
  SetUpCaption(*PanLabel, SynthPanel, Bounds(18, 110, 58, 24), "BALANCE");
  SetUpReadOut(*PanLabel);
  VolLabel = new TQuickLabel(this);
  SetUpCaption(*VolLabel, SynthPanel, Bounds(128, 110, 96, 24), "VOLUME");
  SetUpReadOut(*VolLabel);

  const TNotifyEvent change =
      TNotifyEvent::Bind<TSynthEditorForm, &TSynthEditorForm::CutoffWheelChange>(this);
  PanWheel = new TVectorWheel(this);
  SetUpKnob(*PanWheel, SynthPanel, Bounds(20, 48, 56, 56), 0, "|^b^aBalance");
  SetUpBalanceKnob(*PanWheel);
  // Attached only after the knob is set up, so the starting values are not reported as user edits.
  PanWheel->OnChange = change;

  VolWheel = new TVectorWheel(this);
  SetUpKnob(*VolWheel, SynthPanel, Bounds(148, 48, 56, 56), 1, "|^b^aVolume");
  SetUpVolumeKnob(*VolWheel);
  VolWheel->OnChange = change;

  PeakMeter = new TWAVVolumeter(this);
  PeakMeter->SetParent(SynthPanel);
  PeakMeter->SetBounds(89, 16, 46, 118);
  PeakMeter->SetTag(-1);
  PeakMeter->SetOptions(wvFullImage);
  PeakMeter->SetOrientation(trVertical);
  PeakMeter->SetSnap(1);
  // The same full scale MeterValue computes with, so its results can be pushed unscaled.
  PeakMeter->SetMax(kMeterMax);
  PeakMeter->SetDecaySpeed(kMeterMax);
  PeakMeter->SetClipDuration(20);
  PeakMeter->SetHoldDuration(120);
  PeakMeter->SetOnPaint(TNotifyEvent::Bind<TSynthEditorForm, &TSynthEditorForm::PeakMeterPaint>(this));

  // The scale font, the meter geometry and the parameter list are made in FormCreate, not here;
  // ScaleFont() must not be called before it has run.
  OnCreate = TNotifyEvent::Bind<TSynthEditorForm, &TSynthEditorForm::FormCreate>(this);
  OnDestroy = TNotifyEvent::Bind<TSynthEditorForm, &TSynthEditorForm::FormDestroy>(this);
}

// The animation clock holds callbacks bound to this object, so they must be gone before it is,
// even if FormDestroy did not run.
TSynthEditorForm::~TSynthEditorForm() { StopAnimationsOf(this); }

TAnimCallback TSynthEditorForm::FadeCallback() noexcept {
  // Starting and stopping both build their callback here, so they name the same object and method.
  return TAnimCallback::Bind<TSynthEditorForm, &TSynthEditorForm::OnFX_Timer>(this);
}

double TSynthEditorForm::GuiScale() const noexcept {
  const TQuickControlCanvasEx* canvas = SynthPanel->QuickCanvas();
  // The panel's own metrics come first, so drawing follows the scale the panel has; the current
  // ones serve while it has no canvas or metrics.
  const TDispMetrics* m = canvas && canvas->DispMetrics() ? canvas->DispMetrics() : CurrentDispMetrics();
  return m->GuiScale();
}

void TSynthEditorForm::FormCreate(TObject*) {
  // 1. The texts in the user's language.
  for (TQuickLabel* l : {PanWheelLabel, VolWheelLabel, PanLabel, VolLabel})
    l->SetCaption(Translated(FTranslate, l->Caption()));
  // The knob menu, made by the first editor of the process and kept until unload.
  TSynthResModule& menus = CreateSynthResModule(FTranslate);
  // 2. and 3.
  FFade = TFadeLevel();
  FScaleFont = CreateScaleFont();
  // 4. The meter's dB geometry at the scale the panel is about to take.
  FMeter = TMeterGeometry::FromDesign(PeakMeter->Height(), CurrentDispMetrics()->GuiScale());
  // 5. The parameter controls by their Tag.
  FParamControls.clear();
  for (int32_t i = 0; i < SynthPanel->ControlCount(); ++i) {
    auto* selector = dynamic_cast<TCustomSelector*>(SynthPanel->Controls(i));
    // Labels fail the cast, and a negative Tag marks a control without a parameter.
    if (!selector || selector->Tag() < 0) continue;
    const auto index = size_t(selector->Tag());
    // The list grows to the highest Tag; indexes no control claims stay null, and of two controls
    // with the same Tag the later one stays.
    if (FParamControls.size() <= index) FParamControls.resize(index + 1, nullptr);
    FParamControls[index] = selector;
  }
  PanWheel->SetPopupMenu(menus.WheelMenu);
  VolWheel->SetPopupMenu(menus.WheelMenu);
  // 6. and 7.
  ApplyDispMetrics(SynthPanel);
  // Must follow the scaling, because the wallpaper is made in the panel's final pixel size.
  PaintBackground();
}

void TSynthEditorForm::PaintBackground() {
  TSynthBackgroundLayout layout;
  layout.Width = SynthPanel->Width();
  layout.Height = SynthPanel->Height();
  layout.Meter = PeakMeter->BoundsRect();
  // Still in design pixels, unlike the sizes above; PaintSynthBackground multiplies the tick rows
  // by Scale itself.
  layout.Range = FMeter.Range;
  layout.Scale = GuiScale();
  layout.CaptionFontHeight = PanWheelLabel->QuickFont()->Height();
  const TMeterLines lines = PaintSynthBackground(SynthPanel->WallPaper(), layout, *FScaleFont,
                                                 {FMeter.ZeroDBLine, FMeter.MinusSixDBLine});
  FMeter.ZeroDBLine = lines.ZeroDB;
  FMeter.MinusSixDBLine = lines.MinusSixDB;
  SynthPanel->Invalidate();
}

void TSynthEditorForm::FormDestroy(TObject*) {
  if (FFade.Running()) StopAnimation(FadeCallback());
  FFade.Stop();
}

TCustomSelector* TSynthEditorForm::ParamControl(int32_t index) const noexcept {
  // Null also comes back for an index inside the list that no control has claimed.
  return index >= 0 && index < ParamControlCount() ? FParamControls[size_t(index)] : nullptr;
}

void TSynthEditorForm::StartFade() {
  // Stopping first keeps a single registration when a knob moves during a running fade, which then
  // starts again from 0.
  StopAnimation(FadeCallback());
  FFade.Start();
  // If the clock does not take the callback no step would ever end the fade, so it is marked as
  // stopped at once.
  if (!StartAnimation(FadeCallback(), true)) FFade.Stop();
}

void TSynthEditorForm::OnFX_Timer() {
  if (!FFade.Step()) StopAnimation(FadeCallback());
}

void TSynthEditorForm::CutoffWheelChange(TObject* sender) {
  auto* selector = dynamic_cast<TCustomSelector*>(sender);
  if (!selector) return;
  const auto index = int32_t(selector->Tag());
  const int32_t value = selector->Value();
  // The fade answers the movement itself, so it also runs when there is no plug-in.
  if (dynamic_cast<TPaintBoxSelector*>(selector)) StartFade();
  if (!FPlugin) return;
  FPlugin->UserEditedParameter(index, value);
  FPlugin->ParamAccess(index, value, kUserEditFlags);
}

void TSynthEditorForm::ShowParamValue(int32_t index, int32_t value) {
  const auto text = ParamValueText(index, value, FTranslate);
  // Indexes without a text end here, so below this point anything but 0 is the volume.
  if (!text) return;
  (index == 0 ? PanLabel : VolLabel)->SetCaption(*text);
}

void TSynthEditorForm::MeterTick() {
  float left = kNoNewPeak, right = kNoNewPeak;
  // When nothing new was rendered the decay is skipped as well, so the bars keep their place.
  if (FPlugin && FPlugin->TakePeaks(left, right)) PushPeaks(left, right);
}

void TSynthEditorForm::PushPeaks(float left, float right) {
  PeakMeter->SetPeak(0, float(MeterValue(FMeter, left)));
  PeakMeter->SetPeak(1, float(MeterValue(FMeter, right)));
  PeakMeter->DecayPeaks();
}

void TSynthEditorForm::PeakMeterPaint(TObject*) {
  TDIB* surface = PeakMeter->QuickCanvas()->Surface();
  if (!surface) return;
  // Comes first on each paint: the bars are drawn over it, and it covers what the previous frame
  // left above a bar that has since dropped.
  CopyWallpaperUnder(SynthPanel->WallPaper(), PeakMeter->BoundsRect(), *surface);
  TMeterBarsInput in;
  in.Width = PeakMeter->Width();
  in.Height = PeakMeter->Height();
  in.Scale = GuiScale();
  for (int32_t c = 0; c < 2; ++c) {
    in.Displayed[c] = PeakMeter->DisplayedLevel(c);
    in.Hold[c] = PeakMeter->HoldLevel(c);
  }
  in.Lines = {FMeter.ZeroDBLine, FMeter.MinusSixDBLine};
  PaintMeterBars(*surface, in);
}

}  // namespace vb
