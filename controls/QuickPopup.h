#pragma once
// The toolkit's own popup menus in windows.
//
//   TQuickPopupMenu        a popup menu (same items, Popup, OnPopup, item OnClick) that shows
//                          its items in TQuickPopupMenuWindows and tracks the input itself in
//                          a message loop of its own until the last window closes
//   TQuickPopupMenuWindow  one menu window: layered with per-pixel alpha, its picture drawn
//                          by a TQuickMenuFace (forms/QuickMenuFace.h), a TNumBar at the
//                          bottom when the columns scroll
//
// What needs no window (the face, the key and mouse rules, the animation arithmetic) is in
// forms/QuickMenuRules.h and forms/QuickMenuFace.h; this unit puts them on the screen.
//
// A chosen item's command is posted to the toolkit's popup list (toolkit/Menus.h), so its
// Click runs after the menu has closed and Popup has returned. One menu is open at a time in
// the process; the free functions at the end act on that one.
//
// The window is made layered and drawn with UpdateLayeredWindow here: the glass form it
// stands on (controls/WPControl.h) gives it the form's place in the hierarchy, its picture
// and opacity are this unit's.
//
// The header leaves the scroll bar's class (controls/Numb.h) to the units that use it, so
// that it can sit beside the editor's meter header, whose orientation enumerators share
// the scroller's names.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controls/GlassForm.h"
#include "controls/MyTransBtn.h"
#include "forms/QuickMenuFace.h"
#include "forms/QuickMenuRules.h"
#include "forms/QuickTimers.h"
#include "graphics/DIBmp.h"

namespace vb {

class TNumBar;
class TQuickPopupMenu;
class TQuickPopupMenuWindow;

using TOnOpenWindow = TEvent<TObject*, TQuickPopupMenuWindow*>;
using TOnSelectItem = TEvent<TObject*, TMenuItem*>;
using TOnCloseMenu = TNotifyEvent;

// --- what touches the system (QuickPopup_win32.cpp / QuickPopup_posix.cpp) ---------------
namespace popupsys {
// Puts a premultiplied 32-bit picture on a layered window at a screen point.
void PresentLayered(void* window, const TDIB& picture, TPoint screen);
// The left and right buttons as the thread's input state has them now.
bool LeftButtonDown();
bool RightButtonDown();
// Whether the desktop compositor runs (a chosen item blinks only then).
bool CompositorRunning();
// The thread hooks of an open menu: a call-window hook (the application losing activation)
// and a mouse hook (non-client presses); both call onClose. One set at a time.
void InstallHooks(void (*onClose)());
void RemoveHooks();
// Whether the desktop compositor's library is there at all.
bool CompositorLibraryPresent();
// Stops the wait of the menu's loop (after a hook asked it to close).
void WakeLoop();
}  // namespace popupsys

class TQuickPopupMenuWindow : public TBaseGlassForm {
 public:
  TQuickPopupMenuWindow(TQuickPopupMenu& menu, TMenuItem& item, int level, const TQuickMenuProp& look);
  ~TQuickPopupMenuWindow() override;

  TNumBar* ScrollBar;

  // Published handlers.
  void ScrollBarChange(TObject* sender);
  void ScrollBarSetKnobWidth(TObject* sender, int32_t& width);

  // Of a window that belongs to its menu (not of a fading copy, see BecomeBlinkCopy).
  [[nodiscard]] TQuickPopupMenu& Menu() const noexcept { return *FMenu; }
  [[nodiscard]] TMenuItem& Item() const noexcept { return *FItem; }
  [[nodiscard]] int Level() const noexcept { return FLevel; }
  [[nodiscard]] TQuickMenuProp& Look() noexcept { return FLook; }
  [[nodiscard]] TQuickMenuFace& Face() noexcept { return FFace; }
  // The item whose submenu is open from this window, or null.
  [[nodiscard]] TMenuItem* OpenSubItem() const noexcept { return FOpenSubItem; }
  void SetOpenSubItem(TMenuItem* item) noexcept { FOpenSubItem = item; }

  // Lays the items out for a window at the screen point inside available (the screen's
  // edges already taken off) and places the window there, moved inside the area.
  void LayoutAt(TPoint screen, const TRect& available);
  [[nodiscard]] TRect ScreenBounds() const noexcept { return FScreen; }

  // Highlights an item (-1 none) and starts its highlight animation.
  void Highlight(int index);

