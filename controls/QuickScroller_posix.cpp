#include "controls/QuickScroller.h"

namespace vb::scrollersys {

// Without a system setting: the customary three lines a notch.
int32_t WheelScrollLines() { return 3; }

}  // namespace vb::scrollersys
