/*
 * Feeds tables of strings to Printable and ExpandMessageInserts and compares the whole results.
 */
#include "host/MessageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vb {
namespace {

TEST(MessageText, PrintableEscapesControlsAndBrokenUtf8AndKeepsTheRest) {
  struct Case {
    std::string In, Out;
  };
  // Some literals are split because a hex escape takes every hex digit that follows: \x9f and the
  // letter e would be read as one number. The case with a zero byte gives its length, since the
  // string would otherwise end there.
  const Case cases[] = {
      {"plain C:\\dir\\in.wav", "plain C:\\dir\\in.wav"},  // backslashes are text, not escapes
      {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},                // clear the screen, cursor home
      {std::string("a\0b", 3), "a\\x00b"},
      {"line\nbreak\r\ttab\x7f", "line\\x0abreak\\x0d\\x09tab\\x7f"},
      {"Gr\xc3\xb6\xc3\x9f"
       "e \xe2\x82\xac \xf0\x9f\x8e\xb5",
       "Gr\xc3\xb6\xc3\x9f"
       "e \xe2\x82\xac \xf0\x9f\x8e\xb5"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b"
       "31m"},                                       // C1 control (CSI) in UTF-8
      {"\xff\xfe", "\\xff\\xfe"},                    // not UTF-8 at all
      {"\xc3", "\\xc3"},                             // cut off
      {"\xc0\xaf", "\\xc0\\xaf"},                    // overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xe2\x82", "\\xe2\\x82"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Out);
    EXPECT_EQ(Printable(c.In), c.Out);
    // Escaping twice changes nothing, because the backslashes of the first pass are left as they
    // are.
    EXPECT_EQ(Printable(Printable(c.In)), c.Out);
  }
}

TEST(MessageText, SystemMessageInsertsAreFilledAndNeverLeftBehind) {
  const std::vector<std::string> one = {"Z:\\x.wav"};
  struct Case {
    const char* In;
    std::vector<std::string> Args;
    const char* Out;
  };
  // An insert without an argument becomes "?", and %12 is number twelve, not %1 and a 2. A format
  // between exclamation marks is dropped, up to the end of the text when it isn't closed. %0 ends
  // the message; %n, %r and %t become spaces.
  const Case cases[] = {
      {"Bad EXE format for %1.", one, "Bad EXE format for Z:\\x.wav."},
      {"%1 is not a valid Win32 application.", one, "Z:\\x.wav is not a valid Win32 application."},
      {"Bad EXE format for %1.", {}, "Bad EXE format for ?."},
      {"%1!s! needs %2!d! bytes", {"a", "8"}, "a needs 8 bytes"},
      {"100%% done%0 and this is cut", {}, "100% done"},
      {"one%ntwo%rthree%tfour%.%!% end", {}, "one two three four.! end"},
      {"%12 and %3", {"a", "b"}, "? and ?"},
      {"ends in %", {}, "ends in "},
      {"%1!unterminated", one, "Z:\\x.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    const std::string out = ExpandMessageInserts(c.In, c.Args);
    EXPECT_EQ(out, c.Out);
  }
}

}  // namespace
}  // namespace vb
