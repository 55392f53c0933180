#pragma once
// The forms between TCustomWPForm and the popup menu window: child windows
// and floating windows without any system frame that draw their own border,
// move and size themselves with the mouse, pen and touch, and animate their
// focus.
//
//   TUnpaintedWPForm  child-form activation and focus, the caption control,
//                     and a modal showing cancelled by a right press on the
//                     non-client area of any window of the thread
//   TWPForm           a wallpaper painted in the client and non-client areas
//   TVectorForm       the whole window is client area: its own border (with
//                     glow, focus and show animations on the animation clock),
//                     hit zones, and dragging and sizing by the form itself, so
//                     no system sizing loop ever runs; the glass frame through
//                     the compositor functions bound by name
//   TChildVectorForm  activation of child forms by focus
//   TBaseGlassForm    a whole-window opacity: content scaled (premultiplied) by
//                     it; a top-level one is a per-pixel-alpha layered window
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>

#include "controls/WPControl.h"
#include "forms/VectorFormRules.h"

namespace vb {

// A caption control offers its look to the form that shows its active level in it.
class ICaptionLook {
 public:
  virtual ~ICaptionLook() = default;
  // Toolkit colours of the active and inactive look.
  [[nodiscard]] virtual uint32_t ActiveFontColor() const = 0;
  [[nodiscard]] virtual uint32_t InactiveFontColor() const = 0;
  [[nodiscard]] virtual uint32_t ActiveColor() const = 0;
  [[nodiscard]] virtual uint32_t InactiveColor() const = 0;
  // 0: font colour and colour follow the level; 1: the font colour only; 2: the paint alpha.
  [[nodiscard]] virtual int32_t LookMode() const = 0;
  // Bit 0 (in look mode 2): no repaint of its own.
  [[nodiscard]] virtual uint32_t LookFlags() const = 0;
  [[nodiscard]] virtual float ActiveLevel() const = 0;
  virtual void SetActiveLevel(float level) = 0;
  [[nodiscard]] virtual uint32_t FontColor() const = 0;
  // Sets the font colour and refreshes the font.
  virtual void SetFontColor(uint32_t color) = 0;
};

// A gesture as the system reports it (WM_GESTURE).
struct TGestureInfo {
  uint32_t Id = 0;         // 1 begin, 2 end, 3 zoom, 4 pan, 5 rotate, 6 two-finger tap, 7 press and tap
  uint32_t Flags = 0;      // 1 begin, 2 inertia, 4 end
  TPoint Location;         // on screen
  uint64_t Arguments = 0;  // two-finger tap: the distance between the fingers
};
inline constexpr uint32_t gidPan = 4, gidTwoFingerTap = 6;
inline constexpr uint32_t gfBegin = 1, gfEnd = 4;
#ifndef WM_GESTURE
inline constexpr uint32_t WM_GESTURE = 0x0119;
#endif
#ifndef WM_NCRBUTTONDOWN
inline constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
#endif
#ifndef WM_TABLET_QUERYSYSTEMGESTURESTATUS
inline constexpr uint32_t WM_TABLET_QUERYSYSTEMGESTURESTATUS = 0x02CC;
#endif
inline constexpr int32_t mrNone = 0, mrCancel = 2;

// --- what touches the system (GlassForm_win32.cpp / GlassForm_posix.cpp) --------------------
namespace glasssys {
// The thread mouse hook: calls onNCRightPress for every non-client right press of the
// thread's windows (the message goes on). One hook per thread; false when refused.
bool InstallMouseHook(void (*onNCRightPress)());
void RemoveMouseHook();
[[nodiscard]] bool MouseHookInstalled();
// The gesture a WM_GESTURE message carries; false when it cannot be read.
bool ReadGesture(intptr_t lParam, TGestureInfo& out);
// Where gestures are read from (null: the system). Tests feed their own.
using TGestureReader = bool (*)(intptr_t lParam, TGestureInfo& out);
void SetGestureReader(TGestureReader reader);
// Adjusts the screen point of the tablet's system-gesture query (a hook the host may set).
using TGesturePointHook = void (*)(TPoint& screen);
void SetGesturePointHook(TGesturePointHook hook);
[[nodiscard]] TGesturePointHook GesturePointHook();
// Dispatches up to max paint messages of the thread.
void DispatchPendingPaints(int32_t max);
// The glass frame: margins of the frame extended into the window (all -1: a sheet of glass).
bool ExtendFrame(void* window, const TRect& margins);
// Switches blur-behind off.
void DisableBlurBehind(void* window);
// A per-pixel-alpha layered window: the premultiplied surface becomes the window's picture
// at bounds (screen coordinates). False when the system refuses.
bool UpdateLayered(void* window, TDIB& surface, const TRect& bounds);
// The extended style that makes a window layered.
inline constexpr uint32_t kExLayered = 0x00080000;
}  // namespace glasssys

// --- the forms -------------------------------------------------------------------------------

class TUnpaintedWPForm : public TCustomWPForm {
 public:
  explicit TUnpaintedWPForm(TComponent* owner);
  ~TUnpaintedWPForm() override;

