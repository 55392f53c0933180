/*
 * Checks how a timer-period holder asks the system for a resolution and hands it back. A fake
 * system logs each begin and end, so the tests can compare the exact order of calls: the old
 * period ends before the next begins.
 */
#include "util/TimerPeriod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vb {
namespace {

class TFakePeriods final : public ITimerPeriodSystem {
 public:
  bool hasRange = true, grant = true;
  std::vector<std::string> calls;
  bool Range(uint32_t& lo, uint32_t& hi) override {
    // The limits are filled in even when the result is false, which shows that a caller ignores
    // them then.
    lo = 1, hi = 1000;
    return hasRange;
  }
  bool Begin(uint32_t p) override {
    calls.push_back("begin " + std::to_string(p));
    return grant;
  }
  void End(uint32_t p) override { calls.push_back("end " + std::to_string(p)); }
};

using Calls = std::vector<std::string>;

TEST(TimerPeriod, RequestsClampedPeriodsAndGivesThemBack) {
  TFakePeriods sys;
  {
    TTimerPeriod t(sys);
    t.SetPeriod(0);  // below the minimum of 1
    EXPECT_EQ(t.Requested(), 1);
    t.SetPeriod(0);  // unchanged: nothing
    t.SetPeriod(5000);
    EXPECT_EQ(t.Requested(), 1000);
    // -1 means no request: it ends the current period and begins none.
    t.SetPeriod(-1);
    EXPECT_EQ(t.Requested(), -1);
    t.SetPeriod(4);
  }
  EXPECT_EQ(sys.calls, (Calls{"begin 1", "end 1", "begin 1000", "end 1000", "begin 4", "end 4"}))
      << "the destructor gives the last period back";
}

TEST(TimerPeriod, WithoutARangeOrAGrant) {
  TFakePeriods sys;
  sys.hasRange = false;
  TTimerPeriod t(sys);
  t.SetPeriod(0);
  EXPECT_EQ(t.Requested(), 0) << "unclamped when the system cannot tell its range";
  sys.grant = false;
  t.SetPeriod(7);
  EXPECT_EQ(t.Period(), 7);
  EXPECT_EQ(t.Requested(), -1) << "a refused period is not given back later";
  t.SetPeriod(-1);
  // There is no "end 7", since only a granted period may be ended.
  EXPECT_EQ(sys.calls, (Calls{"begin 0", "end 0", "begin 7"}));
}

TEST(TimerPeriod, ThePlatformsTimer) {
  TTimerPeriod t;
  t.SetPeriod(1);
#ifdef _WIN32
  EXPECT_GE(t.Requested(), 1);
#else
  EXPECT_EQ(t.Requested(), -1);
#endif
  t.SetPeriod(-1);
  EXPECT_EQ(t.Requested(), -1);
}

}  // namespace
}  // namespace vb
