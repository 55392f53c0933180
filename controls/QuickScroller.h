#pragma once
// The scroller: a scroll bar with smooth scrolling, inertia, elastic ends, and
// a knob that can span a selection.
//
// Values are doubles. The position lives in Min .. Max - SelLength; the move
// range MoveMin .. MoveMax is where it rests. With nbElastic a position beyond
// the move range is shown rubber-banded and springs back when the gesture
// ends; nbAutoElastic widens Min and Max by 300 scaled pixels for that. Every
// move goes through ScrollTo, whose flags say whether the display is smoothed
// (1), the move is a drag move that inertia samples (2), a running inertia is
// left alone (4), Release runs afterwards (8), and the move range clamps
// first (16). Release, the end of a gesture, turns the last drag samples into
// a fling: the velocity is the displacement since the older sample over an
// effective time that grows fast beyond 50 ms, so a pause before letting go
// kills the fling.
//
// The arrows (TQuickScrollerBtn) step by LineSize and repeat on the shared
// repeat timer, first after 240 ms, then every 30 ms. The knob
// (TQuickScrollerHandle) answers no hit tests: the scroller takes every press
// and works out from its geometry whether it hit the knob.
//
// TNumBar (Numb.h) is the same with integer properties.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <string>

#include "audio/SoundProcs.h"
#include "controls/MyTransBtn.h"
#include "controls/QuickBorderedControl.h"

namespace vb {

class TQuickScroller;

enum TScrollerOrientation : uint8_t { trHorizontal, trVertical };
enum TQuickScrollerStyle : uint8_t {
  ssDefault,
  ssSimple,
  ssSimpleOpaque,
  ssSimpleTransparent,
  ssSober,
  ssSoberOpaque,
  ssArrowEnds,
  ssRoundedEnds,
};

// TNumBarOptions (bit = 1 shl ordinal).
using TNumBarOptions = uint32_t;
inline constexpr TNumBarOptions nbInteger = 1u << 0;
inline constexpr TNumBarOptions nbCanSelect = 1u << 1;
inline constexpr TNumBarOptions nbEndless = 1u << 2;
inline constexpr TNumBarOptions nbPages = 1u << 3;
inline constexpr TNumBarOptions nbSnapToPage = 1u << 4;
inline constexpr TNumBarOptions nbElastic = 1u << 5;
inline constexpr TNumBarOptions nbAutoElastic = 1u << 6;
inline constexpr TNumBarOptions nbHideArrows = 1u << 7;
inline constexpr TNumBarOptions nbArrowsOnly = 1u << 8;
inline constexpr TNumBarOptions nbShowNumber = 1u << 9;
inline constexpr TNumBarOptions nbNoGrip = 1u << 10;
inline constexpr TNumBarOptions nbNotPressed = 1u << 11;
inline constexpr TNumBarOptions nbSlideKnob = 1u << 12;
inline constexpr TNumBarOptions nbSlideKnobOnly = 1u << 13;
inline constexpr TNumBarOptions nbUpdateOnChange = 1u << 14;
inline constexpr TNumBarOptions nbSnapKnobWidth = 1u << 15;
inline constexpr TNumBarOptions nb1To1KnobWidth = 1u << 16;
inline constexpr TNumBarOptions nbPaint_Arrows = 1u << 17;
inline constexpr TNumBarOptions nbPaint_Handle = 1u << 18;
inline constexpr TNumBarOptions nbPaint_Background = 1u << 19;
inline constexpr TNumBarOptions nbIncrementalScroll = 1u << 20;
inline constexpr TNumBarOptions nbReversed = 1u << 21;

// ScrollTo flags.
inline constexpr uint32_t stAnimate = 1;
inline constexpr uint32_t stDrag = 2;
inline constexpr uint32_t stKeepInertia = 4;
inline constexpr uint32_t stRelease = 8;
inline constexpr uint32_t stMoveRange = 16;

// Drag states.
inline constexpr int32_t sdNone = -1;
inline constexpr int32_t sdKnob = 1;
inline constexpr int32_t sdPan = 2;
inline constexpr int32_t sdSelect = 3;
inline constexpr int32_t sdSelStart = 4;
inline constexpr int32_t sdSelEnd = 5;

// Arrow repeat: the first interval and the next ones (ms).
inline constexpr int32_t kArrowFirstRepeatMs = 240;
inline constexpr int32_t kArrowRepeatMs = 30;
// The displayed values while no smoothing runs.
inline constexpr double kNotAnimating = 2147483647.0;

// The knob of the popup menu's scroll bar: a quarter of the track plus 2, at most 128.
[[nodiscard]] constexpr int32_t MenuScrollKnobWidth(int32_t trackLength) noexcept {
  const int32_t w = trackLength / 4 + 2;
  return w < 128 ? w : 128;
}

// The rubber-banded display of a position beyond the move range.
[[nodiscard]] double ElasticDisplay(double p, double min, double moveMin, double moveMax,
                                    double max) noexcept;
// The effective time (ms) a release divides the last displacement by: t up to
// 50 ms, 50 + 10 ((0.1 (t - 50) + 1)^2 - 1) beyond.
[[nodiscard]] double ReleaseTime(double t) noexcept;

// OnSetKnobWidth: the knob length in pixels, which the handler may change.
using TKnobWidthEvent = TEvent<TObject*, int32_t&>;
// OnPaintKnob: the surface and the knob rectangle (drawing coordinates); set
// handled to replace the knob's own drawing.
using TPaintKnobEvent = TEvent<TObject*, TDIB&, const TRect&, bool&>;

// An arrow button: tag 2 x orientation for the first (left or up), + 1 for the second.
class TQuickScrollerBtn : public TCustomQuickBtn {
 public:
  TQuickScrollerBtn(TQuickScroller& scroller, int32_t tag);
  [[nodiscard]] int32_t StepFactor() const noexcept { return (FArrowTag & 1) ? 1 : -1; }
  [[nodiscard]] int32_t ArrowTag() const noexcept { return FArrowTag; }
  [[nodiscard]] TQuickScroller& Scroller() const noexcept { return FScroller; }
  void Paint() override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  TQuickScroller& FScroller;
  int32_t FArrowTag;
  bool FHeld = false;
};

// The knob: painted as a button of the scroller's BtnStyle, hot and pressed as
// the scroller says; it answers no hit tests.
class TQuickScrollerHandle : public TCustomQuickBtn {
 public:
  explicit TQuickScrollerHandle(TQuickScroller& scroller);
  [[nodiscard]] bool KnobPressed() const noexcept { return FKnobPressed; }
  void SetKnobPressed(bool on);
  void SetKnobHot(bool on);
  void Paint() override;

