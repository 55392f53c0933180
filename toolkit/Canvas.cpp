/*
 * Passes clip queries and solid fills to the window system; without a device context they do
 * nothing.
 */
#include "toolkit/Canvas.h"

#include "toolkit/Controls.h"

namespace vb {

TRect TCanvas::ClipRect() const { return FHandle ? WindowSystem().ClipBox(FHandle) : TRect{}; }

void TCanvas::FillRect(const TRect& r, uint32_t color) {
  if (FHandle && !r.IsEmpty()) WindowSystem().FillRect(FHandle, r, color);
}

}  // namespace vb
