#pragma once
// The bases of every custom-drawn control, and the paint root that composes a
// whole tree of them off-screen.
//
// A paint root (a windowed control with qfPaintRoot) keeps a paint list: one
// entry per visible layer of its tree, topmost first, each with the part of
// the root it repaints. Painting the root walks the list from the bottom up
// into one 32-bit surface (TDIB) and copies that surface to the screen once.
// What a layer covers opaquely (GetRect_Opacity) is taken out of the part of
// every layer below it, so hidden pixels are never painted and invalidating a
// hidden control costs nothing. A layer below full PaintAlpha is painted into
// a scratch copy of what lies under it and cross-faded back.
//
// The paint message (WM_PAINT) carries a device context in WParam and, when
// the caller is composing into a surface, that surface (TDIB*) in LParam.
// PaintControlTo composes a tree into a surface without a screen, through the
// same message: snapshots and tests see exactly what the screen gets.
//
// Glossary
//   root coordinates   the paint root's client coordinates; list entries use them
//   offset             a control's origin in root coordinates
//   base clip          the part of the root's window that the root paints itself
//
// Threads: the user-interface thread only. The captured control and the
// right-clicked control are process-wide variables of that thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/QuickDispMetrics.h"
#include "graphics/DIBmp.h"
#include "graphics/QuickFont.h"
#include "toolkit/Canvas.h"
#include "toolkit/Controls.h"
#include "toolkit/Regions.h"
#include "util/QuickLists.h"

namespace vb {

// --- paint flags ------------------------------------------------------------------
inline constexpr uint32_t qfNoFlicker = 0x0001;       // paint through an off-screen surface
inline constexpr uint32_t qfRegionPaint = 0x0002;     // one paint per rectangle of the visible region
inline constexpr uint32_t qfKeepHandle = 0x0004;      // draws only through the surface, never its DC
inline constexpr uint32_t qfTransparent = 0x0008;     // the parent's picture is drawn first
inline constexpr uint32_t qfPaintRoot = 0x0010;       // owns a paint list and composes its tree
inline constexpr uint32_t qfUnlisted = 0x0020;        // left out of the list (on a root: its own layer)
inline constexpr uint32_t qfFrontEntry = 0x0040;      // a root's front layer, after all children
inline constexpr uint32_t qfEraseBkgnd = 0x0080;      // lets the erase-background message through
inline constexpr uint32_t qfDesignHitLower = 0x0100;  // design-time hits only below the upper quarter
inline constexpr uint32_t qfSolid = 0x0200;           // answers mouse hit tests
inline constexpr uint32_t qfTouchHitTest = 0x0400;    // the window takes part in touch hit testing
inline constexpr uint32_t qfPreciseHitTest = 0x0800;  // for the selectors and knobs
inline constexpr uint32_t qfNoScroll = 0x1000;        // stays put when the form scrolls
inline constexpr uint32_t qfHotMargins = 0x2000;      // the hot rectangle includes the margins

// --- kinds of paint-list entries (bit set) -------------------------------------------
inline constexpr uint8_t pkWindowed = 1;    // a windowed child painted by the root
inline constexpr uint8_t pkDirect = 2;      // painted directly even below full PaintAlpha
inline constexpr uint8_t pkFront = 4;       // the root's front layer
inline constexpr uint8_t pkSeeThrough = 8;  // hides nothing below it

// ScrollInRoot flags.
inline constexpr uint32_t srMergeUpdate = 1;  // merge with the pending update region
inline constexpr uint32_t srInvalidate = 2;   // invalidate instead of scrolling
inline constexpr uint32_t srNoClip = 4;       // do not clip to the visible part

class TQuickPaintList {
 public:
  // A fixed-size record; the region, when there is one, belongs to the entry.
  struct TEntry {
    TControl* Control;
    int32_t OffsetX, OffsetY;
    TRect Rect;       // root coordinates
    TRegion* Region;  // null: the visible part is Rect itself
    uint8_t Kind;
  };

