#pragma once
// Fault points for the boundary tests. A test build of the plug-in (VB_FAULT_INJECTION,
// tests/plugin) can make one host operation fail on purpose, by a throw at its start or
// by every allocation failing for the rest of the call, to show that nothing gets out to
// the host and that the report still arrives. Every other build compiles them to nothing.

#include <cstdint>

namespace vb {

enum class TFault : int32_t {
  None = 0,
  Throw = 1,        // std::runtime_error("Injected fault in <operation>")
  OutOfMemory = 2,  // every operator new of the plug-in throws std::bad_alloc until the call ends
};

#ifdef VB_FAULT_INJECTION
// Called first inside the barrier of the operation.
void FaultPoint(const char* operation);
// Called when the operation has left its barrier.
void FaultPointEnd() noexcept;
#else
inline void FaultPoint(const char*) noexcept {}
inline void FaultPointEnd() noexcept {}
#endif

}  // namespace vb
