#pragma once
// The tree's one UTF-8 decoder and encoder.
//
// Trust: none. A sequence is accepted only when its lead byte is one of the four forms,
// every continuation byte is 10xxxxxx, it is the shortest form of its code point, and the
// code point is a scalar value (at most U+10FFFF, no surrogate). Anything else decodes as
// U+FFFD and consumes exactly one byte, so decoding always advances and never reads past
// the text.

#include <cstddef>
#include <string>
#include <string_view>

namespace vb {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The code point at s[pos], with pos moved past it. pos must be below s.size().
[[nodiscard]] char32_t DecodeUtf8(std::string_view s, size_t& pos) noexcept;
// Number of characters (each invalid byte counts as one).
[[nodiscard]] size_t Utf8Length(std::string_view s) noexcept;
// Replaces every invalid sequence by U+FFFD.
[[nodiscard]] std::string SanitizeUtf8(std::string_view s);
// UTF-16 form of a UTF-8 text (invalid sequences become U+FFFD).
[[nodiscard]] std::u16string Utf8ToUtf16(std::string_view s);
// The same into a caller's buffer of capacity units, without allocating: what does not
// fit is cut off at a character boundary. Always zero-terminated (capacity > 0); answers
// the number of units written before the zero.
size_t Utf8ToUtf16Into(std::string_view s, char16_t* out, size_t capacity) noexcept;
// UTF-8 form of a UTF-16 text (a surrogate without its partner becomes U+FFFD).
[[nodiscard]] std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace vb