  TQuickPaintList();
  ~TQuickPaintList();
  TQuickPaintList(const TQuickPaintList&) = delete;
  TQuickPaintList& operator=(const TQuickPaintList&) = delete;

  [[nodiscard]] int32_t Count() const noexcept { return FItems.Count(); }
  // Topmost first.
  [[nodiscard]] const TEntry& Entries(int32_t index) const;
  // The first entry of a control, or null (a control without one is fully hidden).
  [[nodiscard]] const TEntry* Find(const TControl* control) const noexcept;
  [[nodiscard]] bool Built() const noexcept { return FValid != 0; }
  void MarkStale() noexcept { FValid = 0; }
  // While locked (alignment or scaling runs) the list is not rebuilt.
  [[nodiscard]] bool Locked() const noexcept { return FLockCount != 0; }
  void Lock() noexcept { ++FLockCount; }
  void Unlock() noexcept {
    if (FLockCount) --FLockCount;
  }
  [[nodiscard]] const TRegion* BaseClip() const noexcept { return FBaseClip.get(); }
  // Frees every entry's region and the base-clip region.
  void Clear();
  // Adds an entry for the part of rect that remaining still holds; unless the
  // kind has pkWindowed or pkSeeThrough, what the control paints opaquely is
  // then taken out of remaining. Answers whether an entry was added.
  bool AddEntry(TControl* control, TPoint offset, const TRect& rect, TRegion& remaining, uint8_t kind);

 private:
  friend void BuildPaintList(TControl& root);
  TBufList FItems;
  uint8_t FValid = 0;
  uint16_t FLockCount = 0;
  std::unique_ptr<TRegion> FBaseClip;
};

// The canvas of every quick control.
class TQuickControlCanvasEx : public TControlCanvas {
 public:
  explicit TQuickControlCanvasEx(TControl* control);
  ~TQuickControlCanvasEx() override;

  // The surface being painted; set only while a paint is in progress.
  [[nodiscard]] TDIB* Surface() const noexcept { return FSurface; }
  void SetSurface(TDIB* surface) noexcept { FSurface = surface; }
  // Made on first use, freed with the canvas.
  [[nodiscard]] TQuickPaintList& PaintList();
  [[nodiscard]] TQuickPaintList* PaintListIfAny() const noexcept { return FPaintList.get(); }
  [[nodiscard]] uint32_t PaintFlags() const noexcept { return FPaintFlags; }
  void SetPaintFlags(uint32_t flags) noexcept { FPaintFlags = flags; }
  [[nodiscard]] TDispMetrics* DispMetrics() const noexcept { return FDispMetrics; }
  void SetDispMetrics(TDispMetrics* metrics) noexcept { FDispMetrics = metrics; }
  // True while the control's front layer is painted.
  [[nodiscard]] bool FrontPass() const noexcept { return FFrontPass; }
  void SetFrontPass(bool on) noexcept { FFrontPass = on; }

 private:
  TDIB* FSurface = nullptr;
  std::unique_ptr<TQuickPaintList> FPaintList;
  uint32_t FPaintFlags = 0;
  TDispMetrics* FDispMetrics;
  bool FFrontPass = false;
};

// The quick canvas of a control, or null for a control without one.
[[nodiscard]] TQuickControlCanvasEx* QuickCanvasOf(const TControl* control) noexcept;

// The metrics a new canvas takes (96 pixels per inch), and the process-wide
// current ones (the main metrics once the display metrics have started).
[[nodiscard]] TDispMetrics* DefaultDispMetrics() noexcept;
[[nodiscard]] TDispMetrics* CurrentDispMetrics() noexcept;

using TOnDropFilesEvent =
    TEvent<TObject*, const std::vector<std::string>& /*FileList*/, TPoint /*DropPoint*/>;

class TQuickWinControl;

// The quick font a control owns, made on first use, with the rules both control kinds share:
// following the parent's quick font (ParentFont), what a change of it tells the control,
// whether a form stores it, and its scaling.
class TQuickFontSlot {
 public:
  explicit TQuickFontSlot(TControl& owner) noexcept : FOwner(owner) {}
  TQuickFontSlot(const TQuickFontSlot&) = delete;
  TQuickFontSlot& operator=(const TQuickFontSlot&) = delete;

