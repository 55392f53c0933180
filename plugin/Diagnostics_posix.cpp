// Native test build: the C library's back-trace and dynamic-linker queries.
#include <dlfcn.h>
#include <execinfo.h>

#include "plugin/Diagnostics.h"

namespace vb {

void KeepFromException(void** frames, int32_t count, const void* exceptionAddress);

__attribute__((noinline)) TStackCapture* CaptureStack(const void* exceptionAddress) {
  void* frames[kMaxStackFrames + 1];
  const int n = backtrace(frames, kMaxStackFrames + 1);
  KeepFromException(frames + 1, n > 0 ? n - 1 : 0, exceptionAddress);
  return &LastCapture();
}

TModuleInfo ModuleOfAddress(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {0, {}};
  std::string name = info.dli_fname;
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return {reinterpret_cast<uintptr_t>(info.dli_fbase), name};
}

}  // namespace vb
