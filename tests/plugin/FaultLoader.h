#pragma once
// The fault build of the plug-in, seen from the boundary tests (PlugCreateFunction of
// TestHost.h gives its export).

#include "plugin/FaultPoint.h"

namespace vbtest {
// Makes the next call of operation fail (FaultPoint.h).
void InjectFault(const char* operation, vb::TFault fault);
// True natively, where the plug-in is linked into the test and a failing allocator would
// fail the test host's own bookkeeping too.
bool HostSharesTheAllocator();
}  // namespace vbtest
