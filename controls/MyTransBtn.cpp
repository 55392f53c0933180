/*
 * Implements a button drawn from a frame, a glyph cell and a caption, which can latch down, glow
 * and open a menu. Mouse, touch and accelerator input meet in DoClick, which changes the value and
 * then raises the click. ShownDown combines the latched state with the press in progress and
 * decides how the button looks. UpdateFXTarget derives the highlight's target from that, and
 * StepHighlight moves the level there on the animation clock. Painting runs from back to front,
 * the frame handing its content rectangle to the glyph and the caption.
 */
#include "controls/MyTransBtn.h"

#include <algorithm>
#include <cmath>

#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "forms/TouchTools.h"
#include "graphics/BmpLists.h"
#include "graphics/ClassicFrames.h"
#include "graphics/DIBmp.h"
#include "graphics/FrameRenderer.h"
#include "graphics/QuickFontDIB.h"
#include "graphics/fonts/TextJob.h"
#include "toolkit/Forms.h"
#include "util/ColorOps.h"
#include "util/Utf8.h"

namespace vb {

namespace {

constexpr int32_t kButtonContrast = 86;
// The blink values shrink by multiplication and would linger near zero for a long time. Below this
// floor they are set to exactly zero, which HighlightAnimating needs to see before the animation
// can stop.
constexpr float kBlinkFloor = 1.0f / 4096.0f;

// Starting and stopping both build the callback here, so that the clock is given the same method
// and object each time.
TAnimCallback HighlightStep(TCustomQuickBtn* b) {
  return TAnimCallback::Bind<TCustomQuickBtn, &TCustomQuickBtn::StepHighlight>(b);
}

int32_t Nearest(double v) { return int32_t(std::nearbyint(v)); }

// mix(a, b, t): per colour channel b + ((a - b) x t) shr 8 (arithmetic), with the alpha of b.
uint32_t Mix(uint32_t a, uint32_t b, int32_t t) noexcept {
  uint32_t out = b & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
    // With a channel of 200 in a, 100 in b and t at 128 this gives 100 + (100 * 128 >> 8) = 150. A
    // t of 0 gives b and 256 gives a.
    const int32_t c = std::clamp(cb + (((ca - cb) * t) >> 8), 0, 255);
    out |= uint32_t(c) << shift;
  }
  return out;
}

// The colour behind a control, in toolkit form.
uint32_t BackColorOf(const TControl& c) { return SwapRedBlue(BackColorBehind(c)) & 0xFFFFFFu; }

// The caption's accelerator letter (after a single '&'), lower-cased; 0 without one.
char16_t AccelLetter(const std::string& caption) {
  // The first single '&' decides. "A && B&c" skips the doubled one and yields 'c'. Stopping one
  // short of the end keeps a trailing '&' from reading past the text.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto ch = static_cast<unsigned char>(caption[i + 1]);
    return ch < 0x80 ? char16_t(std::tolower(ch)) : 0;
  }
  return 0;
}

}  // namespace

// --- construction -----------------------------------------------------------------------------

TCustomQuickBtn::TCustomQuickBtn(TComponent* owner) : TCustomSelector(owner) {
  // The selector's value range is cut down to 0 and 1, up and down, matching what SetDown stores
  // in FValue.
  FMax = 1;
  FDefaultValue = 0;
  FRangeRecip = 1;
  FControlStyle = (FControlStyle | csTouch) & ~csClickEvents;  // the button decides when it clicks
  SetPaintFlags(FPaintFlags | qfNoFlicker);
  SetFaceColor(0xC0C0C0);
  SetBounds(0, 0, 75, 25);
}

TCustomQuickBtn::~TCustomQuickBtn() {
  // Tells a ShowPopup still waiting on the stack that the button is gone, so that it leaves the
  // members alone when the menu closes.
  if (FFreedFlag) *FFreedFlag = true;
  StopAnimationsOf(this);
}

void TCustomQuickBtn::BeforeDestruction() {
  // The animation callback points at this object, so it is stopped before the teardown begins and
  // once more in the destructor.
  StopAnimationsOf(this);
  TCustomSelector::BeforeDestruction();
}

TQuickBtn::TQuickBtn(TComponent* owner) : TCustomQuickBtn(owner) {}

const TMessageMap& TCustomQuickBtn::ClassMessages() {
  static const TMessageEntry e[] = {
      On<&TCustomQuickBtn::CMMouseEnter>(CM_MOUSEENTER),
      On<&TCustomQuickBtn::CMMouseLeave>(CM_MOUSELEAVE),
      On<&TCustomQuickBtn::CMHitTest>(CM_HITTEST),
      On<&TCustomQuickBtn::CMEnabledChanged>(CM_ENABLEDCHANGED),
  };
  static const TMessageMap m{&TCustomSelector::ClassMessages(), e, std::size(e)};
  return m;
}

// --- look ---------------------------------------------------------------------------------------

void TCustomQuickBtn::SetOptions(TTransBtnOptions v) {
  if (v == FOptions) return;
  FOptions = v;
  // Options take part in both the see-through flag and the automatic size, so both are worked out
  // again before the repaint.
  UpdateTransparency();
  AdjustSize();
  Invalidate();
}