 private:
  TQuickScroller& FScroller;
  bool FKnobPressed = false;
};

class TQuickScroller : public TQuickBorderedControl {
 public:
  explicit TQuickScroller(TComponent* owner);
  ~TQuickScroller() override;

  // --- values -------------------------------------------------------------------------
  [[nodiscard]] double Min() const noexcept { return FMin; }
  [[nodiscard]] double Max() const noexcept { return FMax; }
  void SetMin(double v) { SetRange(v, FMax); }
  void SetMax(double v) { SetRange(FMin, v); }
  // Max becomes at least min + SelMin; the move range the whole range; with
  // nbAutoElastic (and animations on) Min and Max are widened by Scale(300).
  void SetRange(double min, double max);
  [[nodiscard]] double MoveMin() const noexcept { return FMoveMin; }
  [[nodiscard]] double MoveMax() const noexcept { return FMoveMax; }
  void SetMoveRange(double min, double max);
  [[nodiscard]] double Position() const noexcept { return FPosition; }
  void SetPosition(double v);
  [[nodiscard]] double SelLength() const noexcept { return FSelLength; }
  void SetSelLength(double v);
  [[nodiscard]] double SelMin() const noexcept { return FSelMin; }
  void SetSelMin(double v);
  // Unbounded with nbCanSelect, else 0.
  [[nodiscard]] double LargestSelection() const noexcept;
  // Start and end, swapped if reversed, clamped, widened to SelMin about the centre.
  void SetSelection(double start, double end, bool animate, uint32_t flags);
  [[nodiscard]] double LineSize() const noexcept { return FLineSize; }
  void SetLineSize(double v) noexcept { FLineSize = v; }
  [[nodiscard]] double PageSize() const noexcept { return FPageSize; }
  void SetPageSize(double v) noexcept { FPageSize = v; }
  [[nodiscard]] float MoveSpeed() const noexcept { return FMoveSpeed; }
  void SetMoveSpeed(float v) noexcept { FMoveSpeed = v; }
  // The position rule: rounded with nbInteger, below Min to Min (endless: the
  // top), above Max - length to that (endless: Min).
  [[nodiscard]] double PositionRule(double p, double length) const noexcept;
  // The central move; flags stAnimate, stDrag, stKeepInertia, stRelease, stMoveRange.
  void ScrollTo(double position, double length, bool notify, uint32_t flags);

