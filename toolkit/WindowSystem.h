#pragma once
// The window side of the toolkit behind one small interface.
//
// The control tree (Controls.h) is portable: bounds, flags, ownership and
// message dispatch by number. Everything that needs the system goes through a
// TWindowSite (one per windowed control with a window) and the process-wide
// TWindowSystem: window handles and their window procedure, capture, focus,
// cursors, the message queue, device contexts, monitors. The Windows build
// uses real HWNDs (toolkit/win32); natively a headless stand-in
// (HeadlessWindows.h) lets tests build trees and feed synthetic input through
// the same paths.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"
#include "toolkit/Messages.h"
#include "toolkit/Regions.h"

namespace vb {

class TMenuItem;
class TWinControl;

// Shift state: keys and buttons held (bit = 1 shl the classic ordinal).
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;
inline constexpr TShiftState ssRight = 1u << 4;
inline constexpr TShiftState ssMiddle = 1u << 5;
inline constexpr TShiftState ssDouble = 1u << 6;
inline constexpr TShiftState ssTouch = 1u << 7;
inline constexpr TShiftState ssPen = 1u << 8;
inline constexpr TShiftState ssCommand = 1u << 9;
inline constexpr TShiftState ssHorizontal = 1u << 10;

// What a window is made with (the system's window styles and class).
struct TCreateParams {
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  void* WndParent = nullptr;
  std::string WinClassName = "VbToolkitWindow";
  uint32_t ClassStyle = 0;  // CS_* bits of the window class
  bool ClassCursor = true;  // the class carries the arrow cursor
};

// One window of a windowed control. Rectangles are in the parent window's
// client coordinates (the screen's for top-level windows).
class TWindowSite {
 public:
  virtual ~TWindowSite() = default;
  // Makes the window; false when the system refuses. Messages that arrive
  // while it is being made already reach the control.
  virtual bool Create(const TCreateParams& params) = 0;
  virtual void Destroy() = 0;
  [[nodiscard]] virtual void* Handle() const = 0;
  // The system's answer for a message the control did not handle.
  virtual void DefaultProc(TMessage& m) = 0;

  virtual void SetBounds(const TRect& r) = 0;
  [[nodiscard]] virtual TRect Bounds() const = 0;
  [[nodiscard]] virtual TRect ClientRect() const = 0;
  [[nodiscard]] virtual TPoint ClientToScreen(TPoint p) const = 0;
  virtual void Show(bool visible) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetText(const std::string& text) = 0;
  // Another parent window (null: top-level). The window becomes a child
  // window exactly when it has a parent.
  virtual void SetParentWindow(void* parent) = 0;
  [[nodiscard]] virtual void* ParentWindow() const = 0;
  // Puts the window above its siblings.
  virtual void BringToFront() = 0;
  // Puts the window below its siblings.
  virtual void SendToBack() = 0;
  // Moves and sizes the window with the system's window-position flags (SWP_*).
  virtual void PlaceWindow(const TRect& r, uint32_t flags) = 0;
  // Sets and clears window-style bits (WS_*) of the made window.
  virtual void ChangeStyle(uint32_t set, uint32_t clear) = 0;

  virtual void Invalidate(const TRect* r) = 0;  // null: the whole client area
  // Adds a region to the part waiting to be painted; child windows keep theirs.
  virtual void InvalidateRegion(const TRegion& r) = 0;
  // Takes r (null: all) out of the part waiting to be painted.
  virtual void Validate(const TRect* r) = 0;
  // The part waiting to be painted (client coordinates).
  [[nodiscard]] virtual TRegion UpdateRegion() const = 0;
  // Moves the pixels inside r by (dx, dy), clipped to r, and answers the part of r
  // that the move uncovered; that part is invalidated when invalidate is set.
  virtual TRegion Scroll(const TRect& r, int32_t dx, int32_t dy, bool invalidate) = 0;
  virtual void Update() = 0;  // paints now what is invalid
  // Starts painting the invalid part: the device context and the area.
  virtual void* BeginPaint(TRect& area) = 0;
  virtual void EndPaint() = 0;