void TCustomQuickBtn::SetOptions2(TTransBtnOptions2 v) {
  if (v == FOptions2) return;
  FOptions2 = v;
  Invalidate();
}

void TCustomQuickBtn::SetStyle(TBtnFrameStyle v) {
  if (v == FStyle) return;
  FStyle = v;
  UpdateTransparency();
  Invalidate();
}

void TCustomQuickBtn::UpdateTransparency() {
  // Drawn over the parent's picture: the see-through styles, and any style with tbTransparent.
  const bool over = FStyle == FS_Transparent || FStyle == FS_VectorTransparent ||
                    IsVectorFrameStyle(FStyle) || HasOption(tbTransparent);
  SetPaintFlags(over ? FPaintFlags | qfTransparent : FPaintFlags & ~qfTransparent);
}

void TCustomQuickBtn::SetCorner(int i, uint8_t v) {
  // The mask keeps the index within the four corners; an index of 4 addresses corner 0 again.
  uint8_t& c = FCorners[size_t(i & 3)];
  if (c == v) return;
  c = v;
  Invalidate();
}

void TCustomQuickBtn::SetAllCorners(uint8_t v) {
  for (int i = 0; i < 4; ++i) FCorners[size_t(i)] = v;
  Invalidate();
}

void TCustomQuickBtn::SetBorderStyleEx(TQuickBorderStyleEx v) {
  if (v == FBorderEx) return;
  FBorderEx = v;
  Invalidate();
}

void TCustomQuickBtn::SetFaceColor(uint32_t v) {
  SetColor(v);
  // Both shades follow the face colour and must be renewed with it: FLight is the target of the
  // colour highlight, FDark the caption colour of a disabled button.
  const TLightDark pair = LightDark(v, kButtonContrast);
  FLight = pair.Light;
  FDark = pair.Dark;
  Invalidate();
}

void TCustomQuickBtn::SetExtraColor(uint32_t v) {
  if (v == FExtraColor) return;
  FExtraColor = v;
  Invalidate();
}

void TCustomQuickBtn::SetTextAlign(TTextAlign v) {
  if (v == FTextAlign) return;
  FTextAlign = v;
  Invalidate();
}

void TCustomQuickBtn::SetSpacing(int32_t v) {
  if (v == FSpacing) return;
  FSpacing = v;
  Invalidate();
}

void TCustomQuickBtn::SetButtonCaption(const std::string& v) {
  if (v == Caption()) return;
  SetCaption(v);
  AdjustSize();
  Invalidate();
}

void TCustomQuickBtn::SetHotMargins(bool on) {
  SetPaintFlags(on ? FPaintFlags | qfHotMargins : FPaintFlags & ~qfHotMargins);
  UpdateHotRect();
}

void TCustomQuickBtn::UpdateHotRect() { TCustomSelector::UpdateHotRect(); }

// --- glyph sources --------------------------------------------------------------------------------

TDIBmp& TCustomQuickBtn::Glyph() {
  // Created on first use. Code that merely wants to know whether there is a picture asks
  // HasOwnGlyph, which creates nothing.
  if (!FGlyph) {
    FGlyph = std::make_unique<TDIBmp>();
    FGlyph->SetOTCount(FNumGlyphs);
  }
  return *FGlyph;
}

bool TCustomQuickBtn::HasOwnGlyph() const noexcept { return FGlyph && !FGlyph->Empty(); }

void TCustomQuickBtn::SetGlyph(const TDIBmp* v) {
  Glyph().Assign(v);
  // The button's own cell count is applied again after the assignment, whatever count the source
  // picture carried.
  FGlyph->SetOTCount(FNumGlyphs);
  AdjustSize();
  Invalidate();
}

void TCustomQuickBtn::SetNumGlyphs(int32_t v) {
  v = std::max(1, v);
  if (v == FNumGlyphs) return;
  FNumGlyphs = v;
  if (FGlyph) FGlyph->SetOTCount(v);
  AdjustSize();
  Invalidate();
}

void TCustomQuickBtn::SetBmpList(TDIBmpList* v) {
  if (v == FBmpList) return;
  // The notification moves along with the pointer, so that Notification can clear FBmpList when
  // the list is destroyed first. The button does not own the list.
  if (FBmpList) RemoveFreeNotification(FBmpList);
  FBmpList = v;
  if (v) FreeNotification(v);
  AdjustSize();
  Invalidate();
}

void TCustomQuickBtn::SetBmpIndex(int32_t v) {
  if (v == FBmpIndex) return;
  FBmpIndex = std::max(0, v);
  Invalidate();
}

void TCustomQuickBtn::SetSourceButton(TCustomQuickBtn* v) {
  if (v == FSourceButton) return;
  // This check is what lets GlyphSource follow the links without a limit. If A draws from B,
  // giving B the source A walks A, then B, finds itself and leaves the old source in place.
  for (const TCustomQuickBtn* b = v; b; b = b->FSourceButton)
    if (b == this) return;  // a chain that comes back here has no end
  if (FSourceButton) RemoveFreeNotification(FSourceButton);
  FSourceButton = v;
  if (v) FreeNotification(v);
  AdjustSize();
  Invalidate();
}