  // --- look and options -------------------------------------------------------------------
  [[nodiscard]] TNumBarOptions Options() const noexcept { return FOptions; }
  [[nodiscard]] bool HasOption(TNumBarOptions o) const noexcept { return (FOptions & o) != 0; }
  void SetOptions(TNumBarOptions v);
  [[nodiscard]] TScrollerOrientation Orientation() const noexcept { return FOrientation; }
  void SetOrientation(TScrollerOrientation v);
  [[nodiscard]] TQuickScrollerStyle Style() const noexcept { return FStyle; }
  void SetStyle(TQuickScrollerStyle v);
  [[nodiscard]] TBtnFrameStyle BtnStyle() const noexcept { return FBtnStyle; }
  void SetBtnStyle(TBtnFrameStyle v);
  [[nodiscard]] int32_t ArrowsWidth() const noexcept { return FArrowsWidth; }
  void SetArrowsWidth(int32_t v);
  [[nodiscard]] int32_t SmoothingTime() const noexcept { return FSmoothingTime; }
  void SetSmoothingTime(int32_t v) noexcept { FSmoothingTime = v; }
  [[nodiscard]] int32_t InertiaTime() const noexcept { return FInertiaTime; }
  void SetInertiaTime(int32_t v) noexcept { FInertiaTime = v; }
  [[nodiscard]] TQuickScroller* LinkedScroller() const noexcept { return FLinkedScroller; }
  void SetLinkedScroller(TQuickScroller* v);
  [[nodiscard]] const std::string& Text() const noexcept { return FText; }
  void SetText(const std::string& v);
  [[nodiscard]] bool TabStop() const noexcept { return FTabStop; }
  void SetTabStop(bool v) noexcept { FTabStop = v; }

  // --- parts and geometry --------------------------------------------------------------------
  [[nodiscard]] TQuickScrollerHandle* Knob() const noexcept { return FKnob; }
  // Null until nbHideArrows is first cleared.
  [[nodiscard]] TQuickScrollerBtn* Arrow(int i) const noexcept { return FArrows[i & 1]; }
  [[nodiscard]] bool Vertical() const noexcept { return FOrientation == trVertical; }
  [[nodiscard]] int32_t TrackStart() const noexcept { return FTrackStart; }
  [[nodiscard]] int32_t TrackLength() const noexcept { return FTrackLength; }
  [[nodiscard]] int32_t KnobStart() const noexcept { return FKnobStart; }
  [[nodiscard]] int32_t KnobLength() const noexcept { return FKnobLength; }
  [[nodiscard]] bool KnobShown() const noexcept { return FKnobShown; }
  // The track rectangle (client coordinates) and the knob's.
  [[nodiscard]] TRect TrackRect() const;
  [[nodiscard]] TRect KnobRect() const;
  // The value under a coordinate along the orientation (with the grab offset).
  [[nodiscard]] double ValueAt(int32_t c) const;
  // Lays out arrows, track and knob.
  void PlaceKnob();

  // --- display and animation -------------------------------------------------------------------
  // What is drawn: the smoothed values, and the rubber band beyond the move range.
  [[nodiscard]] double DisplayPosition() const noexcept;
  [[nodiscard]] double DisplaySelLength() const noexcept;
  [[nodiscard]] double ShownPosition() const noexcept;
  [[nodiscard]] bool Smoothing() const noexcept { return FDispPos != kNotAnimating; }
  [[nodiscard]] bool InertiaRunning() const;
  [[nodiscard]] double InertiaVelocity() const noexcept { return FVelocity; }
  // The velocity the last Release worked out (0 when it started no fling).
  [[nodiscard]] double ReleaseVelocity() const noexcept { return FReleaseVelocity; }
  [[nodiscard]] double SettleThreshold() const noexcept;
  void StopInertia();
  // The end of a gesture: OnRelease, then a fling or the spring back, then the page snap.
  void Release();
  void StepSmoothing();
  void StepInertia();

  // --- input --------------------------------------------------------------------------------------
  [[nodiscard]] int32_t DragState() const noexcept { return FDragState; }
  [[nodiscard]] double Anchor() const noexcept { return FAnchor; }
  [[nodiscard]] bool KeyHeld() const noexcept { return FKeyHeld; }
  // A key (virtual-key code) pressed or released; answers whether it was taken.
  bool KeyDown(uint16_t key);
  bool KeyUp(uint16_t key);
  bool DoMouseWheel(TShiftState shift, int32_t delta, TPoint mousePos) override;
  // The arrows: down (first step and repeat), up (repeat stops, Release).
  void ArrowPressed(TQuickScrollerBtn& arrow);
  void ArrowReleased(TQuickScrollerBtn& arrow);
  // A press of another button on an arrow, taken as a press on the track (client point).
  void TrackPressFromArrow(TMouseButton button, TShiftState shift, TPoint p);

