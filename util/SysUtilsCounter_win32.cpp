// The high-resolution counter: the system's performance counter.

#include <windows.h>

#include "util/SysUtils.h"

namespace vb {
namespace {
int64_t Frequency() {
  LARGE_INTEGER f;
  return QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
}
}  // namespace

int64_t CounterFrequency() noexcept {
  static const int64_t f = Frequency();
  return f;
}

int64_t CounterTime(int64_t unit) noexcept {
  LARGE_INTEGER c;
  if (!QueryPerformanceCounter(&c)) return 0;
  return CounterTimeOf(c.QuadPart, CounterFrequency(), unit);
}

namespace {
// Read while the library loads.
const int64_t gStartMs = CounterTime(1000);
}  // namespace

int64_t StartTimeMs() noexcept { return gStartMs; }

}  // namespace vb
