#pragma once
// The windows an editor stands on.
//
//   TWPControl        a windowed quick control with a tiled wallpaper, an
//                     optional painted window border, and child forms that
//                     follow its right and bottom edges
//   TWPControlForm    the editor's root panel: a paint root that passes the
//                     keys it does not use on to its parent window (the host)
//                     and routes the wheel to the control under the pointer
//   TCustomWPForm     a form that draws and hit-tests its own non-client
//                     border and sizes itself under limits, screen snapping
//                     and a sizing grid; it collapses to its caption,
//                     maximises inside its parent and stays reachable
//   TPluginSupportForm  the base of plug-in editor forms (never shown itself:
//                     its panel is shown in the host's window instead)
//
// The child-window, wallpapered, vector and glass forms built on TCustomWPForm
// are in controls/GlassForm.h.
//
// These are quick controls (the panel derives from TExtraQuickCustomControl,
// the forms are paint roots with a quick canvas), so they sit with the
// controls; the pure geometry they apply is forms/WPFormRules.h.
//
// The non-client messages are handled here portably: their records are laid
// out as the system's (checked in WPControl_win32.cpp). The headless window
// side sends none of them and keeps no window placement, so there these forms
// simply have no maximised or minimised state.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>

#include "controls/QuickControls.h"
#include "forms/WPFormRules.h"
#include "graphics/DIBmp.h"
#include "toolkit/Forms.h"

namespace vb {

class TCustomWPForm;

using TKeyEvent = TEvent<TObject*, uint16_t&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;

// The messages and records of the non-client protocol that the forms answer.
inline constexpr uint32_t WM_WPRELEASELOCK = 0x056C;  // posted after a flicker-free sizing step
inline constexpr uint32_t CM_DIALOGKEY = CM_BASE + 5;
#ifndef WM_TOUCHHITTESTING
inline constexpr uint32_t WM_TOUCHHITTESTING = 0x024D;
#endif
#ifndef HTERROR
inline constexpr intptr_t HTERROR = -2;
#endif

// The system's window-position record (WM_WINDOWPOSCHANGING / CHANGED).
struct TWindowPosRecord {
  void* Hwnd;
  void* InsertAfter;
  int32_t X, Y, Cx, Cy;
  uint32_t Flags;
};
// The system's tracking-limits record (WM_GETMINMAXINFO).
struct TMinMaxInfoRecord {
  TPoint Reserved, MaxSize, MaxPosition, MinTrackSize, MaxTrackSize;
};
// What the system says of a window's state and restored position.
struct TWindowPlacementInfo {
  enum TState : uint8_t { wsNormal, wsMinimized, wsMaximized };
  TState State = wsNormal;
  TRect Normal;  // the restored bounds, in the parent's client coordinates or on the work area
};

// --- what touches the system (WPControl_win32.cpp / WPControl_posix.cpp) ------------------
namespace wpsys {
// False when the placement cannot be read (headless windows have none).
bool GetPlacement(void* window, TWindowPlacementInfo& out);
// Writes the restored bounds (and with showCmd the show state) of the placement.
bool SetPlacement(void* window, const TRect& normal, int32_t showCmd, TPoint maxPosition);
// Maximises (true) or restores (false) the window.
void ShowMaximized(void* window, bool maximized);
// Switches a window's drawing off or on (the redraw flag).
void SetRedraw(void* window, bool on);
// Redraws a window with the system's redraw flags.
void Redraw(void* window, uint32_t flags);
// The process-wide window-drawing lock (one window at a time; null releases it).
void LockDrawing(void* window);
// The device context of the whole window (non-client area included); release it after.
void* GetWindowDC(void* window);
void ReleaseWindowDC(void* window, void* dc);
// The update region carried by a non-client paint message, in window coordinates,
// or false when the message carries none (0 or 1).
bool NCPaintRegion(void* window, uintptr_t wParam, TRegion& out);
// The system's sizing-frame width.
int32_t SizingFrameWidth();
// Shows the window without activating it; false where the system cannot tell it apart.
bool ShowNoActivate(void* window);
// Gives the keyboard focus to a window (a foreign one too).
void SetFocusTo(void* window);
// Sets and clears extended window-style bits (WS_EX_*).
void ChangeExStyle(void* window, uint32_t set, uint32_t clear);
}  // namespace wpsys

// Paints a window's non-client border (the part of the whole window outside the client area
// inset by border, limited to the update region a WM_NCPAINT with this wParam carries): the
// wallpaper over the whole window when it has a bitmap, else `frames` black frames, a bevel
// and the control's Color.
void PaintWindowFrame(TWinControl& control, uintptr_t wParam, const TRect& border, const TWallpaperRecord& wp,
                      int32_t frames);

// --- the panel ---------------------------------------------------------------------------------

class TWPControl : public TExtraQuickCustomControl {
 public:
  explicit TWPControl(TComponent* owner);
  ~TWPControl() override;

