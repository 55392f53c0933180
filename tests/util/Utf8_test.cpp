// The shared UTF-8 decoder: what it accepts, what becomes U+FFFD, and that it always
// advances by whole sequences or by one byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/Utf8.h"

namespace vb {
namespace {

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const size_t before = i;
    out.push_back(DecodeUtf8(s, i));
    EXPECT_GT(i, before);
    EXPECT_LE(i, s.size());
  }
  return out;
}

TEST(Utf8, DecodesValidAndReplacesInvalidSequences) {
  constexpr char32_t R = kReplacementChar;
  const struct {
    const char* name;
    std::string text;
    std::vector<char32_t> expected;
  } cases[] = {
      {"ascii", "Ab", {'A', 'b'}},
      {"two bytes", "\xC3\xA4", {0xE4}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"four bytes", "\xF0\x9F\x8E\xB5", {0x1F3B5}},
      {"U+FFFD itself", "\xEF\xBF\xBD", {0xFFFD}},
      // A lead byte whose follower is no continuation byte: the follower stays itself.
      {"bad continuation", "\xC3(", {R, '('}},
      {"bad second continuation", "\xE2\x28\xA1", {R, '(', R}},
      {"bad third continuation", "\xF0\x9F\x8E" "A", {R, R, R, 'A'}},
      {"cut at the end", "a\xE2\x82", {'a', R, R}},
      {"lone continuation", "\x80", {R}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
      {"largest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.text), c.expected) << c.name;
    EXPECT_EQ(Utf8Length(c.text), c.expected.size()) << c.name;
  }
}

TEST(Utf8, RepairsWidensAndNarrows) {
  EXPECT_EQ(SanitizeUtf8("Lautst\xC3\xA4rke"), "Lautst\xC3\xA4rke");
  EXPECT_EQ(SanitizeUtf8("\xC3("), "\xEF\xBF\xBD(");
  EXPECT_EQ(SanitizeUtf8("\xEF\xBF\xBD"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA4\xF0\x9F\x8E\xB5\xE2\x28"), std::u16string(u"a\u00E4\U0001F3B5\uFFFD("));
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E4\u20AC\U0001F3B5"), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5");
  // A surrogate without its partner is no character.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
  EXPECT_EQ(Utf16ToUtf8(lone), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  const std::string all = "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(all)), all);
  EXPECT_EQ(Utf8Length(""), 0u);
}

}  // namespace
}  // namespace vb
