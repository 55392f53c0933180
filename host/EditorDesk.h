#pragma once
// What the validator's editor checks need of the window system: frame windows for
// editors, the message loop, the pointer, and the process's counts of windows, GDI and
// USER objects, memory and CPU time. Windows: EditorDesk_win32.cpp.
//
// [the thread that plays the host's user-interface thread] Everything here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vb {

struct TProcessCounts {
  int64_t Windows = 0;       // windows of this process, child windows included
  int64_t GdiObjects = -1;   // -1: the system does not tell
  int64_t UserObjects = -1;  // -1: the system does not tell
  int64_t PrivateBytes = 0;  // committed private memory
};

class TEditorDesk {
 public:
  virtual ~TEditorDesk() = default;
  // A top-level window whose client area is w x h at (x, y) of the screen, on the screen
  // when shown.
  [[nodiscard]] virtual intptr_t NewFrame(int32_t x, int32_t y, int32_t w, int32_t h, bool shown) = 0;
  virtual void DestroyFrame(intptr_t frame) = 0;
  // Handles messages (and so the animation frames) for ms milliseconds.
  virtual void Pump(double ms) = 0;
  // Handles messages until done() holds or ms milliseconds have passed; answers done().
  virtual bool PumpUntil(const std::function<bool()>& done, double ms) = 0;
  // Puts the pointer at (x, y) of a window's client area.
  virtual void PointAt(intptr_t window, int32_t x, int32_t y) = 0;
  // Puts the pointer there and presses and releases the right button as a user does,
  // through the system's input queue: the window sees it when messages are next handled.
  virtual void RightClickAt(intptr_t window, int32_t x, int32_t y) = 0;
  // Runs fn once on this thread after ms milliseconds, from whatever message loop runs
  // then: a loop of the plug-in's own (a popup menu's) included.
  virtual void After(double ms, std::function<void()> fn) = 0;
  // Drops every function of After that has not run yet.
  virtual void ForgetPending() = 0;
  // The client size of a window; false when it is none.
  virtual bool ClientSize(intptr_t window, int32_t& w, int32_t& h) = 0;
  [[nodiscard]] virtual TProcessCounts Counts() = 0;
  // CPU time of the whole process, user and kernel, in seconds.
  [[nodiscard]] virtual double ProcessCpuSeconds() = 0;
  // The address of an export of a loaded library (null when it has none).
  [[nodiscard]] virtual void* LibraryExport(void* module, const char* name) = 0;
  // The file name (no folder) of the library.
  [[nodiscard]] static std::string FileName(const std::string& path);
};

[[nodiscard]] std::unique_ptr<TEditorDesk> CreateEditorDesk();

}  // namespace vb