void TCustomQuickBtn::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) {
    if (component == FBmpList) FBmpList = nullptr;
    if (component == FSourceButton) FSourceButton = nullptr;
  }
  TCustomSelector::Notification(component, operation);
}

TCustomQuickBtn::TGlyphSource TCustomQuickBtn::GlyphSource() const {
  // The last button of the chain supplies the picture, and its list goes before its own glyph.
  // Links further up contribute nothing, not even their index.
  const TCustomQuickBtn* b = this;
  while (b->FSourceButton) b = b->FSourceButton;
  TGlyphSource g;
  if (b->FBmpList && !b->FBmpList->Glyph().Empty()) {
    const TDIBmp& strip = b->FBmpList->Glyph();
    // An index past the strip gives an empty source and no glyph at all; the button's own picture
    // does not step in.
    if (b->FBmpIndex >= strip.CellCount()) return g;
    g.Strip = &strip;
    g.FirstCell = b->FBmpIndex;
    // States are counted from the index onwards: a strip of 12 cells with index 8 leaves 4 cells
    // for this button.
    g.CellCount = strip.CellCount() - b->FBmpIndex;
  } else if (b->HasOwnGlyph()) {
    g.Strip = b->FGlyph.get();
    g.CellCount = b->FGlyph->CellCount();
  }
  return g;
}

int32_t TCustomQuickBtn::GlyphCellForState() const {
  // Cells in order: normal, then down, disabled and over, each only when its option says so.
  int32_t next = 1;
  // With down and over glyphs but no disabled one, down is cell 1 and over is cell 2. A missing
  // down cell is 0, the normal one, so that case needs no test below, while -1 marks the other two
  // as absent.
  const int32_t down = HasOption(tbHasDownGlyph) ? next++ : 0;
  const int32_t disabled = HasOption(tbHasDisabledGlyph) ? next++ : -1;
  const int32_t over = HasOption(tbHasOnOverGlyph) ? next++ : -1;
  int32_t cell = 0;
  if (!Enabled()) {
    if (disabled >= 0) cell = disabled;
  } else if (ShownDown()) {
    cell = down;
  } else if (FHot && over >= 0) {
    cell = over;
  }
  const TGlyphSource g = GlyphSource();
  // A strip with fewer cells than the options promise falls back to the normal cell instead of
  // reading beyond its end.
  return cell < g.CellCount ? cell : 0;
}

TPoint TCustomQuickBtn::GlyphSize() const {
  const TGlyphSource g = GlyphSource();
  if (!g.Strip) return {0, 0};
  return {g.Strip->CellWidth(), g.Strip->Height()};
}

void TCustomQuickBtn::AdjustSize() {
  // The glyph sets the size only while there is no caption, since it says nothing about the room a
  // text needs.
  if (!HasOption(tbAutoSize) || !Caption().empty()) return;
  const TPoint size = GlyphSize();
  if (size.X <= 0 || size.Y <= 0) return;
  if (size.X != Width() || size.Y != Height()) SetBounds(Left(), Top(), size.X, size.Y);
}

// --- highlight ------------------------------------------------------------------------------------

void TCustomQuickBtn::SetFXType(TFXType v) {
  if (v == FFXType) return;
  FFXType = v;
  UpdateFXTarget();
  Invalidate();
}

void TCustomQuickBtn::SetFXWhen(TFXWhen v) {
  if (v == FFXWhen) return;
  FFXWhen = v;
  UpdateFXTarget();
}

// Attack and release are level steps per millisecond. The lower bound of 1 matters: at 0 the level
// would never arrive and the animation would run on.
void TCustomQuickBtn::SetFXAttack(int32_t v) noexcept { FFXAttack = std::clamp(v, 1, kFXFull); }
void TCustomQuickBtn::SetFXRelease(int32_t v) noexcept { FFXRelease = std::clamp(v, 1, kFXFull); }

void TCustomQuickBtn::SetFXDemand(bool on) {
  FDemand = on;
  UpdateFXTarget();
}

void TCustomQuickBtn::UpdateFXTarget() {
  if (FFXType == FX_None) return;
  bool on = false;
  switch (FFXWhen) {
    case FX_OnPress:
      on = ShownDown();
      break;
    case FX_OnOver:
      on = FHot || ShownDown();
      break;
    case FX_OnDemand:
      on = FDemand;
      break;
  }
  // A blink needs the highlight to be on as well as its own trigger. It makes the level fall again
  // once it has reached the top, even while the trigger lasts.
  const bool blink =
      on && ((FFXBlink == FX_BlinkOnPress && ShownDown()) || (FFXBlink == FX_BlinkOnOver && FHot));
  SetFXTarget(on, blink);
}

// Asks for a rise with a turn at the top: StepHighlight clears the target at full level, and the
// highlight then fades out by itself.
void TCustomQuickBtn::Flash() {
  if (FFXType == FX_None) return;
  FFXTarget = false;  // a flash always sets off again, even from a lit target
  SetFXTarget(true, true);
}

void TCustomQuickBtn::SetFXTarget(bool on, bool blinkAtTop) {
  // An unchanged request must not reach StartHighlight, since state changes call this often with
  // the same answer.
  if (on == FFXTarget && blinkAtTop == FBlinkAtTop) return;
  FFXTarget = on;
  FBlinkAtTop = blinkAtTop;
  StartHighlight();
}

