// Without the system's global memory: a heap block with its size in front.

#include <cstring>
#include <new>

#include "toolkit/GlobalMemory.h"

namespace vb {

namespace {

// Sits directly in front of the bytes, so the handle is the header's address and Bytes() starts
// one header past it.
struct TBlock {
  size_t Size;
  int32_t Locks;
  uint8_t* Bytes() noexcept { return reinterpret_cast<uint8_t*>(this + 1); }
};

}  // namespace

void* GlobalMemoryFromBytes(const void* bytes, size_t size) {
  // The header is added to the size below; a size near SIZE_MAX would wrap round to a small
  // allocation.
  if (size > SIZE_MAX - sizeof(TBlock)) return nullptr;
  auto* b = static_cast<TBlock*>(::operator new(sizeof(TBlock) + (size ? size : 1), std::nothrow));
  if (!b) return nullptr;
  b->Size = size;
  b->Locks = 0;
  if (size) std::memcpy(b->Bytes(), bytes, size);
  return b;
}

void GlobalMemoryFree(void* handle) { ::operator delete(handle); }

const uint8_t* GlobalMemoryLock(void* handle, size_t& size) {
  // Set first, so that a null handle reports 0 bytes.
  size = 0;
  if (!handle) return nullptr;
  auto* b = static_cast<TBlock*>(handle);
  ++b->Locks;
  size = b->Size;
  return b->Bytes();
}

void GlobalMemoryUnlock(void* handle) {
  if (handle) --static_cast<TBlock*>(handle)->Locks;
}

}  // namespace vb