  [[nodiscard]] TQuickFont* Font();
  [[nodiscard]] bool HasFont() const noexcept { return FFont != nullptr; }
  [[nodiscard]] bool ParentFont() const noexcept { return FParentFont; }
  void SetParentFont(bool on);
  // Copies font and invalidates the control.
  void Assign(const TQuickFont* font);
  [[nodiscard]] bool Stored() const;
  // The parent's quick font changed: a control that follows it copies it.
  void ParentFontChanged();
  // After loading: the parent's quick font, or the font completed from the toolkit's.
  void Loaded();
  void Scale(int32_t m, int32_t d);
  void Reset() noexcept { FFont.reset(); }

 private:
  static void Changed(void* self, TQuickFont* sender);
  TControl& FOwner;
  std::unique_ptr<TQuickFont> FFont;
  bool FParentFont = true;
};

// A windowless quick control.
class TQuickGraphicControl : public TControl {
 public:
  explicit TQuickGraphicControl(TComponent* owner);
  ~TQuickGraphicControl() override;

  [[nodiscard]] TQuickControlCanvasEx* QuickCanvas() const noexcept;
  [[nodiscard]] uint32_t PaintFlags() const noexcept { return FPaintFlags; }
  // Also sets the control style: csQuickTransparent with qfTransparent, else csOpaque.
  void SetPaintFlags(uint32_t flags);
  [[nodiscard]] bool Transparent() const noexcept { return (FPaintFlags & qfTransparent) != 0; }
  void SetTransparent(bool on) {
    SetPaintFlags(on ? FPaintFlags | qfTransparent : FPaintFlags & ~qfTransparent);
  }
  [[nodiscard]] bool NoFlicker() const noexcept { return (FPaintFlags & qfNoFlicker) != 0; }
  void SetNoFlicker(bool on) { SetPaintFlags(on ? FPaintFlags | qfNoFlicker : FPaintFlags & ~qfNoFlicker); }
  [[nodiscard]] bool NoScroll() const noexcept { return (FPaintFlags & qfNoScroll) != 0; }
  void SetNoScroll(bool on) { SetPaintFlags(on ? FPaintFlags | qfNoScroll : FPaintFlags & ~qfNoScroll); }

  // -1..1; above 0 the control is (fading towards being) shown disabled.
  [[nodiscard]] float FadeLevel() const noexcept { return FFadeLevel; }
  [[nodiscard]] bool ShowDisabled() const noexcept { return FFadeLevel > 0; }
  void SetShowDisabled(bool on);

  // What the control reports as its client rectangle.
  [[nodiscard]] const TRect& HotRect() const noexcept { return FHotRect; }
  [[nodiscard]] TRect GetClientRect() const override { return FHotRect; }

  // Made on first use, owned by the control.
  [[nodiscard]] TQuickFont* QuickFont() { return FQuickFont.Font(); }
  [[nodiscard]] bool HasQuickFont() const noexcept { return FQuickFont.HasFont(); }
  [[nodiscard]] bool ParentFont() const noexcept { return FQuickFont.ParentFont(); }
  void SetParentFont(bool on) { FQuickFont.SetParentFont(on); }
  // Whether a form stores the quick font (not when it follows a quick parent's).
  [[nodiscard]] bool QuickFontStored() const { return FQuickFont.Stored(); }

  // Invalidates r (control coordinates) in the root's window.
  void InvalidateInRoot(const TRect& r);

  void Loaded() override;
  void SetParent(TWinControl* value) override;
  void SetZOrder(bool topMost) override;
  void Invalidate() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void SetPaintAlpha(int32_t value) override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;
  void Paint() override {}
  void WndProc(TMessage& m) override;

  // New virtual operations.
  virtual void UpdateHotRect();
  virtual void SetQuickFont(const TQuickFont* font);
  virtual void StepFade();

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void WMPaint(TMessage& m);
  void CMHitTest(TMessage& m);
  void CMDesignHitTest(TMessage& m);
  void CMCursorChanged(TMessage& m);
  void CMVisibleChanged(TMessage& m);
  void CMParentFontChanged(TMessage& m);
  void WMContextMenu(TMessage& m);