void TCustomQuickBtn::StartBlink() {
  // Both values start at full and fade at different rates in StepHighlight; the second one shifts
  // the vector frame while it lasts.
  FBlink[0] = FBlink[1] = 1.0f;
  StartHighlight();
}

bool TCustomQuickBtn::NotShown() const {
  if (HasOption(tbHiddenAnim)) return false;  // animates even while hidden
  return !Visible() || !Parent() || !Parent()->Showing();
}

void TCustomQuickBtn::StartHighlight() {
  // A hidden button, or animation switched off, skips the movement: the level goes straight to its
  // end value and the blink is dropped, so nothing is left half-way when the button appears.
  if (NotShown() || CurrentAnimationLevel() <= 0) {
    StopAnimation(HighlightStep(this));
    // A flash that cannot animate shows nothing; anything else arrives at once.
    if (FBlinkAtTop) FFXTarget = FBlinkAtTop = false;
    FFXLevel = FFXTarget ? kFXFull : 0;
    FBlink[0] = FBlink[1] = 0;
    Invalidate();
    return;
  }
  StartAnimation(HighlightStep(this), false);
}

bool TCustomQuickBtn::HighlightAnimating() const {
  return FFXLevel != (FFXTarget ? kFXFull : 0) || FBlink[0] != 0 || FBlink[1] != 0;
}

void TCustomQuickBtn::StepHighlight() {
  // Steps are scaled by the elapsed time, so the speed does not depend on the frame rate: an
  // attack of 10 over 16 ms adds 160 to the level.
  const double e = AnimElapsedMs();
  if (FFXTarget) {
    FFXLevel = int32_t(std::min<double>(kFXFull, FFXLevel + e * FFXAttack));
    // The turning point of a flash: with the target cleared, the next step starts going down.
    if (FFXLevel >= kFXFull && FBlinkAtTop) FFXTarget = FBlinkAtTop = false;
  } else {
    FFXLevel = int32_t(std::max<double>(0, FFXLevel - e * FFXRelease));
  }
  FBlink[0] = float(FBlink[0] * Decay(650));
  FBlink[1] = float(FBlink[1] * Decay(450));
  for (float& b : FBlink)
    if (b < kBlinkFloor) b = 0;
  Invalidate();
  // Tested after the repaint request, so that the final state is painted too before the clock lets
  // go of the button.
  if (!HighlightAnimating()) StopAnimation(HighlightStep(this));
}

// --- state -------------------------------------------------------------------------------------------

bool TCustomQuickBtn::ShownDown() const noexcept {
  // FPressState is 2 without a press, otherwise 0 or 1 for a press that began on a raised or a
  // lowered button. Held inside, a raised button looks down. A lowered one with StayDown looks up,
  // showing in advance what the click will do. Dragging outside brings back the look of FDown.
  if (FPressState != 2 && FPressInside) return !FDown || (FPressState == 1 && !StayDown());
  return FDown;
}

void TCustomQuickBtn::SetDown(bool v) {
  if (v == FDown) return;
  FDown = v;
  FValue = v ? 1 : 0;
  if (HasOption(tbDownArrow) && v) StartBlink();
  // During a click DoClick updates the highlight itself at the end. When the state is set from
  // elsewhere, going up starts at full level, so the release is seen as a fade.
  if (FFXType != FX_None && !FPendingClick) {
    if (!v) FFXLevel = kFXFull;
    UpdateFXTarget();
  }
  Invalidate();
}

void TCustomQuickBtn::SetValueEx(int32_t value, bool notify) {
  // Any positive value counts as down: 5 lowers the button, 0 and -3 raise it. A value that
  // changes nothing raises no change event and does not ask for a new text.
  const bool down = value > 0;
  if (down == FDown) return;
  SetDown(down);
  if (notify) Changed();
  if (OnGetText) {
    std::string text = Caption();
    OnGetText(this, text);
    SetButtonCaption(text);
  }
}

void TCustomQuickBtn::SetHot(bool on) {
  if (on == FHot) return;
  FHot = on;
  UpdateFXTarget();
  Invalidate();
}

void TCustomQuickBtn::DoClick() {
  // Keeps SetDown from restarting the highlight in the middle of the click. The value changes
  // before Click, so a click handler already sees the new state.
  FPendingClick = true;
  if (StayDown())
    SetValueEx(FDown ? 0 : 1, true);
  else if (HasOption(tbOnOver))
    SetValueEx(1, true);
  FPendingClick = false;
  UpdateFXTarget();
  Click();
}

void TCustomQuickBtn::CMEnabledChanged(TMessage& m) {
  if (!Enabled()) {
    FHot = false;
    // Disabling drops a press in progress, so the later release finds no press and does not click.
    FPressState = 2;
    FPressInside = false;
    UpdateFXTarget();
  }
  Invalidate();
  Inherited(ClassMessages(), m);
}

void TCustomQuickBtn::CMMouseEnter(TMessage& m) {
  TControl* captured = Application().CaptureControl();
  // While another control holds the mouse, for instance in a drag that began elsewhere, passing
  // over this button does not light it.
  if (Enabled() && (!captured || captured == this)) SetHot(true);
  Inherited(ClassMessages(), m);
}

