/*
 * Checks that a throw records its call stack in LastCapture, and that FormatStack turns a record
 * into one line per frame, each ended by a carriage return, also for unknown addresses and empty
 * records.
 */
#include "plugin/Diagnostics.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vb {
namespace {

// Kept out of line so that the throw has its own frame, with an address comparable to &Raise.
__attribute__((noinline)) void Raise() { throw std::runtime_error("raised here"); }

TEST(Diagnostics, EveryThrowCapturesItsStack) {
  LastCapture().Count = 0;
  try {
    Raise();
  } catch (const std::exception&) {
  }
  const TStackCapture& c = LastCapture();
  ASSERT_GT(c.Count, 2);
  // The first kept frame is inside Raise, the throw site.
  const auto first = reinterpret_cast<uintptr_t>(c.Frames[0]);
  const auto raise = reinterpret_cast<uintptr_t>(&Raise);
  EXPECT_GE(first, raise);
  EXPECT_LT(first, raise + 256);
  const std::string text = FormatStack(c);
  EXPECT_EQ(FormatStack(c), text);  // formatting twice gives the same text
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), c.Count);
  // Sixteen digits, a colon at 16, sixteen digits and the separator at 33 put the module name at
  // 35.
  EXPECT_EQ(text.substr(16, 1), ":");
  EXPECT_EQ(text.substr(33, 2), ": ");
  EXPECT_EQ(text.substr(35, text.find('\r') - 35), "plugin_tests");
}

TEST(Diagnostics, AddressesOutsideAnyModuleAndEmptyCaptures) {
  TStackCapture c{};
  c.Frames[0] = reinterpret_cast<void*>(uintptr_t{0x10});
  c.Count = 1;
  EXPECT_EQ(FormatStack(c), "0000000000000000:0000000000000010: \r");
  c.Count = 0;
  EXPECT_EQ(FormatStack(c), "");
  c.Count = -4;
  EXPECT_EQ(FormatStack(c), "");
}

}  // namespace
}  // namespace vb
