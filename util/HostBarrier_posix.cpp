// The shared libraries' report natively: the standard error stream (Windows: in
// HostBarrier_win32.cpp).
#include "util/HostBarrier.h"

#include <cstdio>

namespace vb {

void ReportToDebugger(const char* message) noexcept {
  std::fprintf(stderr, "Exception caught at the library boundary: %s\n",
               message ? message : kUnknownExceptionText);
}

}  // namespace vb