void TCustomQuickBtn::CMMouseLeave(TMessage& m) {
  // A press keeps the button hot even when the pointer leaves; MouseUp clears it if the release
  // happens outside.
  if (FPressState == 2) SetHot(false);
  Inherited(ClassMessages(), m);
}

void TCustomQuickBtn::CMHitTest(TMessage& m) {
  if (!(FPaintFlags & qfSolid)) {
    m.Result = HTNOWHERE;
    return;
  }
  const TPoint p = PointFromLParam(m.LParam);
  m.Result = HitsAt(p.X, p.Y) ? HTCLIENT : HTNOWHERE;
}

bool TCustomQuickBtn::HitsAt(int32_t x, int32_t y) {
  // Outside its bounds the button can still be hit, provided hot margins are on and the point lies
  // in the hot rectangle.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
    const TRect& h = HotRect();
    return HotMargins() && x >= h.Left && y >= h.Top && x < h.Right && y < h.Bottom;
  }
  if (!PreciseHitTest() || !IsVectorFrameStyle(FStyle)) return true;
  TDIB probe(1, 1, 32);
  // The surface is a single pixel, moved so that it lies under the tested point. Together with the
  // drawn corners this lets the frame code answer for the same shape that is painted, leaving out
  // the area beyond a rounded corner.
  probe.MoveOrigin(-x, -y);
  TFrameParams p(QuickCanvas() ? *QuickCanvas()->DispMetrics() : *DefaultDispMetrics());
  p.Rect = {0, 0, float(Width()), float(Height())};
  for (int i = 0; i < 4; ++i) p.Corners[size_t(i)] = DrawnCorner(i);
  p.Style = FStyle;
  p.BorderEx = FBorderEx;
  return FrameHitTest(p, probe, x, y);
}

// --- mouse and touch ----------------------------------------------------------------------------------

bool TCustomQuickBtn::IsPopupPress(TMouseButton button) const {
  // The extra buttons would open it too while PopupButton is mbLeft; the toolkit's mouse
  // knows left, right and middle only, so PopupButton alone does.
  return button == FPopupButton;
}

// A handler without a menu is enough, because ShowPopup calls BeforePopup first and returns when
// there is no menu to open.
bool TCustomQuickBtn::CanPopup() const { return (PopupMenu() || BeforePopup) && FPopupAlign != Popup_Normal; }

void TCustomQuickBtn::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  TCustomSelector::MouseDown(button, shift, x, y);
  if (!HitsAt(x, y)) return;
  if (IsPopupPress(button) && CanPopup()) {
    ShowPopup(PopupMenu(), FPopupAlign, button);
    return;
  }
  if (button != mbLeft) return;
  if (HasOption(tbFocusParent) && Parent() && Parent()->CanFocus()) Parent()->SetFocus();
  // Returns before a press is recorded, so the release of a button held down this way does not
  // click either.
  if (HasOption(tbNoRelease) && FDown) return;
  // Remembers the state before the press, which ShownDown needs after a click on press has changed
  // FDown.
  FPressState = FDown ? 1 : 0;
  FPressInside = true;
  SetHot(true);
  UpdateFXTarget();
  Invalidate();
  if (HasOption(tbDirectClick)) DoClick();
}

void TCustomQuickBtn::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  if (FPressState != 2) {
    // While the press lasts, the plain rectangle decides and not HitsAt, so a drag over a rounded
    // corner does not make the button flicker.
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (inside != FPressInside) {
      FPressInside = inside;
      UpdateFXTarget();
      Invalidate();
    }
  }
  TCustomSelector::MouseMove(shift, x, y);
}

void TCustomQuickBtn::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (IgnoredTouchMouse(shift)) return;
  if (button == mbLeft && FPressState != 2) {
    const bool inside = FPressInside && x >= 0 && y >= 0 && x < Width() && y < Height();
    // The press ends before the click, so ShownDown goes by FDown alone while handlers run. The
    // inside test has to be taken first because it reads FPressInside.
    FPressState = 2;
    FPressInside = false;
    if (inside && !HasOption(tbDirectClick)) DoClick();
    const bool over = x >= 0 && y >= 0 && x < Width() && y < Height();
    // A finger leaves no pointer hovering behind, so a touch ends the hot state even when it lifts
    // over the button.
    if (!over || (shift & ssTouch)) SetHot(false);
    UpdateFXTarget();
    Invalidate();
    ReleaseCaptureControl(this);
  }
  TCustomSelector::MouseUp(button, shift, x, y);
}

void TCustomQuickBtn::DoTouch() {
  TTouchEngine* engine = TouchEngine();
  if (!engine || engine->ContactCount() < 1) return;
  TTouchContact& c = engine->Contact(0);
  const TShiftState shift = TouchShiftState();
  // Rounding down matters at the left and top edges: -0.5 becomes -1, outside, whereas a plain
  // cast would make it 0 and count as inside.
  const auto x = int32_t(std::floor(c.X)), y = int32_t(std::floor(c.Y));
  if (!FTouchDown) {
    if (!c.IsDown() || !c.IsNew()) return;  // only a contact that started on the button
    c.StartDrag();
    FTouchDown = true;
    MouseDown(mbLeft, shift, x, y);
    return;
  }
  if (c.IsUp()) {
    FTouchDown = false;
    MouseUp(mbLeft, shift, x, y);
    return;
  }
  // A contact on the surface stands for a held left button, so that button is added to the shift
  // state.
  MouseMove(shift | ssLeft, x, y);
}

