#pragma once
// Stack traces for exceptions. Every exception thrown by code linked into the
// plug-in records the return addresses of the calls that led to it (the throw
// hook, installed by linking with --wrap=__cxa_throw); FormatStack turns them
// into text naming the module of each address.
//
// One process-wide capture without a lock: an exception thrown on another
// thread between the capture and the formatting of a first one replaces its frames.

#include <cstddef>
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

// A module's file name is read into 1001 UTF-16 units; each takes at most 3 bytes in
// UTF-8, and "E" or "G" may come first.
inline constexpr size_t kModuleNameBytes = 1001 * 3 + 2;

struct TModuleInfo {
  uintptr_t Base;
  char Name[kModuleNameBytes];  // file-name part, UTF-8, zero-terminated
};
// Base 0 and an empty name when the address lies in no committed region. Allocates
// nothing: the exception report runs it, also when memory has run out.
[[nodiscard]] TModuleInfo ModuleOfAddress(const void* address) noexcept;

// One line per frame, innermost first: base (16 hex digits) ":" address (16 hex
// digits) ": " module name, each line ended by a carriage return alone.
[[nodiscard]] std::string FormatStack(const TStackCapture& capture);
// The same text into a caller's buffer, without allocating: lines that do not fit are
// left out whole. Always zero-terminated (capacity > 0); answers the length.
size_t FormatStackInto(const TStackCapture& capture, char* out, size_t capacity) noexcept;
// What FormatStackInto needs for 128 frames whose module names have up to 255 bytes.
inline constexpr size_t kStackTextBytes = kMaxStackFrames * (36 + 255) + 1;

}  // namespace vb
