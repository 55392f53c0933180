#pragma once
// The control tree: TControl (windowless), TWinControl (with a window of its
// own), TGraphicControl and TCustomControl (the two painted bases).
//
// The tree is portable. A control has a parent, bounds in the parent's client
// coordinates, style and state bits with the classic ordinals, and receives
// messages as plain records: Perform sends one, WndProc sees it first and
// Dispatch calls the handler that the control's class registered for that
// number (the most derived class first; a handler continues with the base
// classes' handlers through Inherited, and DefaultHandler answers what nobody
// handles). A windowed control's window comes from the process-wide window
// system (WindowSystem.h), created when it is first needed.
//
// Threads: the user-interface thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Components.h"
#include "toolkit/Events.h"
#include "toolkit/Graphics.h"
#include "toolkit/Messages.h"
#include "toolkit/Regions.h"
#include "toolkit/WindowSystem.h"

namespace vb {

class TCanvas;
class TControl;
class TPopupMenu;
class TWinControl;

// A call that needs state the object does not have ("Control has no parent window").
class EInvalidOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Control style (bit = 1 shl the classic ordinal); csTouch and
// csQuickTransparent are the toolkit's own, after the classic members.
inline constexpr uint32_t csAcceptsControls = 1u << 0;
inline constexpr uint32_t csCaptureMouse = 1u << 1;
inline constexpr uint32_t csDesignInteractive = 1u << 2;
inline constexpr uint32_t csClickEvents = 1u << 3;
inline constexpr uint32_t csFramed = 1u << 4;
inline constexpr uint32_t csSetCaption = 1u << 5;
inline constexpr uint32_t csOpaque = 1u << 6;
inline constexpr uint32_t csDoubleClicks = 1u << 7;
inline constexpr uint32_t csFixedWidth = 1u << 8;
inline constexpr uint32_t csFixedHeight = 1u << 9;
inline constexpr uint32_t csNoDesignVisible = 1u << 10;
inline constexpr uint32_t csReplicatable = 1u << 11;
inline constexpr uint32_t csNoStdEvents = 1u << 12;
inline constexpr uint32_t csDisplayDragImage = 1u << 13;
inline constexpr uint32_t csReflector = 1u << 14;
inline constexpr uint32_t csActionClient = 1u << 15;
inline constexpr uint32_t csMenuEvents = 1u << 16;
inline constexpr uint32_t csNeedsBorderPaint = 1u << 17;
inline constexpr uint32_t csParentBackground = 1u << 18;
inline constexpr uint32_t csPannable = 1u << 19;
inline constexpr uint32_t csAlignWithMargins = 1u << 20;
inline constexpr uint32_t csGestures = 1u << 21;
inline constexpr uint32_t csPaintBlackOpaqueOnGlass = 1u << 22;
inline constexpr uint32_t csOverrideStylePaint = 1u << 23;
inline constexpr uint32_t csTouch = 1u << 24;
inline constexpr uint32_t csQuickTransparent = 1u << 25;

// Control state (bit = 1 shl the classic ordinal).
inline constexpr uint32_t csLButtonDown = 1u << 0;
inline constexpr uint32_t csClicked = 1u << 1;
inline constexpr uint32_t csPalette = 1u << 2;
inline constexpr uint32_t csReadingState = 1u << 3;
inline constexpr uint32_t csAlignmentNeeded = 1u << 4;
inline constexpr uint32_t csFocusing = 1u << 5;
inline constexpr uint32_t csCreating = 1u << 6;
inline constexpr uint32_t csPaintCopy = 1u << 7;
inline constexpr uint32_t csCustomPaint = 1u << 8;
inline constexpr uint32_t csDestroyingHandle = 1u << 9;
inline constexpr uint32_t csDocking = 1u << 10;
inline constexpr uint32_t csDesignerHide = 1u << 11;
inline constexpr uint32_t csPanning = 1u << 12;
inline constexpr uint32_t csRecreating = 1u << 13;
inline constexpr uint32_t csAligning = 1u << 14;
inline constexpr uint32_t csGlassPaint = 1u << 15;
inline constexpr uint32_t csPrintClient = 1u << 16;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// The orientation of track-like controls (scrollers, meters).
enum TTrackBarOrientation : uint8_t { trHorizontal, trVertical };

// Cursor identifiers: the classic ones here; the toolkit's own are 200..213.
using TCursor = int32_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// --- dispatch by number -------------------------------------------------------
using TMessageThunk = void (*)(TControl& self, TMessage& m);
struct TMessageEntry {
  uint32_t Msg;
  TMessageThunk Call;
};
// One class's handlers and the table of its base class.
struct TMessageMap {
  const TMessageMap* Base;
  const TMessageEntry* Entries;
  size_t Count;
};

template <auto Method>
struct TMessageHandlerThunk;
template <class C, void (C::*Method)(TMessage&)>
struct TMessageHandlerThunk<Method> {
  static void Call(TControl& self, TMessage& m) { (static_cast<C&>(self).*Method)(m); }
};
// An entry for a class's table: On<&TMyControl::WMPaint>(WM_PAINT).
template <auto Method>
constexpr TMessageEntry On(uint32_t msg) noexcept {
  return {msg, &TMessageHandlerThunk<Method>::Call};
}

// The short and the long part of a hint ("short|long"; without "|" both are all of it).
[[nodiscard]] std::string GetShortHint(const std::string& hint);
[[nodiscard]] std::string GetLongHint(const std::string& hint);

// Space around a control (alignment with margins, hot margins, extents).
struct TMargins {
  int32_t Left = 3, Top = 3, Right = 3, Bottom = 3;
  constexpr bool operator==(const TMargins&) const = default;
};

// a * m / d rounded to the nearest integer, halves away from zero (d != 0).
[[nodiscard]] int32_t MulDiv(int32_t a, int32_t m, int32_t d) noexcept;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int32_t, int32_t>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int32_t, int32_t>;
using TMouseWheelEvent = TEvent<TObject*, TShiftState, int32_t, TPoint, bool&>;
using TContextPopupEvent = TEvent<TObject*, TPoint, bool&>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // --- tree -----------------------------------------------------------------
  [[nodiscard]] TWinControl* Parent() const noexcept { return FParent; }
  virtual void SetParent(TWinControl* value);
  [[nodiscard]] virtual bool IsWindowed() const noexcept { return false; }

