/*
 * Scales 64-bit numbers, divides, splits paths and searches lists, with no state shared between
 * calls. CounterTimeOf leaves its arithmetic to MulDiv64. The path functions agree on what a
 * separator is, and ExtractFileName returns whatever ExtractFilePath leaves over.
 */
#include "util/SysUtils.h"

#include <limits>

namespace vb {

// The compilers' 128-bit integer (an extension, hence __extension__).
__extension__ typedef __int128 TInt128;

int64_t MulDiv64(int64_t a, int64_t b, int64_t c) noexcept {
  // The cast widens a before multiplying, so the product of two 64-bit values cannot overflow.
  const TInt128 p = static_cast<TInt128>(a) * b;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  if (c == 0) return p == 0 ? 0 : (p > 0 ? kMax : kMin);
  const TInt128 q = p / c;
  if (q > kMax) return kMax;
  if (q < kMin) return kMin;
  return static_cast<int64_t>(q);
}

bool DivMod(int32_t dividend, int32_t divisor, int32_t& quotient, int32_t& remainder) noexcept {
  if (divisor == 0) return false;
  // In C++ both / and % are undefined for the minimum and -1, so neither is reached; that quotient
  // stays the minimum.
  if (divisor == -1) {  // the one quotient that overflows
    quotient = dividend == std::numeric_limits<int32_t>::min() ? dividend : -dividend;
    remainder = 0;
    return true;
  }
  quotient = dividend / divisor;
  remainder = dividend % divisor;
  return true;
}

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
}  // namespace

std::string IncludeTrailingBackslash(const std::string& path) {
  if (path.empty() || IsSeparator(path.back())) return path;
  return path + '\\';
}

std::string ExtractFilePath(const std::string& path) {
  // A colon also ends the folder part: "C:a.txt" gives "C:".
  for (size_t i = path.size(); i-- > 0;)
    if (IsSeparator(path[i]) || path[i] == ':') return path.substr(0, i + 1);
  return std::string();
}

std::string ExtractFileName(const std::string& path) { return path.substr(ExtractFilePath(path).size()); }

int32_t StringIndex(const std::string& s, const std::vector<std::string>& list) noexcept {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == s) return static_cast<int32_t>(i);
  return -1;
}

int64_t CounterTimeOf(int64_t counter, int64_t frequency, int64_t unit) noexcept {
  if (frequency <= 0) return 0;
  return MulDiv64(counter, unit, frequency);
}

}  // namespace vb