// --- popup ----------------------------------------------------------------------------------------------

uint8_t TCustomQuickBtn::DrawnCorner(int i) const noexcept {
  const uint8_t c = FCorners[size_t(i & 3)];
  // Corners change only while the menu is open and the option asks for it; FCorners itself is
  // untouched, so the round shape returns by itself on closing.
  if (!FPopupOpen || !HasOption(tbFlatCornersOnPopup)) return c;
  // Which corners touch the menu: the two on its side.
  bool touches = false;
  switch (FOpenAlign) {
    case Popup_Right:
      touches = i == fcTopRight || i == fcBottomRight;
      break;
    case Popup_Bottom:
      touches = i == fcBottomRight || i == fcBottomLeft;
      break;
    case Popup_Left:
      touches = i == fcTopLeft || i == fcBottomLeft;
      break;
    case Popup_Top:
      touches = i == fcTopLeft || i == fcTopRight;
      break;
    case Popup_Normal:
      break;
  }
  return touches ? uint8_t(BC_Square) : c;
}

TPoint TCustomQuickBtn::PopupPoint(TPopupAlign align, TMenuPopupAlignment menuAlign) const {
  const TPoint tl = ClientToScreen({0, 0});
  const int32_t w = Width(), h = Height();
  // The straight part of the edge the menu meets, so a rounded corner does not stick out.
  float from = 0, to = float(align == Popup_Right ? h : w);
  if (IsVectorFrameStyle(FStyle)) {
    TFrameParams p(QuickCanvas() ? *QuickCanvas()->DispMetrics() : *DefaultDispMetrics());
    p.Rect = {0, 0, float(w), float(h)};
    for (int i = 0; i < 4; ++i) p.Corners[size_t(i)] = FCorners[size_t(i)];
    p.Style = FStyle;
    p.BorderEx = FBorderEx;
    const TEdgeSpan span = FrameEdgeSpan(p, align == Popup_Right ? 1 : 0);
    // An empty span, as from corners that use up the whole edge, keeps the full width or height
    // set above.
    if (span.To > span.From) {
      from = span.From;
      to = span.To;
    }
  }
  const auto f = int32_t(std::nearbyint(from)), t = int32_t(std::nearbyint(to));
  switch (align) {
    case Popup_Right:
      return {tl.X + w, tl.Y + f};
    case Popup_Left:
      return {tl.X, tl.Y + f};
    case Popup_Top:
      return {tl.X + f, tl.Y};
    case Popup_Bottom:
    case Popup_Normal:
      break;
  }
  if (HasOption(tbLeftPopupAlign) || menuAlign == mpaLeft) return {tl.X + f, tl.Y + h};
  if (menuAlign == mpaRight) return {tl.X + t, tl.Y + h};
  // Centred on the straight part: with the button at 100 and a span from 4 to 76 the menu's point
  // is 140.
  return {tl.X + (f + t) / 2, tl.Y + h};
}

void TCustomQuickBtn::ShowPopup(TPopupMenu* menu, TPopupAlign align, TMouseButton tracking) {
  auto* quick = dynamic_cast<IButtonPopupMenu*>(menu);
  // A menu without the button interface, or none at all, counts as left-aligned.
  TPoint p = PopupPoint(align, quick ? quick->MenuAlignment() : mpaLeft);
  BeforePopup(this, p);
  if (!menu) return;
  // A menu item's click may free the button: then nothing of it is touched afterwards.
  bool freed = false;
  // Popups can nest. The outer call's flag is kept here and set as well if the button is freed,
  // since the destructor reaches the innermost flag alone.
  bool* const outer = FFreedFlag;
  FFreedFlag = &freed;
  const bool keep = (FOptions2 & tbKeepStateOnPopup) != 0;
  const bool wasDown = FDown;
  FOpenAlign = align;
  FPopupOpen = true;
  // The button is drawn down while its menu is open. SetDown is used rather than SetValueEx, so
  // neither this nor the way back raises a change event.
  if (!keep) SetDown(true);
  Invalidate();
  // Runs both after a normal close and when the menu throws, because a button left marked as open
  // would keep its squared corners.
  const auto closed = [&] {
    if (freed) {
      if (outer) *outer = true;
      return;
    }
    FFreedFlag = outer;
    FPopupOpen = false;
    if (!keep) SetDown(wasDown);
    Invalidate();
  };
  try {
    if (quick) {
      if (HasOption(tbOwnPopupProp)) quick->TakeButtonColors(Color(), FExtraColor, FontColor());
      quick->PopupForButton(*this, p, tracking);
    } else {
      // A plain menu is told which button opened it, so that its handlers can find the button.
      menu->SetPopupComponent(this);
      menu->Popup(p.X, p.Y);
    }
  } catch (...) {
    closed();
    throw;
  }
  closed();
}

