// Natively the window side is the headless one.
#include "toolkit/HeadlessWindows.h"

namespace vb {

std::unique_ptr<TWindowSystem> CreatePlatformWindowSystem() {
  return std::make_unique<THeadlessWindowSystem>();
}

}  // namespace vb
