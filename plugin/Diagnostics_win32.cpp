// Windows: the system's stack walker and memory-region queries.
#include <windows.h>

#include "plugin/Diagnostics.h"

namespace vb {

void KeepFromException(void** frames, int32_t count, const void* exceptionAddress);

namespace {
using TCaptureBackTrace = USHORT(WINAPI*)(ULONG, ULONG, PVOID*, PULONG);
TCaptureBackTrace GBackTrace = nullptr;

TCaptureBackTrace BackTrace() {
  if (!GBackTrace) {
    HMODULE k = GetModuleHandleW(L"kernel32.dll");
    if (!k) {
      const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
      k = LoadLibraryW(L"kernel32.dll");
      SetErrorMode(old);
    }
    if (k)
      GBackTrace = reinterpret_cast<TCaptureBackTrace>(
          reinterpret_cast<void*>(GetProcAddress(k, "RtlCaptureStackBackTrace")));
  }
  return GBackTrace;
}
}  // namespace

__attribute__((noinline)) TStackCapture* CaptureStack(const void* exceptionAddress) {
  void* frames[kMaxStackFrames];
  int32_t n = 0;
  if (TCaptureBackTrace walk = BackTrace()) n = walk(1, kMaxStackFrames, frames, nullptr);
  KeepFromException(frames, n, exceptionAddress);
  return &LastCapture();
}

TModuleInfo ModuleOfAddress(const void* address) {
  MEMORY_BASIC_INFORMATION mbi{};
  if (VirtualQuery(address, &mbi, sizeof mbi) == 0 || mbi.State != MEM_COMMIT) return {0, {}};
  const auto base = reinterpret_cast<uintptr_t>(mbi.AllocationBase);
  wchar_t path[1001];
  const DWORD len = GetModuleFileNameW(static_cast<HMODULE>(mbi.AllocationBase), path, 1001);
  std::wstring full(path, len < 1001 ? len : 1000);
  std::wstring name =
      full.substr(full.find_last_of(L"\\/") == std::wstring::npos ? 0 : full.find_last_of(L"\\/") + 1);
  if (name.find(L"Velkan Wrapper") != std::wstring::npos)
    name = (full.find(L"Effects") != std::wstring::npos ? L"E" : L"G") + name;
  std::string utf8;
  if (!name.empty()) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), static_cast<int>(name.size()), nullptr, 0,
                                      nullptr, nullptr);
    utf8.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, name.c_str(), static_cast<int>(name.size()), utf8.data(), n, nullptr,
                        nullptr);
  }
  return {base, utf8};
}

}  // namespace vb
