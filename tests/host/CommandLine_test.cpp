/*
 * Checks that ParseArgs sorts arguments into plain words and options by a table of specs, and that
 * bad input ends in EUsageError, either while parsing or when a value is read as an integer.
 */
#include "host/CommandLine.h"

#include <gtest/gtest.h>

namespace vb {
namespace {

// The flags say whether an option takes a value and whether it may be repeated.
const std::vector<TOptionSpec> kSpecs = {
    {"set", true, true}, {"block", true, false}, {"mono-to-stereo", false, false}};

TEST(CommandLine, SeparatesWordsFromOptionsInEitherForm) {
  // Only the first = after the name splits, so --set=1=3 yields 1=3; after a bare --, even
  // --odd.wav is a word.
  const auto a = ParseArgs({"p.dll", "--set", "Balance=-64", "in.wav", "--block=64", "--set=1=3", "out.wav",
                            "--mono-to-stereo", "--", "--odd.wav"},
                           kSpecs);
  EXPECT_EQ(a.Positional, (std::vector<std::string>{"p.dll", "in.wav", "out.wav", "--odd.wav"}));
  EXPECT_EQ(a.Values("set"), (std::vector<std::string>{"Balance=-64", "1=3"}));
  EXPECT_EQ(a.Integer("block", 1, 65536), 64);
  EXPECT_TRUE(a.Has("mono-to-stereo"));
  EXPECT_FALSE(a.Has("json"));
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"}, {"--block"}, {"--block", "1", "--block", "2"}, {"--mono-to-stereo=yes"}, {"-x"}};
  for (const auto& args : bad) EXPECT_THROW((void)ParseArgs(args, kSpecs), EUsageError) << args[0];
  // Parsing accepts 0 and 12abc; Integer() is what refuses them.
  const auto a = ParseArgs({"--block", "0"}, kSpecs);
  EXPECT_THROW((void)a.Integer("block", 1, 65536), EUsageError);
  const auto b = ParseArgs({"--block", "12abc"}, kSpecs);
  EXPECT_THROW((void)b.Integer("block", 1, 65536), EUsageError);
}

}  // namespace
}  // namespace vb