  [[nodiscard]] uint16_t FormOptions() const noexcept { return FFormOptions; }
  void SetFormOptions(uint16_t v) noexcept { FFormOptions = v; }
  // Shows the form and handles messages until ModalResult is set or the form is hidden.
  int32_t ShowModal();
  [[nodiscard]] int32_t ModalResult() const noexcept { return FModalResult; }
  void SetModalResult(int32_t v) noexcept { FModalResult = v; }
  [[nodiscard]] bool ShownModal() const noexcept { return FShownModal; }
  // Active as a window (top-level) or as a child form among its siblings.
  [[nodiscard]] bool FormActive() const noexcept { return FFormActive; }
  // Shows an active level (0 inactive .. 1 active) on the caption control.
  void ShowActiveLevel(float level);

  void SetFocus() override;
  void SetVisible(bool value) override;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void Activate() override;
  void Deactivate() override;
  // The non-client activation changed (for child forms: the form's own activation).
  virtual void NCActivationChanged(bool active);
  void WMMouseActivate(TMessage& m);
  void WMNCActivate(TMessage& m);
  void CMTextChanged(TMessage& m);

  bool FFormActive = false;

 private:
  uint16_t FFormOptions = 1;  // bit 0: a right press outside cancels a modal showing
  int32_t FModalResult = mrNone;
  bool FShownModal = false;
  bool FHooked = false;
};

class TWPForm : public TUnpaintedWPForm {
 public:
  explicit TWPForm(TComponent* owner);
  [[nodiscard]] TDIBmp* Bmp() const noexcept { return FWallpaper.Bmp; }
  void SetBmp(TDIBmp* bmp) noexcept { FWallpaper.Bmp = bmp; }
  [[nodiscard]] const TRect& Border() const noexcept { return FWallpaper.Border; }
  void SetBorder(const TRect& r) noexcept { FWallpaper.SetBorder(r); }
  void SetWindowBorder(const TRect& r) override;
  void Paint() override;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void WMNCPaint(TMessage& m);
  void NCActivationChanged(bool active) override;

  TWallpaperRecord FWallpaper;
  int32_t FFrameCount = 1;
};

enum class TVectorFormStyle : uint8_t { fsSober, fsFlat };

class TVectorForm : public TUnpaintedWPForm {
 public:
  explicit TVectorForm(TComponent* owner);
  ~TVectorForm() override;

  [[nodiscard]] TVectorFormStyle Style() const noexcept { return FStyle; }
  void SetStyle(TVectorFormStyle v);
  // The caption control's margins (x: left and right, y: top), normal and maximised.
  void SetCaptionMargins(TPoint normal, TPoint maximized);
  [[nodiscard]] float GlowLevel() const noexcept { return FGlowLevel; }
  [[nodiscard]] float FocusLevel() const noexcept { return FFocusLevel; }
  [[nodiscard]] float ShowProgress() const noexcept { return FShowProgress; }
  [[nodiscard]] bool GlowTarget() const noexcept { return FGlowTarget; }
  [[nodiscard]] int32_t GlowZone() const noexcept { return FGlowZone; }
  [[nodiscard]] int32_t DragState() const noexcept { return FDragState; }
  [[nodiscard]] uint8_t GlassState() const noexcept { return FGlassState; }
  [[nodiscard]] uint32_t GlowColor() const noexcept { return FGlowColor; }
  [[nodiscard]] uint32_t FlashColor() const noexcept { return FFlashColor; }
  // The form's step routine is registered on the animation clock.
  [[nodiscard]] bool Animating() const noexcept { return FAnimating; }
  [[nodiscard]] int32_t PixelsPerInch() const noexcept { return FPixelsPerInch; }

  // Drags: started by a left press (on the form or, through these, on a child control),
  // continued by moves and ended by the release or the loss of the capture. Points are
  // in the control's client coordinates.
  void BeginDrag(TControl* from, TShiftState shift, int32_t x, int32_t y);
  void EndDrag();
  [[nodiscard]] virtual int32_t HitZone(int32_t x, int32_t y);
  virtual void DragTo(TControl* from, TShiftState shift, int32_t x, int32_t y);
  // A gesture of the form (the WM_GESTURE handler decodes into this); true when handled.
  bool DoGesture(const TGestureInfo& g);

