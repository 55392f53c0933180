// The headless window side keeps no window placement, no drawing locks and no
// non-client area: the forms read no placement (and so are never maximised or
// minimised), and the locks and redraws have nothing to act on.

#include "controls/WPControl.h"

namespace vb::wpsys {

bool GetPlacement(void*, TWindowPlacementInfo&) { return false; }
bool SetPlacement(void*, const TRect&, int32_t, TPoint) { return false; }
void ShowMaximized(void*, bool) {}
void SetRedraw(void*, bool) {}
void Redraw(void*, uint32_t) {}
void LockDrawing(void*) {}
void* GetWindowDC(void*) { return nullptr; }
void ReleaseWindowDC(void*, void*) {}
bool NCPaintRegion(void*, uintptr_t, TRegion&) { return false; }
int32_t SizingFrameWidth() { return 4; }
bool ShowNoActivate(void*) { return false; }
void SetFocusTo(void*) {}
void ChangeExStyle(void*, uint32_t, uint32_t) {}

}  // namespace vb::wpsys
