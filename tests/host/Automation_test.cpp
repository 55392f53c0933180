/*
 * Checks that automation text becomes events ordered by frame, and that parameter references
 * resolve to indexes. Events keep the parameter as written; FindParam turns such a name or number
 * into an index.
 */
#include "host/Automation.h"

#include <gtest/gtest.h>

#include "host/ParamNames.h"

namespace vb {
namespace {

TEST(Automation, ReadsTimesInEveryUnitAndSortsStably) {
  const auto ev = ParseAutomation(
      "# ramp down\n"
      "1.5  Balance -64\n"
      "\n"
      "250ms volume 300 edit   # a user edit\n"
      "100f 1 10 auto\n"
      "0.25s 0 7\n",
      48000);
  // Six lines give four events, since blank and comment-only lines yield none.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].Frame, 100u);
  // 250 ms and 0.25 s both land on 0.25 × 48000 = 12000.
  EXPECT_EQ(ev[1].Frame, 12000u);
  EXPECT_EQ(ev[1].Param, "volume");
  EXPECT_EQ(ev[1].Mode, TAutomationMode::UserEdit);
  EXPECT_EQ(ev[2].Frame, 12000u);  // same time: file order kept
  EXPECT_EQ(ev[2].Value, 7);
  // A time without a unit is in seconds: 1.5 × 48000 = 72000.
  EXPECT_EQ(ev[3].Frame, 72000u);
  EXPECT_EQ(ev[3].Value, -64);
  EXPECT_EQ(ev[3].Mode, TAutomationMode::Automation);
  EXPECT_EQ(ev[3].Line, 2);
}

TEST(Automation, ErrorsNameTheLine) {
  // Among these are a missing value, a negative time, a fractional value, an unknown mode, numbers
  // too large for their type and an unknown unit.
  const char* bad[] = {"0 balance",         "x balance 1",           "-1 balance 1",    "0 balance 1.5",
                       "0 balance 1 maybe", "0 balance 99999999999", "1e400 balance 1", "5xf balance 1"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    try {
      (void)ParseAutomation(std::string("# header\n") + line + "\n", 44100);
      ADD_FAILURE() << "accepted";
    } catch (const EAutomationError& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

TEST(ParamNames, MatchesBareNamesWithoutCaseAndIndexes) {
  EXPECT_EQ(StripFormatting("^b^aBalance"), "Balance");
  EXPECT_EQ(StripFormatting("a^"), "a");
  const std::vector<std::string> names = {"Balance", "Volume"};
  EXPECT_EQ(FindParam(names, "balance"), 0);
  EXPECT_EQ(FindParam(names, "VOLUME"), 1);
  EXPECT_EQ(FindParam(names, "1"), 1);
  EXPECT_EQ(FindParam(names, "2"), std::nullopt);
  EXPECT_EQ(FindParam(names, "-1"), std::nullopt);
  EXPECT_EQ(FindParam(names, "bal"), std::nullopt);
  const auto s = ParseParamSetting("Balance=-64");
  EXPECT_EQ(s.Ref, "Balance");
  EXPECT_EQ(s.Value, -64);
  EXPECT_THROW((void)ParseParamSetting("Balance"), std::invalid_argument);
  EXPECT_THROW((void)ParseParamSetting("=3"), std::invalid_argument);
  EXPECT_THROW((void)ParseParamSetting("Balance=high"), std::invalid_argument);
  // This is 2^32: cut to 32 bits it would pass as 0, so it must be rejected.
  EXPECT_THROW((void)ParseParamSetting("Balance=4294967296"), std::invalid_argument);
}

}  // namespace
}  // namespace vb
