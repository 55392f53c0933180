#include "toolkit/Canvas.h"

#include "graphics/DIBmp.h"
#include "toolkit/Controls.h"

namespace vb {

TRect TCanvas::ClipRect() const { return FHandle ? WindowSystem().ClipBox(FHandle) : TRect{}; }

void TCanvas::FillRect(const TRect& r, uint32_t color) {
  if (FHandle && !r.IsEmpty()) WindowSystem().FillRect(FHandle, r, color);
}

void TCanvas::CopySurface(TDIB& surface, int32_t x, int32_t y, const TRect& src) {
  surface.DrawToDC(FHandle, x, y, src);
}

}  // namespace vb