  uint32_t FPaintFlags = qfSolid | qfTouchHitTest;
  float FFadeLevel = 0;
  TRect FHotRect;

 private:
  [[nodiscard]] bool FadeHidden() const;
  void ApplyFadeAlpha();
  TQuickFontSlot FQuickFont{*this};
};

// A windowed quick control, painted by the toolkit as usual; its subclass
// TQuickCustomControl has buffered painting and can be a paint root.
class TQuickWinControl : public TWinControl {
 public:
  explicit TQuickWinControl(TComponent* owner);
  ~TQuickWinControl() override;

  [[nodiscard]] uint32_t PaintFlags() const noexcept { return FPaintFlags; }
  [[nodiscard]] bool NoScroll() const noexcept { return (FPaintFlags & qfNoScroll) != 0; }
  void SetNoScroll(bool on) { SetPaintFlags(on ? FPaintFlags | qfNoScroll : FPaintFlags & ~qfNoScroll); }
  // On: qfPaintRoot and qfNoFlicker; off: qfPaintRoot only goes. The lists of
  // the old and the new root become stale.
  void SetPaintRoot(bool on);
  [[nodiscard]] bool IsPaintRoot() const noexcept { return (FPaintFlags & qfPaintRoot) != 0; }
  // Whether its root paints it (it is not its own root).
  [[nodiscard]] bool PaintedByRoot() const;

  [[nodiscard]] TQuickFont* QuickFont() { return FQuickFont.Font(); }
  [[nodiscard]] bool HasQuickFont() const noexcept { return FQuickFont.HasFont(); }
  [[nodiscard]] bool ParentFont() const noexcept { return FQuickFont.ParentFont(); }
  void SetParentFont(bool on) { FQuickFont.SetParentFont(on); }

  void Loaded() override;
  void SetParent(TWinControl* value) override;
  void SetZOrder(bool topMost) override;
  void Invalidate() override;
  void InvalidateRect(const TRect& r) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void Update() override;
  void SetPaintAlpha(int32_t value) override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;
  [[nodiscard]] TRect GetControlExtents() const override;
  void WndProc(TMessage& m) override;

  // New virtual operations.
  virtual void SetPaintFlags(uint32_t flags);
  virtual void UpdateWindowStyle();
  virtual void SetQuickFont(const TQuickFont* font);

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void CreateWnd() override;
  void CreateParams(TCreateParams& params) override;
  void WMEraseBkgnd(TMessage& m);
  void WMCaptureChanged(TMessage& m);
  void WMContextMenu(TMessage& m);
  void WMGestureNotify(TMessage& m);
  void WMTouch(TMessage& m);
  void CMControlListChange(TMessage& m);
  void CMVisibleChanged(TMessage& m);
  void CMCursorChanged(TMessage& m);
  void CMFontChanged(TMessage& m);
  void CMParentFontChanged(TMessage& m);

  uint32_t FPaintFlags = qfSolid;

 private:
  TQuickFontSlot FQuickFont{*this};
};

// A windowed quick control with its own buffered painting; a paint root when
// qfPaintRoot is set.
class TQuickCustomControl : public TQuickWinControl {
 public:
  explicit TQuickCustomControl(TComponent* owner);
  ~TQuickCustomControl() override;

  [[nodiscard]] TQuickControlCanvasEx* QuickCanvas() const noexcept;
  [[nodiscard]] float FadeLevel() const noexcept { return FFadeLevel; }

  void Paint() override {}
  void PaintWindow(void* dc) override;
  void SetPaintFlags(uint32_t flags) override;

  // New virtual operations.
  virtual void StepFade();

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void WMPaint(TMessage& m);
  void WMNCHitTest(TMessage& m);
  void WMTouchHitTesting(TMessage& m);

