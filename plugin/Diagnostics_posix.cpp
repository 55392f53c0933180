// Native test build: the C library's back-trace and dynamic-linker queries.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstring>

#include "plugin/Diagnostics.h"

namespace vb {

// Defined in Diagnostics.cpp and not declared in the header, so both signatures must be kept
// alike.
void KeepFromException(void** frames, int32_t count, const void* exceptionAddress);

__attribute__((noinline)) TStackCapture* CaptureStack(const void* exceptionAddress) {
  // One slot more than the limit, because the first frame is this function's own and is dropped
  // below. Inlining would remove that frame and lose a caller's instead.
  void* frames[kMaxStackFrames + 1];
  const int n = backtrace(frames, kMaxStackFrames + 1);
  KeepFromException(frames + 1, n > 0 ? n - 1 : 0, exceptionAddress);
  return &LastCapture();
}

TModuleInfo ModuleOfAddress(const void* address) noexcept {
  TModuleInfo info;
  info.Base = 0;
  info.Name[0] = 0;
  Dl_info found{};
  if (!address || dladdr(address, &found) == 0 || !found.dli_fname) return info;
  const char* name = std::strrchr(found.dli_fname, '/');
  // A path without a slash is used whole.
  name = name ? name + 1 : found.dli_fname;
  std::snprintf(info.Name, sizeof info.Name, "%s", name);
  info.Base = reinterpret_cast<uintptr_t>(found.dli_fbase);
  return info;
}

}  // namespace vb