  // Opacity 0..255: the current one and the one it moves to.
  [[nodiscard]] int CurrentOpacity() const noexcept { return FOpacity; }
  [[nodiscard]] int TargetOpacity() const noexcept { return FTarget; }
  // Sets the target; animates when animations run and the step is on the clock.
  void SetTargetOpacity(int value);

  // Draws the face (and the scroll bar) at the current opacity and shows it.
  void Present();
  // What was shown last (premultiplied, the window's size).
  [[nodiscard]] const TDIB& Picture() const noexcept { return *FPicture; }

  // One frame of the clock: item animations, show-in, opacity; for a fading copy its fade.
  void AnimStep();

  // Makes this window the copy of a chosen item: the item as it is drawn now becomes the
  // window's only picture, the window shrinks to the item's rectangle and lets the pointer
  // through to what lies beneath. When its menu closes it, it leaves the menu (which may then
  // be freed or pop up again) and fades out along BlinkCopyOpacity on the animation clock,
  // then frees itself. False (and nothing changed) when the item shows nothing or there is no
  // clock to fade on.
  bool BecomeBlinkCopy(int index);
  [[nodiscard]] bool IsBlinkCopy() const noexcept { return FBlink != nullptr; }
  // Milliseconds of its fade a copy has gone through.
  [[nodiscard]] double BlinkElapsedMs() const noexcept { return FBlinkMs; }

 protected:
  void CreateParams(TCreateParams& params) override;
  // A press in a menu window never activates it (the application keeps its active window,
  // and losing activation would close the menu).
  void WndProc(TMessage& m) override;

 private:
  friend class TQuickPopupMenu;
  // The menu closed the copy: it is no longer the menu's (owner, watcher, window list) and
  // belongs to the fading copies until its fade ends.
  void LeaveMenu();
  void BlinkStep();

  TQuickPopupMenu* FMenu;  // null once a fading copy left its menu
  TMenuItem* FItem;
  int FLevel;
  TQuickMenuProp FLook;
  TQuickMenuFace FFace;
  TMenuItem* FOpenSubItem = nullptr;
  TRect FScreen;
  double FOpacityF = 255;
  int FOpacity = 255, FTarget = 255;
  bool FAnimating = false;
  std::unique_ptr<TDIB> FPicture;
  std::unique_ptr<TDIB> FBlink;  // the chosen item's picture while this is its copy
  double FBlinkMs = 0;
  int FBlinkStart = 255;
  bool FBlinkDone = false;
};

class TQuickPopupMenu : public TPopupMenu, public IButtonPopupMenu {
 public:
  explicit TQuickPopupMenu(TComponent* owner);
  ~TQuickPopupMenu() override;

  [[nodiscard]] TQuickPopupOptions Options() const noexcept { return FOptions; }
  void SetOptions(TQuickPopupOptions v) noexcept { FOptions = v; }
  // The least column width of the root window with poSingleColumn (0 unless set).
  [[nodiscard]] int MinColumnWidth() const noexcept { return FMinColumnWidth; }
  void SetMinColumnWidth(int v) noexcept { FMinColumnWidth = v; }

  TOnOpenWindow OnOpenWindow, OnCloseWindow;
  TOnSelectItem OnSelectItem;
  TOnCloseMenu OnCloseMenu;

  // Opens at a screen point and returns when the menu has closed. A chosen item's Click
  // runs once the messages queued before it are handled, after this returns.
  void Popup(int32_t x, int32_t y) override;

  [[nodiscard]] bool IsOpen() const noexcept { return FOpen; }
  [[nodiscard]] int WindowCount() const noexcept { return int(FWindows.size()); }
  [[nodiscard]] TQuickPopupMenuWindow* Window(int i) const { return FWindows.at(size_t(i)); }
  [[nodiscard]] int ActiveWindow() const noexcept { return FActive; }
  // The window the pointer is in: the ones behind it fade (poMultiAlphaBlend).
  void Activate(TQuickPopupMenuWindow& window);

  // Closes a window and the ones above it; null (or the root) closes the menu.
  void CloseWindow(TQuickPopupMenuWindow* window = nullptr);
  // A key pressed on the last window (virtual-key code).
  void KeyDown(uint16_t vk, TShiftState shift);
  // Chooses an item of a window as a click with shift would.
  void ChooseItem(TQuickPopupMenuWindow& window, int index, TShiftState shift);

  // Drag mode: a qmfDraggable item was dragged out of the menu and so chosen (its OnClick
  // can tell, and take the item's picture to show while it drags). Until the next popup.
  [[nodiscard]] bool DragMode() const noexcept { return FDragMode; }
  [[nodiscard]] const TDIB* DragImage() const noexcept { return FDragImage.get(); }
  [[nodiscard]] TMenuItem* DragItem() const noexcept { return FDragItem; }

