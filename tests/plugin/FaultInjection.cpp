// The fault points of the boundary tests' build of the plug-in (VB_FAULT_INJECTION): the
// test arms one operation with VbInjectFault, and its next call fails there. Also the
// build's operator new, which fails while an OutOfMemory fault is running.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "plugin/FaultPoint.h"
#include "plugin/PlugEntry.h"

namespace vb {

namespace {
char GArmedOperation[64];
TFault GArmedFault = TFault::None;
std::atomic<bool> GFailAllocations{false};
}  // namespace

void FaultPoint(const char* operation) {
  if (GArmedFault == TFault::None || std::strcmp(operation, GArmedOperation) != 0) return;
  const TFault fault = GArmedFault;
  GArmedFault = TFault::None;
  if (fault == TFault::Throw) throw std::runtime_error(std::string("Injected fault in ") + operation);
  GFailAllocations.store(true, std::memory_order_relaxed);
}

void FaultPointEnd() noexcept { GFailAllocations.store(false, std::memory_order_relaxed); }

}  // namespace vb

// Arms operation (a host operation's name, e.g. "ParamAccess") for its next call.
extern "C" VB_EXPORT void VbInjectFault(const char* operation, int32_t fault) {
  std::strncpy(vb::GArmedOperation, operation ? operation : "", sizeof vb::GArmedOperation - 1);
  vb::GArmedFault = static_cast<vb::TFault>(fault);
}

void* operator new(std::size_t size) {
  if (vb::GFailAllocations.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