// --- keyboard -----------------------------------------------------------------------------------------

bool TCustomQuickBtn::DialogChar(char16_t key, bool repeat) {
  // Having no accelerator key set turns off the caption's letter as well. Repeats are refused so
  // that a held key clicks once, and keys are ignored while a control holds the mouse.
  if (FAccelKey == kNoAccelKey || repeat || Application().CaptureControl() || !Enabled()) return false;
  const auto lower = [](char16_t c) { return c < 0x80 ? char16_t(std::tolower(int(c))) : c; };
  const char16_t k = lower(key);
  const char16_t letter = AccelLetter(Caption());
  if (k != lower(char16_t(FAccelKey)) && (letter == 0 || k != letter)) return false;
  DoClick();
  return true;
}

// --- painting -------------------------------------------------------------------------------------------

uint32_t TCustomQuickBtn::FontColor() {
  const int32_t c = QuickFont()->Color();
  return c == -1 ? 0 : uint32_t(c);
}

float TCustomQuickBtn::FrameAmount() const noexcept {
  // The blend highlight lets the frame glide between its up and down looks; otherwise it switches
  // at once.
  if (FFXType == FX_Blend) return float(FFXLevel) / float(kFXFull);
  return ShownDown() ? 1.0f : 0.0f;
}

// Returns the area left for glyph and caption. The see-through styles draw no frame and give back
// the whole rectangle.
TRect TCustomQuickBtn::PaintFrame(TDIB& s, const TRect& r) {
  if (FStyle == FS_Bitmap) {
    if (!(FPaintFlags & qfTransparent)) s.FillRect(r, SwapRedBlue(Color()) | 0xFF000000u);
    return r;
  }
  if (FStyle == FS_Transparent || FStyle == FS_VectorTransparent) return r;
  if (IsClassicFrameStyle(FStyle)) {
    const TQuickBorderStyle border = BorderStyle();
    TRect inner = r;
    if (HasClassicBorderLook(border)) {
      DrawClassicBorder(border, s, r, MakeBevelColors(BackColorOf(*this)));
      const int32_t w = BorderWidthFactor(FBorderEx);
      inner = Rect(r.Left + w, r.Top + w, r.Right - w, r.Bottom - w);
    }
    DrawLegacyFrame(FStyle, s, inner, MakeBevelColors(Color() & 0xFFFFFF), ShownDown());
    // The bevel takes two pixels on each side. With a border 1 wide, a 75 x 25 button leaves 3,3
    // to 72,22 for its content.
    return Rect(inner.Left + 2, inner.Top + 2, inner.Right - 2, inner.Bottom - 2);
  }
  return PaintVectorFrame(s, r);
}

