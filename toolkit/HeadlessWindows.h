#pragma once
// The headless window side: windows, a message queue, capture, focus, the
// pointer and device contexts kept in memory, with nothing on a screen.
//
// Native tests compose control trees on it and feed input through its
// pointer and buttons: the input becomes queued messages for the window under
// the pointer (or the capture window), as the system's input would, and
// reaches the controls through the same window-procedure bridge as real
// windows. Foreign windows stand in for a host's windows; what is sent or
// posted to them is kept for the test to read.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Controls.h"
#include "toolkit/WindowSystem.h"

namespace vb {

class THeadlessWindowSystem : public TWindowSystem {
 public:
  THeadlessWindowSystem();
  ~THeadlessWindowSystem() override;

  // --- the test's side ----------------------------------------------------------
  // A top-level window that belongs to nobody in the toolkit (screen bounds).
  void* CreateForeignWindow(const TRect& bounds);
  void DestroyForeignWindow(void* handle);
  // The messages sent or posted to a foreign window so far.
  [[nodiscard]] const std::vector<TMessage>& ForeignMessages(void* handle) const;
  // Input: queued like the system's, delivered when the queue is pumped.
  void MoveMouse(TPoint screen);
  void PressButton(TMouseButton button, bool doubleClick = false);
  void ReleaseButton(TMouseButton button);
  void Wheel(int32_t delta);
  void SetKeyboardShiftState(TShiftState s) noexcept { FKeys = s; }
  // The last cursor shown, and the last menu asked for with the item to choose.
  [[nodiscard]] void* CurrentCursor() const noexcept { return FCursor; }
  void SetMenuChoice(uint16_t command) noexcept { FMenuChoice = command; }
  [[nodiscard]] const TMenuItem* LastMenu() const noexcept { return FLastMenu; }
  [[nodiscard]] TPoint LastMenuPoint() const noexcept { return FLastMenuPoint; }
  void SetMonitors(std::vector<TMonitorInfo> monitors) { FMonitors = std::move(monitors); }
  [[nodiscard]] const std::string& DebugText() const noexcept { return FDebug; }
  [[nodiscard]] bool IsVisibleWindow(void* handle) const;
  [[nodiscard]] TRect InvalidRect(void* handle) const;  // the bounds of InvalidRegion
  [[nodiscard]] TRegion InvalidRegion(void* handle) const;
  [[nodiscard]] uint32_t WindowStyle(void* handle) const;
  // How often the window's pixels were scrolled.
  [[nodiscard]] int32_t ScrollCount(void* handle) const;

  // --- TWindowSystem --------------------------------------------------------------
  std::unique_ptr<TWindowSite> NewSite(TWinControl& control) override;
  [[nodiscard]] TWinControl* FindControl(void* handle) const override;
  [[nodiscard]] void* WindowFromPoint(TPoint screen) const override;
  [[nodiscard]] bool IsWindow(void* handle) const override;
  bool PeekQueuedMessage(TMsg& msg, bool remove) override;
  void DispatchQueuedMessage(const TMsg& msg) override;
  void WaitMessage() override {}
  bool PostMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) override;
  intptr_t SendMessageTo(void* handle, uint32_t msg, uintptr_t wp, intptr_t lp) override;
  void PostQuit(int32_t code) override;
  [[nodiscard]] void* CaptureWindow() const override;
  void ReleaseCapture() override;
  [[nodiscard]] void* FocusWindow() const override;
  [[nodiscard]] TPoint CursorPos() const override { return FPointer; }
  [[nodiscard]] TShiftState KeyboardShiftState() const override { return FKeys & (ssShift | ssCtrl | ssAlt); }
  void* LoadSystemCursor(int32_t id) override;
  void DestroyCursor(void* cursor) override;
  void SetCursor(void* cursor) override { FCursor = cursor; }
  uint16_t TrackMenu(const TMenuItem& root, TPoint screen, void* owner) override;
  [[nodiscard]] std::vector<TMonitorInfo> Monitors() const override { return FMonitors; }
  void DebugOutput(const std::string& text) override { FDebug += text; }
  [[nodiscard]] bool UsesSystemDCs() const noexcept override { return false; }
  [[nodiscard]] TRect ClipBox(void* dc) const override;
  int32_t SaveDC(void* dc) override;
  void RestoreDC(void* dc, int32_t saved) override;
  void IntersectClip(void* dc, const TRect& r) override;
  void MoveOrigin(void* dc, int32_t dx, int32_t dy) override;
  void FillRect(void*, const TRect&, uint32_t) override {}
  void IntersectClipRegion(void* dc, const TRegion& r) override;
  void ExcludeClip(void* dc, const TRect& r) override;
  [[nodiscard]] TRegion ClipRegion(void* dc) const override;
  void* CreateMemoryDC(const TRect& bounds) override;
  void DeleteMemoryDC(void* dc) override;
  void PlaceWindows(const std::vector<TPlacement>& placements) override;

  struct TWindow;

 private:
  friend class THeadlessSite;
  TWindow* Find(void* handle) const;
  TWindow* TopLevelAt(TPoint screen) const;
  void Deliver(TWindow* w, TMessage& m);
  void PostMouse(uint32_t msg, uintptr_t extra);
  void SetCaptureTo(TWindow* w);
  void SetFocusTo(TWindow* w);
  void Unlink(TWindow* w);
  void DestroyTree(TWindow* w);
  [[nodiscard]] TPoint ScreenOrigin(const TWindow* w) const;
  uintptr_t ButtonKeys() const;

  std::vector<TWindow*> FTopLevel;  // bottom first
  std::vector<std::unique_ptr<TWindow>> FForeign;
  std::deque<TMsg> FQueue;
  TWindow* FCapture = nullptr;
  TWindow* FFocus = nullptr;
  TWindow* FTracking = nullptr;  // asked for a leave message
  TPoint FPointer{-10000, -10000};
  uint32_t FButtons = 0;  // MK_* bits
  TShiftState FKeys = 0;
  void* FCursor = nullptr;
  uint16_t FMenuChoice = 0;
  const TMenuItem* FLastMenu = nullptr;
  TPoint FLastMenuPoint;
  bool FQuit = false;
  std::vector<TMonitorInfo> FMonitors;
  std::string FDebug;
  struct TDC;
  std::vector<std::unique_ptr<TDC>> FMemoryDCs;
};

}  // namespace vb
