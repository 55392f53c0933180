#pragma once
// Stack traces for exceptions. Every exception thrown by code linked into the
// plug-in records the return addresses of the calls that led to it (the throw
// hook, installed by linking with --wrap=__cxa_throw); FormatStack turns them
// into text naming the module of each address.
//
// One process-wide capture without a lock: an exception thrown on another
// thread between the capture and the formatting of a first one replaces its frames.

#include <cstdint>
#include <string>

namespace vb {

inline constexpr int32_t kMaxStackFrames = 128;

struct TStackCapture {
  void* Frames[kMaxStackFrames];
  int32_t Count;
};

// Captures up to 128 return addresses, skipping its own frame; when
// exceptionAddress is among them the frames from there on are kept.
TStackCapture* CaptureStack(const void* exceptionAddress);
[[nodiscard]] TStackCapture& LastCapture() noexcept;

struct TModuleInfo {
  uintptr_t Base;
  std::string Name;  // file-name part, UTF-8
};
// Base 0 and an empty name when the address lies in no committed region.
[[nodiscard]] TModuleInfo ModuleOfAddress(const void* address);

// One line per frame, innermost first: base (16 hex digits) ":" address (16 hex
// digits) ": " module name, each line ended by a carriage return alone.
[[nodiscard]] std::string FormatStack(const TStackCapture& capture);

}  // namespace vb
