#pragma once
// The display side of the library's start-up: the GUI scale from the screen and the
// shared settings, the fonts that need it, and the touch input and cursors. On Windows
// the system's (PlugDisplay_win32.cpp); natively an unscaled screen without touch
// (PlugDisplay_posix.cpp), so the portable core starts the same way in the tests.
//
// [user-interface thread] Both run under the library's start-up lock.

namespace vb {

// After the surface unit and its renderer: display metrics (their hooks tell the
// surfaces, the animation clock's smoothing and the cursors), then the font unit with
// the new metrics, then the touch engine and the cursor set.
void DisplayServicesStartUp();
// The reverse order; nothing when not started.
void DisplayServicesShutDown() noexcept;

}  // namespace vb