  // IButtonPopupMenu
  [[nodiscard]] TMenuPopupAlignment MenuAlignment() const override { return mpaLeft; }
  void TakeButtonColors(uint32_t color, uint32_t extraColor, uint32_t fontColor) override;
  void PopupForButton(TCustomQuickBtn& button, TPoint screen, TMouseButton tracking) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TQuickPopupMenuWindow* OpenWindow(TMenuItem& item, TPoint screen, int level);
  void OpenSubmenu(TQuickPopupMenuWindow& window, int index);
  void CloseAbove(TQuickPopupMenuWindow& window);
  void RecomputeOpacities();
  // Answers false when the menu was freed inside it.
  bool RunLoop();
  void RunMessage(TMsg& msg);
  void HandleMouse(const TMsg& msg);
  void HandleKey(const TMsg& msg);
  void PassPressOn(const TMsg& msg, TPoint screen);
  [[nodiscard]] TMenuHit HitTest(TPoint screen) const;
  [[nodiscard]] int IndexOf(const TQuickPopupMenuWindow* w) const noexcept;
  void HoverTick(TObject* sender);
  void StartHover(int window, int item, int delay);
  void DragOut(TQuickPopupMenuWindow& window, TShiftState shift);
  void ForgetDrag();
  void Finished();
  // The help key: the topic of the highlighted item, its parents, or the menu.
  void ShowHelp();

  TQuickPopupOptions FOptions = kDefaultPopupOptions;
  int FMinColumnWidth = 0;
  std::vector<TQuickPopupMenuWindow*> FWindows;
  std::unique_ptr<TQuickTimer> FHover;
  TQuickPopupMenuWindow* FHoverWindow = nullptr;
  int FHoverItem = -1;
  int FActive = -1;
  bool FOpen = false;
  bool FHeld = false;
  bool FDragMode = false;
  std::unique_ptr<TDIB> FDragImage;
  TMenuItem* FDragItem = nullptr;  // watched: forgotten when it goes
  TPopupMouseRules FRules;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);  // false once freed
  bool FOwnColors = false;
  TQuickMenuColors FButtonColors;
};

// The process's open menu, or null.
[[nodiscard]] TQuickPopupMenu* OpenPopupMenu() noexcept;
// Closes the open menu; answers whether one was open.
bool CloseOpenPopupMenu();
// Closes the open menu only when its options hold poClickAnyOutside; answers whether it did.
bool CloseOpenPopupMenuIfClickAnyOutside();
// A host's navigation action (action code, amount) pressed as a key on the open menu:
// 1 when a menu is open and the action is one of the known ones, else 0.
int NavigateOpenPopupMenu(int32_t action, intptr_t amount);

// The process-wide transparency level (0 off, 1 layered windows without the compositor,
// 2 composited), from the display settings (at start-up and at every change of the
// animation level or of "Menu transparency"): the default look's opacity follows it, and its
// inner margins follow the animation level (2 pixels at 3 or more, else 0).
[[nodiscard]] int PopupTransparencyLevel() noexcept;
void ApplyPopupMenuSettings();
// The display settings' hooks for the popup menus (TDispMetricsHooks): the two settings
// above re-apply; a change of the input device type makes the default look anew at the
// popup metrics' scale (keeping its colours: the tint stays).
void PopupMenusAnimationLevelApplied(int level);
void PopupMenusTransparencyApplied(int value);
void PopupMenusInputDeviceApplied(int type, bool atStartUp);

// Whether the menus take the desktop compositor as running: the system's answer
// (popupsys::CompositorRunning) unless told otherwise. A chosen item blinks only with it, and
// the transparency level follows it; a desktop whose layered windows blend although it
// reports no compositor (Wine's) can be told here. nullopt: the system's answer again.
[[nodiscard]] bool PopupCompositorRunning();
void SetPopupCompositorRunning(std::optional<bool> answer) noexcept;

// The copies of chosen items that still fade (each frees itself when its fade ends).
[[nodiscard]] int FadingMenuCopyCount() noexcept;
[[nodiscard]] TQuickPopupMenuWindow* FadingMenuCopy(int i);
// Frees them at once: the library's shut-down, before the menus' default look goes.
void FreeFadingMenuCopies() noexcept;

// Whether opening a menu gives its items their captions as hints (off unless set).
[[nodiscard]] bool PopupItemHints() noexcept;
void SetPopupItemHints(bool on) noexcept;

}  // namespace vb
