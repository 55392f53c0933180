// Without a window system of its own the menu's picture stays in the window (Picture()),
// the buttons are read as up and no hooks exist: the headless window side feeds its
// messages through the same loop.
#include "controls/QuickPopup.h"

namespace vb::popupsys {

void PresentLayered(void*, const TDIB&, TPoint) {}
bool LeftButtonDown() { return false; }
bool RightButtonDown() { return false; }
bool CompositorRunning() { return false; }
bool CompositorLibraryPresent() { return false; }
void InstallHooks(void (*)()) {}
void RemoveHooks() {}
void WakeLoop() {}

}  // namespace vb::popupsys
