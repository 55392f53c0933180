/*
 * Converts between UTF-8 and UTF-16 and replaces malformed input. UTF-8 is read through
 * DecodeUtf8, which moves the callers' loop position, so counting, repair and conversion agree on
 * where characters begin. AppendUtf8 does the encoding, while SanitizeUtf8 copies valid sequences
 * unchanged.
 */
#include "util/Utf8.h"

namespace vb {

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t DecodeUtf8(std::string_view s, size_t& pos) noexcept {
  const auto c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  size_t len = 0;
  char32_t cp = 0, minimum = 0;
  if ((c & 0xE0) == 0xC0)
    len = 2, cp = c & 0x1Fu, minimum = 0x80;
  else if ((c & 0xF0) == 0xE0)
    len = 3, cp = c & 0x0Fu, minimum = 0x800;
  else if ((c & 0xF8) == 0xF0)
    len = 4, cp = c & 0x07u, minimum = 0x10000;
  // Needs pos below s.size(), or the subtraction wraps. E2 with only one byte after it needs 3
  // bytes but has 2, so the loop never reads past the end.
  bool ok = len != 0 && len <= s.size() - pos;
  for (size_t k = 1; ok && k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[pos + k]);
    ok = (cc & 0xC0) == 0x80;
    cp = (cp << 6) | (cc & 0x3Fu);
  }
  // C0 80 decodes to 0, below the minimum 0x80, so only C0 is consumed; the next call rejects 80
  // as a lead byte, giving two replacements in all.
  if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacementChar;
  }
  pos += len;
  return cp;
}

size_t Utf8Length(std::string_view s) noexcept {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) (void)DecodeUtf8(s, i);
  return n;
}

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    const char32_t cp = DecodeUtf8(s, i);
    if (cp == kReplacementChar && i == start + 1)  // a U+FFFD in the text itself takes 3 bytes
      AppendUtf8(out, kReplacementChar);
    else
      out.append(s.substr(start, i - start));
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = DecodeUtf8(s, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

size_t Utf8ToUtf16Into(std::string_view s, char16_t* out, size_t capacity) noexcept {
  if (!out || capacity == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    char32_t cp = DecodeUtf8(s, i);
    const size_t units = cp >= 0x10000 ? 2 : 1;
    // The >= keeps room for the zero. With capacity 3 and one unit written, a pair gives 1 + 2 >=
    // 3 and is dropped whole, never split.
    if (n + units >= capacity) break;
    if (units == 2) {
      cp -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(cp);
    }
  }
  out[n] = 0;
  return n;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = kReplacementChar;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace vb