  float FFadeLevel = 0;
};

// A TQuickCustomControl that accepts dropped files.
class TExtraQuickCustomControl : public TQuickCustomControl {
 public:
  explicit TExtraQuickCustomControl(TComponent* owner);

  [[nodiscard]] const TOnDropFilesEvent& OnDropFiles() const noexcept { return FOnDropFiles; }
  // Registers or unregisters an existing window for dropped files.
  void SetOnDropFiles(const TOnDropFilesEvent& handler);
  // The dropped files as they arrive (names, point in client coordinates).
  void FilesDropped(const std::vector<std::string>& names, TPoint at);

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void CreateWnd() override;
  void WMDropFiles(TMessage& m);

  // An opacity for subclasses (256); the panels publish it as their FillAlpha.
  int32_t FReserved = 256;

 private:
  TOnDropFilesEvent FOnDropFiles;
};

// --- the paint root -------------------------------------------------------------------

// The nearest control (from control itself upwards) whose canvas has
// qfPaintRoot; offset grows by each control's position on the way. Without
// one the control is its own root and offset is left as it was.
[[nodiscard]] TControl* FindPaintRoot(TControl* control, TPoint& offset);
// Marks the paint list of the control's root stale.
void InvalidatePaintList(TControl* control);
// Builds the paint list of a root (a control with a quick canvas) over its client area.
void BuildPaintList(TControl& root);
// The paint message of a windowed control with a quick canvas: buffered, and
// through the paint list when the control is a paint root (quick custom
// controls and the self-framed forms share it).
void PaintWindowAsRoot(TWinControl& control, TMessage& m);
// Composes the control as its root does on screen into surface, with the
// control's top-left corner at (x, y) of the surface (drawing coordinates);
// only the surface's clip rectangle is painted. No window is needed beyond
// those the tree already has.
void PaintControlTo(TControl& control, TDIB& surface, int32_t x, int32_t y);

// Scrolls a rectangle (control coordinates) of a windowed control's picture
// in its root's window; flags: srMergeUpdate, srInvalidate, srNoClip.
void ScrollInRoot(TWinControl& control, TRect rect, int32_t dx, int32_t dy, uint32_t flags);
// Moves the scrollable children of a form (not aligned, without qfNoScroll);
// windowed ones in one batch with the given window-position flags.
void ScrollChildren(TWinControl& form, int32_t dx, int32_t dy, uint32_t flags);
// Hands a wheel message to the enabled control under its screen point.
void RouteMouseWheel(TWinControl& form, TMessage& m, bool asNotification);
// Gives a tree the current display metrics and scales it by their PPI / 96.
void ApplyDispMetrics(TControl* control);
// The shift state of mouse events made from touch: keys, ssLeft, ssTouch, ssCommand.
[[nodiscard]] TShiftState TouchShiftState();
// The alignment-safe bounds setter: the control counts as aligning meanwhile.
void SetBoundsAligning(TControl& control, int32_t left, int32_t top, int32_t width, int32_t height);

// --- capture and the context menu -------------------------------------------------------
void SetCaptureControl(TControl* control);
// Releases the capture only when control is the captured control.
void ReleaseCaptureControl(TControl* control);
[[nodiscard]] TControl* CapturedControl() noexcept;
// The control the last right button press went to.
[[nodiscard]] TControl* RightClickedControl() noexcept;

// --- what touches the system (QuickControls_win32.cpp; nothing elsewhere) --------------
namespace quicksys {
// Whether the message being handled was made from touch input.
[[nodiscard]] bool MessageFromTouch();
void RegisterTouchHitTesting(void* window);
// Switches every system gesture off for the window.
void BlockGestures(void* window);
void AcceptFiles(void* window, bool accept);
// Reads the names (each at most 260 characters) and the point of a drop and finishes it.
void ReadDrop(uintptr_t drop, std::vector<std::string>& names, TPoint& at);
// The touch hit-testing answer: the control's rectangle first, then each
// child that answers hit tests, the closer one kept; false without the system's help.
bool TouchHitTest(TWinControl& control, TMessage& m);
}  // namespace quicksys

}  // namespace vb
