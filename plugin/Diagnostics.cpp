/*
 * Holds the process's one stack capture and turns it into text. The throw hook at the end fills it
 * before passing the exception on, and KeepFromException trims the frames that the platform's
 * CaptureStack collected. Formatting looks up each address's module only when the text is asked
 * for.
 */
#include "plugin/Diagnostics.h"

#include <cstdio>
#include <cstring>

namespace vb {

namespace {
TStackCapture GCapture{};
}

TStackCapture& LastCapture() noexcept { return GCapture; }

// Keeps the frames from the exception's own address on (all of them when it is not found).
void KeepFromException(void** frames, int32_t count, const void* exceptionAddress) {
  // Starting at 0 keeps everything when the address is not found. count must not exceed
  // kMaxStackFrames, as the copy below does not check it.
  int32_t from = 0;
  for (int32_t i = 0; i < count; ++i)
    if (frames[i] == exceptionAddress) {
      from = i;
      break;
    }
  GCapture.Count = count - from;
  for (int32_t i = 0; i < GCapture.Count; ++i) GCapture.Frames[i] = frames[from + i];
}

size_t FormatStackInto(const TStackCapture& capture, char* out, size_t capacity) noexcept {
  if (!out || capacity == 0) return 0;
  size_t length = 0;
  const int32_t n = capture.Count < 0 ? 0 : capture.Count > kMaxStackFrames ? kMaxStackFrames : capture.Count;
  for (int32_t i = 0; i < n; ++i) {
    const TModuleInfo m = ModuleOfAddress(capture.Frames[i]);
    char head[40];
    const int headLength =
        std::snprintf(head, sizeof head, "%016llX:%016llX: ", static_cast<unsigned long long>(m.Base),
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(capture.Frames[i])));
    const size_t nameLength = std::strlen(m.Name);
    const size_t lineLength = static_cast<size_t>(headLength) + nameLength + 1;
    // Using >= reserves the terminator: a 5-byte name makes a 41-byte line, which needs a capacity
    // of 42. The first line that does not fit ends the text.
    if (length + lineLength >= capacity) break;
    std::memcpy(out + length, head, static_cast<size_t>(headLength));
    std::memcpy(out + length + headLength, m.Name, nameLength);
    length += lineLength;
    out[length - 1] = '\r';
  }
  out[length] = 0;
  return length;
}

std::string FormatStack(const TStackCapture& capture) {
  std::string out(kStackTextBytes, '\0');
  out.resize(FormatStackInto(capture, out.data(), out.size() + 1));
  return out;
}

}  // namespace vb

// The throw hook: the linker sends every throw of the plug-in's code here.
extern "C" [[noreturn]] void __real___cxa_throw(void* object, void* type, void (*destructor)(void*));
extern "C" [[noreturn]] void __wrap___cxa_throw(void* object, void* type, void (*destructor)(void*)) {
  // The return address lies in the throwing function, so the hook's own frames are cut off.
  vb::CaptureStack(__builtin_return_address(0));
  __real___cxa_throw(object, type, destructor);
}
