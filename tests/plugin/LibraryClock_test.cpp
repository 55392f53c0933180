// The library's start-up sets the animation clock's frame period from the display, and
// the end of the last instance releases the clock with every routine still on it.
#include <gtest/gtest.h>

#include "forms/AnimationClock.h"
#include "plugin/PlugEntry.h"
#include "tests/plugin/TestHost.h"

namespace vb {
namespace {

struct Stepper {
  int calls = 0;
  void Step() { ++calls; }
};

TEST(PlugLibrary, StartUpSetsTheFramePeriodAndTheLastInstanceReleasesTheClock) {
  PlugLibraryShutDown();
  ASSERT_TRUE(SetFramePeriod(40));
  vbtest::TTestHost host;
  vbtest::TPlug plug(CreatePlugInstance(&host.View, 1));
  ASSERT_NE(plug.P, nullptr);
  EXPECT_EQ(FramePeriod(), 16);  // natively no display answers: the rule's default
  Stepper left;                  // a routine nobody stopped
  ASSERT_TRUE(StartAnimation(TAnimCallback::Bind<Stepper, &Stepper::Step>(&left), false));
  AnimationVisible();
  EXPECT_EQ(left.calls, 1);
  plug.Destroy();
  EXPECT_FALSE(PlugLibraryStarted());
  EXPECT_FALSE(AnimationClockAcquired());
  AnimationVisible();
  EXPECT_EQ(left.calls, 1);
  EXPECT_TRUE(host.ExceptionMessages.empty());
}

}  // namespace
}  // namespace vb
