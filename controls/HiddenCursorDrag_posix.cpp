// Without a screen the hidden-cursor drag works on the headless window system's pointer.
#include "controls/HiddenCursorDrag.h"

namespace vb {

ICursorDragSystem& PlatformCursorDragSystem() { return HeadlessCursorDragSystem(); }

}  // namespace vb