TRect TCustomQuickBtn::PaintVectorFrame(TDIB& s, const TRect& r) {
  TFrameParams p(QuickCanvas() && QuickCanvas()->DispMetrics() ? *QuickCanvas()->DispMetrics()
                                                               : *DefaultDispMetrics());
  p.Highlight = 0;
  p.Shift = FBlink[1];
  p.Amount = FrameAmount();
  uint32_t color = Color();
  // The highlight moves the face towards its light shade: at half level t is 128 and the colour
  // lies midway between the two.
  if (FFXType == FX_Color) color = Mix(FLight, color, Nearest(256.0 * FFXLevel / kFXFull));
  p.Color = color;
  p.ExtraColor = FExtraColor;
  const uint32_t font = FontColor();
  const bool outline = FStyle >= FS_SoberOutline && FStyle <= FS_SoberOutlineFill;
  p.BackColor = outline ? FExtraColor : BackColorOf(*this);
  if (FStyle == FS_SoberOutlineSwitch && !ShownDown()) p.Color = font;
  if (FStyle == FS_Pad || FStyle == FS_TitleBar || FStyle == FS_SoberOutlineColor || FStyle == FS_Pad2Color) {
    const uint32_t f = AddToChannels(font, -144);
    // The two colours move in opposite directions. With the button up, the face keeps its own
    // colour and the extra one takes the font's shade; fully down it is the other way round.
    p.Color = Mix(p.Color, f, Nearest(256.0 * p.Amount));
    if (FStyle == FS_Pad2Color) p.ExtraColor = Mix(p.ExtraColor, f, Nearest(256.0 * (1.0 - p.Amount)));
  }
  if (!Enabled() && (HasOption(tbShowDisabled) || ShowDisabled()))
    p.Color = Mix(p.Color, BackColorOf(*this), 128);  // half-way into what lies behind
  p.Rect = {float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
  for (int i = 0; i < 4; ++i) p.Corners[size_t(i)] = DrawnCorner(i);
  p.Style = FStyle;
  p.BorderEx = FBorderEx;
  DrawFrame(p, s);
  // Read after DrawFrame and rounded inwards, so the content does not touch partly covered edge
  // pixels: 2.4 to 72.6 becomes 3 to 72.
  const TRect content{int32_t(std::ceil(p.Rect.Left)), int32_t(std::ceil(p.Rect.Top)),
                      int32_t(std::floor(p.Rect.Right)), int32_t(std::floor(p.Rect.Bottom))};
  return content.IsEmpty() ? TRect{} : content;
}

void TCustomQuickBtn::PaintGlyph(TDIB& s, const TRect& content) {
  const TGlyphSource g = GlyphSource();
  if (!g.Strip) return;
  const int32_t cell = GlyphCellForState();
  const TRect src = g.Strip->CellRect(g.FirstCell + cell);
  const int32_t w = src.Width(), h = src.Height();
  // Centred unless a shown caption is aligned left or right; the glyph then sits at that edge and
  // PaintCaption keeps the same room free.
  int32_t x = content.Left + (content.Width() - w) / 2;
  if (!Caption().empty() && !HasOption(tbNoText)) {
    if (FTextAlign == ttaLeft) x = content.Left + FSpacing;
    if (FTextAlign == ttaRight) x = content.Right - FSpacing - w;
  }
  const int32_t y = content.Top + (content.Height() - h) / 2;
  // The automatic looks step in when the strip has no cell of its own for the state, so the two
  // effects do not add up.
  const bool autoDisabled = !Enabled() && HasOption(tbAutoDisabledGlyph) && !HasOption(tbHasDisabledGlyph);
  const bool autoOver =
      Enabled() && FHot && !ShownDown() && HasOption(tbAutoOnOverGlyph) && !HasOption(tbHasOnOverGlyph);
  if (autoDisabled) {
    g.Strip->AlphaDrawTo(s, x, y, src, 96);  // a faded copy of the normal cell
    return;
  }
  g.Strip->AlphaDrawTo(s, x, y, src, 256);
  if (autoOver) g.Strip->AlphaDrawTo(s, x, y, src, 64);  // over itself: a little stronger
}

void TCustomQuickBtn::PaintCaption(TDIB& s, const TRect& content) {
  if (Caption().empty() || HasOption(tbNoText)) return;
  TRect r = content;
  const TPoint glyph = GlyphSize();
  // tbTextFillWidth and tbTextCenterGlyph give the caption the whole content, glyph or not.
  if (glyph.X > 0 && !HasOption(tbTextFillWidth) && !HasOption(tbTextCenterGlyph)) {
    // With a spacing of 4 and a glyph 16 wide the text gives up 24 pixels here and 4 more below,
    // starting 28 from the content's left edge.
    if (FTextAlign == ttaLeft) r.Left += FSpacing + glyph.X + FSpacing;
    if (FTextAlign == ttaRight) r.Right -= FSpacing + glyph.X + FSpacing;
  }
  if (FTextAlign == ttaLeft) r.Left += FSpacing;
  if (FTextAlign == ttaRight) r.Right -= FSpacing;
  bool handled = false;
  // The handler gets the rectangle with the side insets taken off but before the top or bottom
  // spacing, and can replace the drawing altogether.
  OnPaintCaption(this, r, handled);
  if (handled) return;
  uint32_t flags = font::kTfVCentre;
  switch (FTextAlign) {
    case ttaLeft:
      break;
    case ttaRight:
      flags = font::kTfRight | font::kTfVCentre;
      break;
    case ttaTop:
      flags = font::kTfCentre;
      r.Top += FSpacing;
      break;
    case ttaBottom:
      flags = font::kTfCentre | font::kTfBottom;
      r.Bottom -= FSpacing;
      break;
    case ttaCenter:
      flags = font::kTfCentre | font::kTfVCentre;
      break;
  }
  // Applies to vertically centred text alone; captions aligned to the top or bottom keep their
  // place.
  if (HasOption(tbTextCenterUpper) && (flags & font::kTfVMask) == font::kTfVCentre)
    flags = (flags & ~uint32_t(font::kTfVMask)) | font::kTfVCentreUp;
  flags |= HasOption(tbTextMidEllipsis) ? font::kTfPathEllipsis : font::kTfEndEllipsis;
  // Toolkit colours have red and blue the other way round from the surface's pixels and carry no
  // alpha, so both are put right here.
  uint32_t colour = SwapRedBlue(FontColor()) | 0xFF000000u;
  if (!Enabled()) colour = SwapRedBlue(FDark) | 0xFF000000u;
  // The caption brightens along with the highlight, by 24 per channel at half level and 48 at
  // full.
  if (HasOption(tbLightenCaption) && FFXType != FX_None)
    colour = AddToChannels(colour, int32_t(48 * FFXLevel / kFXFull)) | 0xFF000000u;
  const std::u16string text = Utf8ToUtf16(Caption());
  double rect[4] = {double(r.Left), double(r.Top), double(r.Right), double(r.Bottom)};
  DrawTextF(s, *QuickFont(), text.c_str(), rect, flags, colour, 256);
}

void TCustomQuickBtn::Paint() {
  TDIB* s = QuickCanvas()->Surface();
  if (!s) return;
  // The frame comes first because it fixes the content rectangle; glyph and caption go over it,
  // and the OnPaint handler draws last, on top.
  const TRect content = PaintFrame(*s, Rect(0, 0, Width(), Height()));
  PaintGlyph(*s, content);
  PaintCaption(*s, content);
  OnPaint(this);
}

void TCustomQuickBtn::Resize() {
  Invalidate();
  TCustomSelector::Resize();
}

}  // namespace vb