  virtual void SetCapture() = 0;
  virtual void SetFocus() = 0;
  // Asks for one WM_MOUSELEAVE when the pointer leaves the window.
  virtual void TrackMouseLeave() = 0;
};

struct TMonitorInfo {
  void* Handle = nullptr;
  TRect Bounds;
  TRect WorkArea;
  bool Primary = false;
};

class TWindowSystem {
 public:
  virtual ~TWindowSystem() = default;

  // A site for control, not yet created.
  virtual std::unique_ptr<TWindowSite> NewSite(TWinControl& control) = 0;
  // The toolkit control whose window this is, or null (foreign windows).
  [[nodiscard]] virtual TWinControl* FindControl(void* handle) const = 0;
  // The topmost visible, enabled window at a screen point, or null.
  [[nodiscard]] virtual void* WindowFromPoint(TPoint screen) const = 0;
  [[nodiscard]] virtual bool IsWindow(void* handle) const = 0;

  // The thread's message queue.
  virtual bool PeekQueuedMessage(TMsg& msg, bool remove) = 0;
  virtual void DispatchQueuedMessage(const TMsg& msg) = 0;
  virtual void WaitMessage() = 0;
  virtual bool PostMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) = 0;
  virtual intptr_t SendMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) = 0;
  virtual void PostQuit(int32_t code) = 0;

  [[nodiscard]] virtual void* CaptureWindow() const = 0;
  virtual void ReleaseCapture() = 0;
  [[nodiscard]] virtual void* FocusWindow() const = 0;
  [[nodiscard]] virtual TPoint CursorPos() const = 0;
  // Shift, Ctrl and Alt as they are now.
  [[nodiscard]] virtual TShiftState KeyboardShiftState() const = 0;

  // Cursors: the system's cursor for a toolkit identifier (null when it has
  // none), freeing one the toolkit made, and showing one.
  virtual void* LoadSystemCursor(int32_t id) = 0;
  virtual void DestroyCursor(void* cursor) = 0;
  virtual void SetCursor(void* cursor) = 0;

  // Shows the sub-items of root as the system's popup menu at a screen point
  // and answers the command number of the chosen item (0: none).
  virtual uint16_t TrackMenu(const TMenuItem& root, TPoint screen, void* owner) = 0;

  [[nodiscard]] virtual std::vector<TMonitorInfo> Monitors() const = 0;
  // Where failures go that nobody handles (the debugger's output).
  virtual void DebugOutput(const std::string& text) = 0;

  // Device contexts.
  // Whether the system's own device contexts (those of DIB sections) are this
  // side's: false for a stand-in, whose contexts are its own records.
  [[nodiscard]] virtual bool UsesSystemDCs() const noexcept { return true; }
  [[nodiscard]] virtual TRect ClipBox(void* dc) const = 0;
  virtual int32_t SaveDC(void* dc) = 0;
  virtual void RestoreDC(void* dc, int32_t saved) = 0;
  virtual void IntersectClip(void* dc, const TRect& r) = 0;
  // Moves the drawing origin by (dx, dy): later drawing at (0, 0) lands there.
  virtual void MoveOrigin(void* dc, int32_t dx, int32_t dy) = 0;
  virtual void FillRect(void* dc, const TRect& r, uint32_t color) = 0;  // 0x00BBGGRR
  // Clipping by regions and rectangles (logical coordinates, that is after MoveOrigin).
  virtual void IntersectClipRegion(void* dc, const TRegion& r) = 0;
  virtual void ExcludeClip(void* dc, const TRect& r) = 0;
  // What drawing on dc can reach now, as a region (logical coordinates).
  [[nodiscard]] virtual TRegion ClipRegion(void* dc) const = 0;
  // A device context of no window whose clip is bounds: for painting into a
  // surface without a screen (snapshots, tests). Freed with DeleteMemoryDC.
  virtual void* CreateMemoryDC(const TRect& bounds) = 0;
  virtual void DeleteMemoryDC(void* dc) = 0;

  // Places several windows in one batch (one update of the screen); flags are SWP_*.
  struct TPlacement {
    void* Handle;
    TRect Bounds;
    uint32_t Flags;
  };
  virtual void PlaceWindows(const std::vector<TPlacement>& placements) = 0;
};

// The build's own window side: real windows on Windows, headless elsewhere.
std::unique_ptr<TWindowSystem> CreatePlatformWindowSystem();

}  // namespace vb