  [[nodiscard]] TRect GetClientRect() const override;
  [[nodiscard]] TRect GetInnerRect() const override;
  [[nodiscard]] uint32_t GetBackColor() const override;
  void ApplyFrame() override;
  void SetBorderActive(bool value) override;
  void SetWindowBorder(const TRect& r) override;
  void RememberSize() override;
  void SetMaximized(bool value) override;
  void SetVisible(bool value) override;
  void Paint() override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;

  TNotifyEvent OnFocusFX;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void AlignControls(TRect& rect) override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void NCActivationChanged(bool active) override;
  // The glass frame, after window creation, activation changes and border changes.
  void UpdateGlassFrame();
  // Glass forms have the glass frame; other vector forms only in the process-wide glass mode.
  [[nodiscard]] virtual bool IsGlassForm() const { return false; }
  void StartFlash();
  void SetGlowTarget(bool on);
  void StartAnimating();
  // One frame of the glow, focus and show animations.
  void AnimationStep();
  void PaintBorder(TDIB& s, const TRect& outer, const TRect& inner, int32_t bw);
  [[nodiscard]] int32_t BorderWidth() const;
  [[nodiscard]] TDispMetrics& Metrics() const;

  void WMNCCalcSize(TMessage& m);
  void WMNCHitTest(TMessage& m);
  void WMSetCursor(TMessage& m);
  void WMCaptureChanged(TMessage& m);
  void WMGesture(TMessage& m);
  void WMTabletQuery(TMessage& m);
  void CMColorChanged(TMessage& m);

  bool FGlowTarget = false;
  uint8_t FGlassState = 0;
  int32_t FGlowZone = 0;
  TPoint FCaptionMargins[2];
  TPoint FDragAnchor;
  int32_t FDragState = -2;  // idle
  TVectorFormStyle FStyle = TVectorFormStyle::fsSober;
  uint32_t FGlowColor = 0, FFlashColor = 0;  // toolkit colours with their alpha
  float FGlowLevel = 0, FFocusLevel = 0, FShowProgress = 1;
  int32_t FFocusContrast = 4;
  int32_t FPixelsPerInch = 96;
  TPoint FContentOrigin;
  bool FAnimating = false;
  bool FActivatedOnce = false;  // since shown: an activation now is a re-activation

 private:
  // Starts a drag of zone with the pointer at p (the parent's client coordinates, or the screen's).
  void StartDrag(TControl* from, TPoint p, int32_t zone, bool touch);
  [[nodiscard]] TPoint PointInParent(TControl* from, int32_t x, int32_t y) const;
  void InvalidateBorderStrips();
  void ShowCursor(TCursor cursor);
};

class TChildVectorForm : public TVectorForm {
 public:
  explicit TChildVectorForm(TComponent* owner);

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void WMSetFocus(TMessage& m);

 private:
  bool FActivating = false;
};

class TBaseGlassForm : public TChildVectorForm {
 public:
  explicit TBaseGlassForm(TComponent* owner);
  ~TBaseGlassForm() override;

  [[nodiscard]] uint8_t Opacity() const noexcept { return FOpacity; }
  [[nodiscard]] float OpacityFactor() const noexcept { return FOpacityFactor; }
  void SetOpacity(uint8_t v);
  void Paint() override;
  void Invalidate() override;
  void InvalidateRect(const TRect& r) override;
  void SetVisible(bool value) override;
  // A top-level glass form is a layered window; its picture is this surface (null before
  // the first update).
  [[nodiscard]] bool Layered() const noexcept;
  [[nodiscard]] const TDIB* LayerSurface() const noexcept { return FLayer.get(); }
  // Composes the whole window and hands it to the system (layered windows only).
  bool UpdateLayer();

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void CreateParams(TCreateParams& params) override;
  [[nodiscard]] bool IsGlassForm() const override { return true; }
  void WMPaint(TMessage& m);
  void WMWindowPosChanged(TMessage& m);
  void WMUpdateLayer(TMessage& m);

 private:
  void RequestLayerUpdate();
  bool FLayeredWindow = false;
  bool FLayerPending = false;
  uint8_t FOpacity = 255;
  float FOpacityFactor = 1.0f;
  std::unique_ptr<TDIB> FLayer;
};

}  // namespace vb
