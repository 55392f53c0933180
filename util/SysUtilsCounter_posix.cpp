// The high-resolution counter: the steady clock natively (Windows: the
// performance counter, in SysUtilsCounter_win32.cpp).

#include <chrono>

#include "util/SysUtils.h"

namespace vb {
namespace {
int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
constexpr int64_t kFrequency =
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
}  // namespace

int64_t CounterFrequency() noexcept { return kFrequency; }
int64_t CounterTime(int64_t unit) noexcept { return CounterTimeOf(Now(), kFrequency, unit); }
namespace {
// Read while the library loads.
const int64_t gStartMs = CounterTime(1000);
}  // namespace

int64_t StartTimeMs() noexcept { return gStartMs; }

}  // namespace vb
