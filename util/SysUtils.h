#pragma once
// Number, rectangle, text and timing helpers used throughout the toolkit.
// Portable and pure, except CounterTime, which reads the system's counter.

#include <cstdint>
#include <string>
#include <vector>

namespace vb {

inline constexpr double kInvSqrt2 = 0.70710678118654752440;    // 1 / sqrt(2)
inline constexpr double kInvSqrt3 = 0.57735026918962576451;    // 1 / sqrt(3)
inline constexpr double kInv2Sqrt05 = 0.70710678118654752440;  // 1 / (2 * sqrt(0.5))
inline constexpr double kSqrt05 = 0.70710678118654752440;      // sqrt(0.5)

// a * b / c with a 128-bit intermediate, truncated towards zero. A result
// beyond the 64-bit range, or c = 0, saturates to the limit of the result's
// sign (0 when a * b is 0).
[[nodiscard]] int64_t MulDiv64(int64_t a, int64_t b, int64_t c) noexcept;

[[nodiscard]] constexpr int32_t EnsureRange(int32_t v, int32_t lo, int32_t hi) noexcept {
  return v < lo ? lo : (v > hi ? hi : v);
}
// NaN gives lo.
[[nodiscard]] constexpr double EnsureRangeF(double v, double lo, double hi) noexcept {
  return !(v >= lo) ? lo : (v > hi ? hi : v);
}
[[nodiscard]] constexpr float MinF(float a, float b) noexcept { return b < a ? b : a; }

// Quotient truncated towards zero and the remainder with the dividend's sign;
// false (nothing written) for a zero divisor.
bool DivMod(int32_t dividend, int32_t divisor, int32_t& quotient, int32_t& remainder) noexcept;

// Rectangles with Left, Top, Right, Bottom members, right and bottom exclusive.
// Empty rectangles overlap nothing.
template <class R>
[[nodiscard]] constexpr bool RectsOverlap(const R& a, const R& b) noexcept {
  return a.Left < a.Right && a.Top < a.Bottom && b.Left < b.Right && b.Top < b.Bottom && a.Left < b.Right &&
         b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}
template <class R>
constexpr void OffsetRect(R& r, int32_t dx, int32_t dy) noexcept {
  r.Left += dx, r.Right += dx, r.Top += dy, r.Bottom += dy;
}

// Path texts: backslash (or slash) separates folders.
[[nodiscard]] std::string IncludeTrailingBackslash(const std::string& path);
[[nodiscard]] std::string ExtractFilePath(const std::string& path);  // up to and with the last separator
[[nodiscard]] std::string ExtractFileName(const std::string& path);

// The first index of s in list, or -1.
[[nodiscard]] int32_t StringIndex(const std::string& s, const std::vector<std::string>& list) noexcept;

// counter * unit / frequency, 0 when there is no counter (frequency 0).
[[nodiscard]] int64_t CounterTimeOf(int64_t counter, int64_t frequency, int64_t unit) noexcept;
// The system's high-resolution counter in the given unit (1000: milliseconds).
[[nodiscard]] int64_t CounterTime(int64_t unit) noexcept;
// The counter's frequency (read once), and the start time in milliseconds.
[[nodiscard]] int64_t CounterFrequency() noexcept;
[[nodiscard]] int64_t StartTimeMs() noexcept;
// Bit 7 of a shift state marks input that came from touch.
[[nodiscard]] constexpr bool IsTouchShift(uint32_t shift) noexcept { return (shift & 0x80) != 0; }

}  // namespace vb
