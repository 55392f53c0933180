// Platforms without a non-client area (the headless window side): the client area is
// the window and there is no border to paint.

#include "controls/QuickBorderedControl.h"

namespace vb::borderedsys {

void ShrinkProposedClient(TMessage&, int32_t) {}
void FrameChanged(void*) {}
void PaintBorder(void*, uintptr_t, TCanvas&, TQuickBorderStyle, const TBevelColors&) {}

}  // namespace vb::borderedsys
