/*
 * Two independent text filters. Printable decodes its input one UTF-8 sequence at a time and
 * escapes what is malformed or a control character. ExpandMessageInserts scans a message template
 * once from left to right and replaces each percent insert as it meets it.
 */
#include "host/MessageText.h"

#include <cstdint>
#include <cstdio>

namespace vb {
namespace {

void Escape(std::string& out, unsigned char byte) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02x", byte);
  out += buf;
}

// Length of the well-formed UTF-8 sequence at the start of s (shortest form,
// no surrogates, at most U+10FFFF), or 0; code receives the character.
size_t SequenceLength(std::string_view s, uint32_t& code) {
  // Reads the first byte unchecked, so s must not be empty.
  const auto b0 = static_cast<unsigned char>(s[0]);
  size_t n;
  uint32_t min;
  if (b0 < 0x80) {
    code = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2, min = 0x80, code = b0 & 0x1Fu;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, min = 0x800, code = b0 & 0x0Fu;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, min = 0x10000, code = b0 & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below 0x80, so it is refused. E2 82
  // AC gives 0x20AC, above 0x800, and passes.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t n = SequenceLength(text.substr(i), code);
    if (n == 0) {
      // Only one byte is skipped, so a valid character right after a broken byte is still
      // recognised.
      Escape(out, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    // Tested on the decoded character, since C1 controls take two bytes: U+0085 arrives as C2 85
    // and is written as "\xc2\x85".
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    if (control)
      for (size_t k = 0; k < n; ++k) Escape(out, static_cast<unsigned char>(text[i + k]));
    else
      out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string ExpandMessageInserts(std::string_view message, std::span<const std::string> args) {
  std::string out;
  out.reserve(message.size());
  for (size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= message.size()) break;  // a lone percent sign at the end says nothing
    const char next = message[++i];
    if (next == '0') break;
    if (IsDigit(next)) {
      size_t number = static_cast<size_t>(next - '0');
      // At most two digits belong to the number: "%123" is argument 12 followed by a plain "3".
      // The first digit is not 0 here, so number - 1 cannot wrap.
      if (i + 1 < message.size() && IsDigit(message[i + 1])) number = number * 10 + (message[++i] - '0');
      if (i + 1 < message.size() && message[i + 1] == '!') {
        const size_t close = message.find('!', i + 2);
        // Leaves i on the closing mark, which the loop then steps over: "%1!s! x" continues at the
        // space. Without a closing mark the rest of the message is dropped.
        i = close == std::string_view::npos ? message.size() : close;
      }
      // The argument is copied as it stands; a percent sign inside it is not expanded.
      out += number <= args.size() ? args[number - 1] : "?";
    } else if (next == 'n' || next == 'r' || next == 't') {
      out += ' ';
    } else {
      out += next;
    }
  }
  return out;
}

}  // namespace vb