  [[nodiscard]] TWPControlOptions Options() const noexcept { return FOptions; }
  void SetOptions(TWPControlOptions v) noexcept { FOptions = v; }
  [[nodiscard]] const TRect& Border() const noexcept { return FWallpaper.Border; }
  void SetBorder(const TRect& r) noexcept { FWallpaper.SetBorder(r); }
  [[nodiscard]] const TRect& WindowBorder() const noexcept { return FWindowBorder; }
  void SetWindowBorder(const TRect& r);
  // The owned wallpaper; changes of it invalidate the panel.
  [[nodiscard]] TDIBmp& WallPaper() const noexcept { return *FWallPaperBmp; }
  void SetWallPaper(const TDIBmp* bmp);
  [[nodiscard]] const TWallpaperRecord& Wallpaper() const noexcept { return FWallpaper; }
  // The opacity (0..256) of the colour fill used when there is no wallpaper.
  [[nodiscard]] int32_t FillAlpha() const noexcept { return FReserved; }
  void SetFillAlpha(int32_t v) noexcept { FReserved = v; }
  [[nodiscard]] bool HasWindowBorder() const noexcept {
    return FWindowBorder.Left || FWindowBorder.Top || FWindowBorder.Right || FWindowBorder.Bottom;
  }

  // Shows the panel as a child window of a foreign window (the host's); null hides it.
  void ShowInWindow(void* window);
  // Makes the panel a child window of the form's window again (visibility kept).
  void ParkInForm(TCustomForm* form);

  [[nodiscard]] TRect GetClientRect() const override;
  void Paint() override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;

  TNotifyEvent OnMove, OnPaint;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void CreateParams(TCreateParams& params) override;
  void MouseWheelHandler(TMessage& m) override;
  // Lays out the child forms that follow the panel's right and bottom edges.
  void FollowChildren(int32_t oldW, int32_t oldH, int32_t newW, int32_t newH);

  void WMNCCalcSize(TMessage& m);
  void WMNCPaint(TMessage& m);
  void WMWindowPosChanging(TMessage& m);
  void WMMove(TMessage& m);
  void CMMouseWheel(TMessage& m);

  // The painted frame's count of black frames (1 for the panel).
  int32_t FFrameCount = 1;

 private:
  void WallPaperChanged(TObject* sender);
  std::unique_ptr<TDIBmp> FWallPaperBmp;
  TWPControlOptions FOptions = 0;
  TRect FWindowBorder;
  TWallpaperRecord FWallpaper;
};

class TWPControlForm : public TWPControl {
 public:
  explicit TWPControlForm(TComponent* owner);

  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void WMKey(TMessage& m);
  void WMChar(TMessage& m);
  void CNKey(TMessage& m);
};

// --- the forms -----------------------------------------------------------------------------------

class TCustomWPForm : public TCustomForm {
 public:
  explicit TCustomWPForm(TComponent* owner);
  ~TCustomWPForm() override;

  [[nodiscard]] TQuickControlCanvasEx* QuickCanvas() const noexcept;
  [[nodiscard]] TWPControlOptions Options() const noexcept { return FOptions; }
  void SetOptions(TWPControlOptions v) noexcept { FOptions = v; }
  [[nodiscard]] const TRect& WindowBorder() const noexcept { return FWindowBorder; }
  [[nodiscard]] const TRect& NCBorder() const noexcept { return FNCBorder; }
  [[nodiscard]] bool BorderActive() const noexcept { return FBorderActive; }
  [[nodiscard]] const TRect& MinMax() const noexcept { return FMinMax; }
  // Clamps the maximum to 8192 scaled and makes (left, top) the collapsed size.
  void SetMinMax(const TRect& r);
  void SetDirectMinMax(const TRect& r) noexcept { FMinMax = r; }
  void ResetMinMax();
  [[nodiscard]] TPoint SizingSnap() const noexcept { return FSizingSnap; }
  void SetSizingSnap(TPoint p) noexcept { FSizingSnap = p; }
  [[nodiscard]] TPoint CaptionSize() const noexcept { return FCaptionSize; }
  void SetCaptionSize(TPoint p) noexcept { FCaptionSize = p; }
  [[nodiscard]] bool Captionized() const;
  void SetCaptionized(bool v) { SetCaptionizedEx(v, false); }
  [[nodiscard]] bool Maximized() const;
  [[nodiscard]] uint32_t PaintFlags() const noexcept { return FPaintFlags; }
  void SetPaintFlags(uint32_t flags);
  [[nodiscard]] bool ScreenSnap() const noexcept { return FScreenSnap; }
  void SetScreenSnap(bool v) noexcept { FScreenSnap = v; }
  [[nodiscard]] int32_t SnapBuffer() const noexcept { return FSnapBuffer; }
  void SetSnapBuffer(int32_t v) noexcept { FSnapBuffer = v; }
  [[nodiscard]] TPoint RestoreSize() const noexcept { return FRestoreSize; }
  [[nodiscard]] TControl* CaptionControl() const noexcept { return FCaptionControl; }
  void SetCaptionControl(TControl* c) noexcept { FCaptionControl = c; }
  [[nodiscard]] bool NoActivateShow() const noexcept { return FNoActivateShow; }

