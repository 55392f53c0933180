// The headless side of the vector and glass forms: no mouse hook, no gestures, no
// compositor and no layered windows.
#include "controls/GlassForm.h"

namespace vb::glasssys {

namespace {
TGestureReader gGestureReader = nullptr;
TGesturePointHook gPointHook = nullptr;
}  // namespace

bool InstallMouseHook(void (*)()) { return false; }
void RemoveMouseHook() {}
bool MouseHookInstalled() { return false; }
bool ReadGesture(intptr_t lParam, TGestureInfo& out) { return gGestureReader && gGestureReader(lParam, out); }
void SetGestureReader(TGestureReader reader) { gGestureReader = reader; }
void SetGesturePointHook(TGesturePointHook hook) { gPointHook = hook; }
TGesturePointHook GesturePointHook() { return gPointHook; }
void DispatchPendingPaints(int32_t) {}
bool ExtendFrame(void*, const TRect&) { return false; }
void DisableBlurBehind(void*) {}
bool UpdateLayered(void*, TDIB&, const TRect&) { return false; }

}  // namespace vb::glasssys
