/*
 * Gives a quick control a bevel border outside its client area and keeps the bevel colours in step
 * with the colour behind it. When the control paints its own window, WMNCCalcSize takes the
 * border's width off the client area and WMNCPaint draws into that strip, so both go by the same
 * BorderStyle. When a root paints the control, both leave that work out.
 */
#include "controls/QuickBorderedControl.h"

#include "util/ColorOps.h"

namespace vb {

TQuickBorderedControl::TQuickBorderedControl(TComponent* owner) : TExtraQuickCustomControl(owner) {
  UpdateBevelColors();
}

void TQuickBorderedControl::SetBorderStyle(TQuickBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  // The client size depends on the border's width, so the system has to compute the frame again; a
  // repaint alone would keep the old client area.
  if (HandleAllocated() && !PaintedByRoot()) borderedsys::FrameChanged(Handle());
  Invalidate();
}

void TQuickBorderedControl::SetBevelDepth(int32_t value) {
  if (value == FBevelDepth) return;
  FBevelDepth = value;
  UpdateBevelColors();
  Invalidate();
  if (HandleAllocated() && !PaintedByRoot()) borderedsys::FrameChanged(Handle());
}

void TQuickBorderedControl::SetParent(TWinControl* value) {
  TExtraQuickCustomControl::SetParent(value);
  UpdateBevelColors();
}

TRect TQuickBorderedControl::GetInnerRect() const { return GetClientRect(); }

void TQuickBorderedControl::UpdateBevelColors() {
  // The colour behind comes in surface form; the bevel is built from the toolkit form.
  const uint32_t behind = BackColorBehind(*this);
  // Red and blue trade places and the mask clears the top byte: 0xFF102030 becomes 0x00302010.
  const uint32_t color = SwapRedBlue(behind) & 0x00FFFFFFu;
  FBevelColors = MakeBevelColors(color, FBevelDepth);
}

const TMessageMap& TQuickBorderedControl::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TQuickBorderedControl::WMNCCalcSize>(WM_NCCALCSIZE),
      On<&TQuickBorderedControl::WMNCPaint>(WM_NCPAINT),
      On<&TQuickBorderedControl::WMNCHitTest>(WM_NCHITTEST),
  };
  static const TMessageMap map{&TExtraQuickCustomControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

void TQuickBorderedControl::WMNCCalcSize(TMessage& m) {
  Inherited(ClassMessages(), m);
  if (!PaintedByRoot()) borderedsys::ShrinkProposedClient(m, BorderWidth());
}

void TQuickBorderedControl::WMNCPaint(TMessage& m) {
  if (BorderWidth() == 0 || PaintedByRoot() || !HandleAllocated()) {
    Inherited(ClassMessages(), m);
    return;
  }
  // No notice reaches a child when its parent's colour changes: look again now.
  UpdateBevelColors();
  borderedsys::PaintBorder(Handle(), m.WParam, *Canvas(), FBorderStyle, FBevelColors);
  m.Result = 0;
}

void TQuickBorderedControl::WMNCHitTest(TMessage& m) { m.Result = HTCLIENT; }

}  // namespace vb