  // Places the client area at (x, y) of the parent with size (w, h); an x or y
  // of 2147483647 keeps Left or Top.
  void SetClientBounds(int32_t x, int32_t y, int32_t w, int32_t h);
  void SetRestoredClientBounds(int32_t x, int32_t y, int32_t w, int32_t h);
  // The client bounds on screen (left, top, width, height); 2 when maximised, else 0.
  int32_t GetClientBoundsOnScreen(TRect& out);
  void ShowNoActivate();
  // The sizing rule for this form: edge (szMove for a move) and the proposed window rectangle
  // in the parent's client coordinates (screen for a top-level form).
  [[nodiscard]] TRect SizingRule(int32_t edge, const TRect& proposed, bool screenSnap);
  [[nodiscard]] bool Resizable() const;

  [[nodiscard]] TRect GetClientRect() const override;
  void SetZOrder(bool topMost) override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void WndProc(TMessage& m) override;

  // New virtual operations, in slot order.
  virtual void ApplyFrame();
  virtual void SetBorderActive(bool value);
  virtual void SetWindowBorder(const TRect& r);
  [[nodiscard]] virtual TRect GetInnerRect() const;
  virtual void UpdateWindowStyle();
  [[nodiscard]] virtual bool IsSolid() const;
  [[nodiscard]] virtual bool IsShown() const;
  virtual void RememberSize();
  virtual void SetCaptionizedEx(bool value, bool keepRightEdge);
  virtual void SetMaximized(bool value);
  virtual void KeepVisible(int32_t& x, int32_t& y, int32_t w, int32_t h);
  virtual void MakeCurrent();
  virtual void ActivateChild();

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void MouseWheelHandler(TMessage& m) override;
  void SetRestoredClientBoundsEx(int32_t x, int32_t y, int32_t w, int32_t h, bool keepCollapsed);

  void WMPaint(TMessage& m);
  void WMEraseBkgnd(TMessage& m);
  void WMNCCalcSize(TMessage& m);
  void WMNCHitTest(TMessage& m);
  void WMGetMinMaxInfo(TMessage& m);
  void WMSizing(TMessage& m);
  void WMWindowPosChanging(TMessage& m);
  void WMWindowPosChanged(TMessage& m);
  void WMReleaseLock(TMessage& m);
  void WMSetCursor(TMessage& m);
  void WMTouchHitTesting(TMessage& m);
  void CMControlListChange(TMessage& m);

  bool FScaling = false;

 private:
  TRect FWindowBorder;
  TRect FAltBorder;
  TRect FNCBorder;
  bool FBorderActive = true;
  TRect FMinMax{0, 0, 8192, 8192};
  TPoint FSizingSnap{1, 1};
  TPoint FCaptionSize;
  TWPControlOptions FOptions = wpPlainBackground | wpMovable;
  uint32_t FPaintFlags = qfSolid;
  bool FNoActivateShow = false;
  TPoint FRestoreSize;
  TControl* FCaptionControl = nullptr;
  bool FScreenSnap = true;
  int32_t FSnapBuffer = 8;
  bool FSizingLock = false;
};

class TPluginSupportForm : public TCustomWPForm {
 public:
  explicit TPluginSupportForm(TComponent* owner);

  void SetFocus() override;
  void Paint() override;
  void KeepVisible(int32_t& x, int32_t& y, int32_t w, int32_t h) override;
  void WndProc(TMessage& m) override;

  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  void MouseWheelHandler(TMessage& m) override;
};

// The form currently recorded by MakeCurrent (null when it went).
[[nodiscard]] TCustomWPForm* CurrentWPForm() noexcept;

}  // namespace vb
