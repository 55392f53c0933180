// The system's moveable global memory (HGLOBAL).

#include <windows.h>

#include <cstring>

#include "toolkit/GlobalMemory.h"

namespace vb {

void* GlobalMemoryFromBytes(const void* bytes, size_t size) {
  // A moveable block of size 0 could not be locked, so empty input gets one zero byte.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  if (size) std::memcpy(p, bytes, size);
  GlobalUnlock(h);
  return h;
}

void GlobalMemoryFree(void* handle) {
  if (handle) GlobalFree(static_cast<HGLOBAL>(handle));
}

// A non-null result must be paired with GlobalMemoryUnlock; on null, size is 0 and nothing is
// locked.
const uint8_t* GlobalMemoryLock(void* handle, size_t& size) {
  size = 0;
  if (!handle) return nullptr;
  const void* p = GlobalLock(static_cast<HGLOBAL>(handle));
  if (!p) return nullptr;
  // The system may round blocks up, so this can exceed the size first asked for.
  size = GlobalSize(static_cast<HGLOBAL>(handle));
  return static_cast<const uint8_t*>(p);
}

void GlobalMemoryUnlock(void* handle) {
  if (handle) GlobalUnlock(static_cast<HGLOBAL>(handle));
}

}  // namespace vb
