#include "host/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vb {
namespace {

using namespace std::chrono_literals;

// What the watchdog reported; the action returns instead of ending the process.
struct TReports {
  std::mutex M;
  std::vector<std::string> Calls;
  TWatchdog::TExpired Action() {
    return [this](const char* what, double) {
      std::lock_guard lock(M);
      Calls.push_back(what);
    };
  }
  std::vector<std::string> Get() {
    std::lock_guard lock(M);
    return Calls;
  }
  // A call stuck until the watchdog has spoken (or 10 s, a failure): the seconds it was stuck.
  double StuckIn(TWatchdog& w, const char* what) {
    const size_t before = Get().size();
    const auto t0 = std::chrono::steady_clock::now();
    TWatchdog::TScope call(&w, what);
    while (Get().size() == before && std::chrono::steady_clock::now() - t0 < 10s)
      std::this_thread::sleep_for(1ms);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
};

TEST(Watchdog, ReportsACallThatOverrunsOnceNamedAndNotBefore) {
  TReports reports;
  TWatchdog w(0.2, reports.Action());
  for (int i = 0; i < 50; ++i) {  // quick calls add up to more than the limit: none is a hang
    TWatchdog::TScope call(&w, "HostCommand");
    std::this_thread::sleep_for(1ms);
  }
  std::this_thread::sleep_for(300ms);  // the time between calls is nobody's
  EXPECT_TRUE(reports.Get().empty());
  EXPECT_GE(reports.StuckIn(w, "RenderEffect"), 0.2);
  EXPECT_EQ(reports.Get(), std::vector<std::string>{"RenderEffect"});
  {
    // Still stuck after the report: it is not reported again.
    TWatchdog::TScope call(&w, "TransferState");
    const auto t0 = std::chrono::steady_clock::now();
    while (reports.Get().size() < 2 && std::chrono::steady_clock::now() - t0 < 10s)
      std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_EQ(reports.Get(), (std::vector<std::string>{"RenderEffect", "TransferState"}));
}

TEST(Watchdog, ZeroSecondsOrNoWatchdogWatchesNothing) {
  TReports reports;
  for (double off : {0.0, -1.0}) {
    TWatchdog w(off, reports.Action());
    EXPECT_FALSE(w.Enabled());
    TWatchdog::TScope call(&w, "RenderEffect");
    std::this_thread::sleep_for(100ms);
  }
  { TWatchdog::TScope call(nullptr, "RenderEffect"); }
  EXPECT_TRUE(reports.Get().empty());
}

}  // namespace
}  // namespace vb