  // --- bounds (parent's client coordinates) -----------------------------------
  [[nodiscard]] int32_t Left() const noexcept { return FLeft; }
  [[nodiscard]] int32_t Top() const noexcept { return FTop; }
  [[nodiscard]] int32_t Width() const noexcept { return FWidth; }
  [[nodiscard]] int32_t Height() const noexcept { return FHeight; }
  void SetLeft(int32_t v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int32_t v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int32_t v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int32_t v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  [[nodiscard]] TRect BoundsRect() const noexcept { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  [[nodiscard]] virtual TRect GetClientRect() const;
  [[nodiscard]] TRect ClientRect() const { return GetClientRect(); }
  [[nodiscard]] int32_t ClientWidth() const { return GetClientRect().Width(); }
  [[nodiscard]] int32_t ClientHeight() const { return GetClientRect().Height(); }
  [[nodiscard]] virtual TPoint ClientToScreen(TPoint p) const;
  [[nodiscard]] TPoint ScreenToClient(TPoint p) const;
  [[nodiscard]] TAlign Align() const noexcept { return FAlign; }
  void SetAlign(TAlign value);
  [[nodiscard]] const TMargins& Margins() const noexcept { return FMargins; }
  void SetMargins(const TMargins& value) noexcept { FMargins = value; }

  // --- z-order among the siblings ----------------------------------------------
  // Windowless controls lie below the windowed ones of the same parent; the
  // order is kept within each group.
  virtual void SetZOrder(bool topMost);
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }

  // --- scaling ------------------------------------------------------------------
  // Scales by m / d: position (when scalePosition) and size; windowed controls
  // scale their children too, with alignment held until the end.
  virtual void ChangeScale(int32_t m, int32_t d, bool scalePosition = true);
  // The toolkit's scale-by: size and content scaled, position kept.
  void ScaleBy(int32_t m, int32_t d) { ChangeScale(m, d, false); }

  // --- state ----------------------------------------------------------------
  [[nodiscard]] bool Visible() const noexcept { return FVisible; }
  virtual void SetVisible(bool value);
  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
  virtual void SetEnabled(bool value);
  // Visible here and in every parent.
  [[nodiscard]] bool IsVisibleInTree() const noexcept;
  [[nodiscard]] uint32_t ControlStyle() const noexcept { return FControlStyle; }
  void SetControlStyle(uint32_t v) noexcept { FControlStyle = v; }
  [[nodiscard]] uint32_t ControlState() const noexcept { return FControlState; }
  void SetControlState(uint32_t v) noexcept { FControlState = v; }
  [[nodiscard]] const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& value);
  [[nodiscard]] uint32_t Color() const noexcept { return FColor; }  // 0x00BBGGRR
  void SetColor(uint32_t value);
  [[nodiscard]] const std::string& Hint() const noexcept { return FHint; }
  void SetHint(const std::string& value) { FHint = value; }
  [[nodiscard]] bool ShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool v) noexcept { FShowHint = v; }
  [[nodiscard]] bool ParentShowHint() const noexcept { return FParentShowHint; }
  void SetParentShowHint(bool v) noexcept { FParentShowHint = v; }
  [[nodiscard]] TPopupMenu* PopupMenu() const noexcept { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* value);
  [[nodiscard]] TCursor Cursor() const noexcept { return FCursor; }
  void SetCursor(TCursor value);

  // --- painting ---------------------------------------------------------------
  // The canvas belongs to the control; classes that paint have one.
  [[nodiscard]] TCanvas* Canvas() const noexcept { return FCanvas.get(); }
  // 256 = opaque (the default), 1..255 blended, 0 or less not painted.
  [[nodiscard]] int32_t PaintAlpha() const noexcept { return FPaintAlpha; }
  virtual void SetPaintAlpha(int32_t value);
  virtual void Paint() {}
  // The part painted fully opaque: all of it with csOpaque at full alpha.
  [[nodiscard]] virtual TRect GetRect_Opacity() const;
  // The part painted on, which may reach beyond the bounds.
  [[nodiscard]] virtual TRect GetRect_Outside() const { return {0, 0, FWidth, FHeight}; }
  // Asked of a paint root: the part of its window that it paints itself.
  [[nodiscard]] virtual TRegion GetRgn_BaseClip() const { return TRegion(GetRect_Outside()); }
  virtual void Invalidate();
  virtual void Update();
  void Repaint() {
    Invalidate();
    Update();
  }

  // --- messages ---------------------------------------------------------------
  intptr_t Perform(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
  virtual void WndProc(TMessage& m);
  void Dispatch(TMessage& m);
  virtual void DefaultHandler(TMessage& m);
  static const TMessageMap& ClassMessages();
  [[nodiscard]] virtual const TMessageMap& Messages() const { return ClassMessages(); }

  // The wheel handler; true when the wheel was used here.
  virtual bool DoMouseWheel(TShiftState shift, int32_t delta, TPoint mousePos);
  // Moves the control by (dx, dy) without telling anybody (scrolling forms move
  // their children's windows themselves).
  void ShiftPosition(int32_t dx, int32_t dy) noexcept {
    FLeft += dx;
    FTop += dy;
  }

  // --- touch ------------------------------------------------------------------
  // A touch event for a control with csTouch: the touch engine serves the
  // control's contacts for the duration of the call.
  virtual void DoTouch() {}

  // --- mouse ------------------------------------------------------------------
  [[nodiscard]] bool MouseCapture() const noexcept;
  void SetMouseCapture(bool value);

  TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TContextPopupEvent OnContextPopup;

 protected:
  // Continues a handler of class cls with the handlers of its base classes.
  void Inherited(const TMessageMap& cls, TMessage& m);
  void SetCanvas(std::unique_ptr<TCanvas> canvas);
  void Notification(TComponent* component, TOperation operation) override;

  virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  virtual void Click() { OnClick(this); }
  virtual void DblClick() { OnDblClick(this); }
  // Where a wheel message first arrives; the base sends CM_MOUSEWHEEL to itself.
  virtual void MouseWheelHandler(TMessage& m);
  virtual void DoContextPopup(TPoint mousePos, bool& handled);
  virtual void Resize() { OnResize(this); }
  // Invalidates r (control coordinates) in the window that shows it.
  void InvalidateControlRect(const TRect& r);
  // Records new bounds and nothing else (subclasses that tell others themselves).
  void StoreBounds(int32_t left, int32_t top, int32_t width, int32_t height) noexcept {
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
  }

  void WMMouse(TMessage& m);
  void WMMouseWheel(TMessage& m);
  void CMMouseWheel(TMessage& m);
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void CMHitTest(TMessage& m);

  uint32_t FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  uint32_t FControlState = 0;

 private:
  friend class TWinControl;
  void DispatchFrom(const TMessageMap* map, TMessage& m);
  // Answers the context-menu request at a screen point (keyboard: -1, -1).
  bool ContextMenuRequest(TPoint screen);

  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TMargins FMargins;
  bool FVisible = true;
  bool FEnabled = true;
  bool FShowHint = false;
  bool FParentShowHint = true;
  std::string FCaption;
  std::string FHint;
  uint32_t FColor = 0xFFFFFF;
  TPopupMenu* FPopupMenu = nullptr;
  TCursor FCursor = crDefault;
  int32_t FPaintAlpha = 256;
  std::unique_ptr<TCanvas> FCanvas;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  [[nodiscard]] bool IsWindowed() const noexcept override { return true; }

  // --- children (in z-order, bottom first) -------------------------------------
  [[nodiscard]] int32_t ControlCount() const noexcept { return int32_t(FControls.size()); }
  [[nodiscard]] TControl* Controls(int32_t i) const { return FControls.at(size_t(i)); }
  // The topmost windowless child at p (client coordinates) that is visible,
  // enabled (unless allowDisabled) and answers the hit test.
  [[nodiscard]] TControl* ControlAtPos(TPoint p, bool allowDisabled) const;
  [[nodiscard]] bool ContainsControl(const TControl* c) const noexcept;

  // --- window -----------------------------------------------------------------
  // The window handle, made now when there is none yet.
  [[nodiscard]] void* Handle();
  [[nodiscard]] bool HandleAllocated() const noexcept;
  void HandleNeeded();
  void DestroyHandle();
  [[nodiscard]] TWindowSite* Site() const noexcept { return HandleAllocated() ? FSite.get() : nullptr; }
  // A window of any kind (a foreign one too) that this control lives in while
  // it has no parent control.
  [[nodiscard]] void* ParentWindow() const noexcept { return FParentWindow; }
  void SetParentWindow(void* value);
  // Visible, with every parent visible and a window to be shown in.
  [[nodiscard]] bool Showing() const;

  void SetParent(TWinControl* value) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  [[nodiscard]] TRect GetClientRect() const override;
  [[nodiscard]] TPoint ClientToScreen(TPoint p) const override;
  void SetVisible(bool value) override;
  void SetEnabled(bool value) override;
  void Invalidate() override;
  void Update() override;
  // Invalidates r (client coordinates) of the window.
  virtual void InvalidateRect(const TRect& r);
  void SetZOrder(bool topMost) override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;
  // The colour behind the children (surface form 0xAARRGGBB): Color, opaque.
  [[nodiscard]] virtual uint32_t GetBackColor() const;
  // What the children cover: the union of the bounds of the visible ones.
  [[nodiscard]] virtual TRect GetControlExtents() const;

  // --- focus ------------------------------------------------------------------
  [[nodiscard]] bool CanFocus() const;
  [[nodiscard]] bool Focused() const;
  virtual void SetFocus();

  // --- alignment --------------------------------------------------------------
  void DisableAlign() noexcept { ++FAlignLevel; }
  void EnableAlign();
  void Realign();

  // --- painting ---------------------------------------------------------------
  // Paints the window's own content onto dc (the base paints nothing).
  virtual void PaintWindow(void* dc);
  // Paints the visible windowless children that meet dc's clip, bottom first.
  void PaintControls(void* dc);

  void WndProc(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;
  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

  TNotifyEvent OnEnter, OnExit;

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Whether the control may have a window without a parent (forms).
  [[nodiscard]] virtual bool CanBeTopLevel() const noexcept { return false; }
  virtual void AlignControls(TRect& rect);
  // Makes or shows the window when it can be shown, hides it otherwise.
  void UpdateShowing();
  // Bounds as the system reports them after it moved the window.
  void UpdateBounds();
  virtual void DoEnter() { OnEnter(this); }
  virtual void DoExit() { OnExit(this); }

  void WMPaint(TMessage& m);
  void WMSetFocus(TMessage& m);
  void WMKillFocus(TMessage& m);
  void WMWindowPosChanged(TMessage& m);
  void WMNCDestroy(TMessage& m);
  void WMCaptureChanged(TMessage& m);
  void WMMouseLeave(TMessage& m);
  void WMContextMenu(TMessage& m);
  void WMSetCursor(TMessage& m);

 private:
  friend class TControl;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c, bool keepWindow = false);
  void CreateHandle();
  // Routes a mouse message to the windowless child it is for; true when it went there.
  bool RouteMouseToChild(TMessage& m);

  std::vector<TControl*> FControls;
  std::unique_ptr<TWindowSite> FSite;
  void* FParentWindow = nullptr;
  int32_t FAlignLevel = 0;
};

// A windowless control with a canvas of its own: Paint draws it.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void WMPaint(TMessage& m);
};

// A windowed control with a canvas of its own: Paint draws it.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  void PaintWindow(void* dc) override;
};

// Hands a message from the window side to the control. Exceptions end here:
// they go to the application's exception handler and never reach the system.
void DeliverWindowMessage(TWinControl& control, TMessage& m) noexcept;

// The toolkit control at a screen point (a windowless child where there is
// one), or null.
[[nodiscard]] TControl* FindControlAt(TPoint screen, bool allowDisabled);

// The colour behind a control: its parent's GetBackColor, opaque black without one.
[[nodiscard]] uint32_t BackColorBehind(const TControl& control);

// The window system of the process (the application's).
[[nodiscard]] TWindowSystem& WindowSystem();

}  // namespace vb
