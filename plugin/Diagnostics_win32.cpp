// Windows: the system's stack walker and memory-region queries.
#include <windows.h>

#include <cwchar>

#include "plugin/Diagnostics.h"

namespace vb {

void KeepFromException(void** frames, int32_t count, const void* exceptionAddress);

namespace {
using TCaptureBackTrace = USHORT(WINAPI*)(ULONG, ULONG, PVOID*, PULONG);
// Filled by the first lookup that succeeds. After a failed one it stays null, so the next capture
// looks again.
TCaptureBackTrace GBackTrace = nullptr;

TCaptureBackTrace BackTrace() {
  if (!GBackTrace) {
    HMODULE k = GetModuleHandleW(L"kernel32.dll");
    if (!k) {
      // The error mode suppresses the system's dialogs for a failed load. It belongs to the whole
      // process, so the old value goes back straight afterwards.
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

// Not inlined, so that this function is a frame of its own and the walker's skip count of 1 drops
// exactly that frame. With no walker, n stays 0 and KeepFromException still runs, with no frames.
__attribute__((noinline)) TStackCapture* CaptureStack(const void* exceptionAddress) {
  void* frames[kMaxStackFrames];
  int32_t n = 0;
  if (TCaptureBackTrace walk = BackTrace()) n = walk(1, kMaxStackFrames, frames, nullptr);
  KeepFromException(frames, n, exceptionAddress);
  return &LastCapture();
}

TModuleInfo ModuleOfAddress(const void* address) noexcept {
  TModuleInfo info;
  info.Base = 0;
  info.Name[0] = 0;
  MEMORY_BASIC_INFORMATION mbi{};
  // An address outside committed memory gives Base 0 and an empty name.
  if (VirtualQuery(address, &mbi, sizeof mbi) == 0 || mbi.State != MEM_COMMIT) return info;
  info.Base = reinterpret_cast<uintptr_t>(mbi.AllocationBase);
  wchar_t path[1001];
  // For a loaded module the allocation base is also its handle. Committed memory of another kind,
  // such as a heap block, makes this call return 0: Base stays set and the name is empty.
  const DWORD got = GetModuleFileNameW(static_cast<HMODULE>(mbi.AllocationBase), path, 1001);
  // A path that was cut short reports 1001, so the terminator goes to index 1000, the last
  // element.
  const size_t length = got < 1001 ? got : 1000;
  path[length] = 0;
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/') name = p + 1;
  size_t at = 0;
  if (std::wcsstr(name, L"Velkan Wrapper")) info.Name[at++] = std::wcsstr(path, L"Effects") ? 'E' : 'G';
  // Every UTF-16 unit takes at most 3 bytes: the name always fits.
  const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, info.Name + at,
                                    static_cast<int>(kModuleNameBytes - at), nullptr, nullptr);
  if (n <= 0) info.Name[0] = 0;
  return info;
}

}  // namespace vb
