// The shared libraries' report: the system's debugger channel.
#include <windows.h>

#include "util/HostBarrier.h"

namespace vb {

void ReportToDebugger(const char* message) noexcept {
  OutputDebugStringA("Exception caught at the library boundary: ");
  OutputDebugStringA(message ? message : kUnknownExceptionText);
  OutputDebugStringA("\n");
}

}  // namespace vb
