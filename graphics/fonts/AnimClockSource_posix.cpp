// Natively there is no message loop to drive frames: the clock ticks only when told.
#include "graphics/fonts/AnimClock.h"

namespace vb::font {
TFrameSource* PlatformFrameSource() { return nullptr; }
}  // namespace vb::font
