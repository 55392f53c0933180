#include "plugin/Diagnostics.h"

#include <cstdio>

namespace vb {

namespace {
TStackCapture GCapture{};
}

TStackCapture& LastCapture() noexcept { return GCapture; }

// Keeps the frames from the exception's own address on (all of them when it is not found).
void KeepFromException(void** frames, int32_t count, const void* exceptionAddress) {
  int32_t from = 0;
  for (int32_t i = 0; i < count; ++i)
    if (frames[i] == exceptionAddress) {
      from = i;
      break;
    }
  GCapture.Count = count - from;
  for (int32_t i = 0; i < GCapture.Count; ++i) GCapture.Frames[i] = frames[from + i];
}

std::string FormatStack(const TStackCapture& capture) {
  std::string out;
  const int32_t n = capture.Count < 0 ? 0 : capture.Count > kMaxStackFrames ? kMaxStackFrames : capture.Count;
  for (int32_t i = 0; i < n; ++i) {
    const TModuleInfo m = ModuleOfAddress(capture.Frames[i]);
    char line[48];
    std::snprintf(line, sizeof line, "%016llX:%016llX: ", static_cast<unsigned long long>(m.Base),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(capture.Frames[i])));
    out += line;
    out += m.Name;
    out += '\r';
  }
  return out;
}

}  // namespace vb

// The throw hook: the linker sends every throw of the plug-in's code here.
extern "C" [[noreturn]] void __real___cxa_throw(void* object, void* type, void (*destructor)(void*));
extern "C" [[noreturn]] void __wrap___cxa_throw(void* object, void* type, void (*destructor)(void*)) {
  vb::CaptureStack(__builtin_return_address(0));
  __real___cxa_throw(object, type, destructor);
}
