#pragma once
// A windowed quick control with a classic bevel border in its non-client area.
//
// When the control paints its own window, the system's non-client computation
// takes the border's width (0, 1 or 2 pixels by BorderStyle) from every side of
// the client area and the border is painted there with DrawClassicBorderDC, in
// bevel colours made from the colour behind the control and BevelDepth. A
// control painted by its paint root keeps the system's default client area and
// paints no border of its own. Scrollers and similar containers derive from it.
//
// What touches the system is in QuickBorderedControl_win32.cpp; the headless
// window side has no non-client area, so there the client area is the window.
// Threads: the user-interface thread only.

#include <cstdint>

#include "controls/QuickControls.h"
#include "graphics/FrameStyles.h"

namespace vb {

class TQuickBorderedControl : public TExtraQuickCustomControl {
 public:
  explicit TQuickBorderedControl(TComponent* owner);

  [[nodiscard]] TQuickBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  // Recomputes the window frame when the control paints its own window.
  void SetBorderStyle(TQuickBorderStyle value);
  [[nodiscard]] int32_t BevelDepth() const noexcept { return FBevelDepth; }
  // Recomputes the bevel colours and repaints.
  void SetBevelDepth(int32_t value);
  // From the colour behind the control as it was last looked at (a change of depth or
  // parent, and every border paint).
  [[nodiscard]] const TBevelColors& BevelColors() const noexcept { return FBevelColors; }
  // Pixels the border takes from each side of the client area.
  [[nodiscard]] int32_t BorderWidth() const noexcept {
    return BorderWidthFactor(BorderStyleToEx(FBorderStyle));
  }

  void SetParent(TWinControl* value) override;

  // New virtual operations.
  // The client rectangle.
  [[nodiscard]] virtual TRect GetInnerRect() const;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void WMNCCalcSize(TMessage& m);
  void WMNCPaint(TMessage& m);
  void WMNCHitTest(TMessage& m);

 private:
  void UpdateBevelColors();

  TQuickBorderStyle FBorderStyle = bsNone;
  int32_t FBevelDepth = kDefaultBevelDepth;
  TBevelColors FBevelColors;
};

// --- what touches the system (QuickBorderedControl_win32.cpp; nothing elsewhere) ------
namespace borderedsys {
// Shrinks the client rectangle the system proposes in WM_NCCALCSIZE by width on every side.
void ShrinkProposedClient(TMessage& m, int32_t width);
// Has the system compute the window's frame again and repaint it.
void FrameChanged(void* window);
// Paints style over the whole window outside its client area (and inside the update
// region the system passed with WM_NCPAINT, when it passed one), on the window's device
// context bound to canvas for the duration.
void PaintBorder(void* window, uintptr_t updateRegion, TCanvas& canvas, TQuickBorderStyle style,
                 const TBevelColors& colors);
}  // namespace borderedsys

}  // namespace vb