  // --- time ---------------------------------------------------------------------------------------
  // Milliseconds of a steady clock, for the inertia samples.
  [[nodiscard]] virtual double NowMs() const;

  void Paint() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void BeforeDestruction() override;
  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

  TNotifyEvent OnChange, OnRelease;
  TKnobWidthEvent OnSetKnobWidth;
  TPaintKnobEvent OnPaintKnob;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void CMColorChanged(TMessage& m);
  void WMGetDlgCode(TMessage& m);
  void WMKeyDown(TMessage& m);
  void WMKeyUp(TMessage& m);
  void WMSetFocus(TMessage& m);
  void WMKillFocus(TMessage& m);

  [[nodiscard]] const TDispMetrics& Metrics() const;
  [[nodiscard]] int32_t Along(int32_t x, int32_t y) const noexcept { return Vertical() ? y : x; }
  [[nodiscard]] bool KnobSpansSelection() const noexcept;
  [[nodiscard]] int32_t KnobZone(int32_t c, bool touch) const;
  void Dispatch(TMouseButton button, TShiftState shift, TPoint p, int32_t zone);
  void HandOverToArrow(int which, TShiftState shift, TPoint p);
  void DragMove(double position);
  void Sample();
  void SpringBack();
  void SnapToPage();
  void ArrowRepeat(TObject* sender);
  void ArrowStep();
  void StartSmoothing(double fromPos, double fromSel, bool notify);
  void ConfigureSmoothing();
  void EnsureArrows();
  void PaintTrack(TDIB& s, const TRect& r);
  void Changed() { OnChange(this); }

  double FMin = 0, FMax = 100, FPosition = 0, FSelMin = 0, FSelLength = 0;
  double FMoveMin = 0, FMoveMax = 100, FLineSize = 1, FPageSize = 10;
  float FMoveSpeed = 1;
  TScrollerOrientation FOrientation = trHorizontal;
  TNumBarOptions FOptions = nbHideArrows | nbSlideKnob;
  int32_t FSmoothingTime = 0, FInertiaTime = 0;
  int32_t FArrowsWidth = 23;
  TQuickScroller* FLinkedScroller = nullptr;
  std::string FText;
  TBtnFrameStyle FBtnStyle = FS_GolFlat2;
  TQuickScrollerStyle FStyle = ssDefault;
  bool FTabStop = false;

  TQuickScrollerHandle* FKnob = nullptr;
  TQuickScrollerBtn* FArrows[2] = {nullptr, nullptr};

  // Smoothing.
  double FDispPos = kNotAnimating, FDispSel = kNotAnimating;
  TDecayCoefficients FSmoothK{};
  TDecayState FSmoothPos{}, FSmoothSel{};
  double FSmoothFrames = 0;  // the time constant the filter was configured with
  bool FSmoothNotify = false;
  // Inertia.
  double FVelocity = 0, FReleaseVelocity = 0;
  bool FHasSamples = false;
  double FOlderPos = 0, FOlderTime = 0, FNewerPos = 0, FNewerTime = 0;
  // Dragging.
  int32_t FDragState = sdNone;
  double FGrabOffset = 0, FAnchor = 0, FRememberedSel = 0;
  double FZoomCount = 0;
  double FReversedCount = 0;
  int32_t FPressCoord = 0;
  bool FPressOnKnob = false;
  bool FTouchPress = false;
  bool FEndlessSuspended = false;
  bool FKeyHeld = false;
  int32_t FRepeatFactor = 0;
  TQuickScrollerBtn* FRepeatArrow = nullptr;
  bool FLoading = false;
  // Geometry.
  int32_t FTrackStart = 0, FTrackLength = 0, FKnobStart = 0, FKnobLength = 0;
  bool FKnobShown = false;
};

// --- what touches the system (QuickScroller_win32.cpp / _posix.cpp) -------------------------
namespace scrollersys {
// The lines one wheel notch scrolls (the user's setting; 3 when unknown).
[[nodiscard]] int32_t WheelScrollLines();
}  // namespace scrollersys

}  // namespace vb
