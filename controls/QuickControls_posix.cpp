// Platforms without the system's touch, gesture and drop functions: no touch
// origin, nothing to register, no drops.

#include "controls/QuickControls.h"

namespace vb::quicksys {

bool MessageFromTouch() { return false; }
void RegisterTouchHitTesting(void*) {}
void BlockGestures(void*) {}
void AcceptFiles(void*, bool) {}
void ReadDrop(uintptr_t, std::vector<std::string>& names, TPoint& at) {
  names.clear();
  at = {};
}
bool TouchHitTest(TWinControl&, TMessage&) { return false; }

}  // namespace vb::quicksys
