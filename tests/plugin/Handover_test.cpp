// The audio/user-interface hand-over of the portable effect core. Meant for the
// native-tsan preset (ThreadSanitizer reports any unsynchronised access as a
// failure); in the other builds it checks that the output stays sane.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "plugin/PlugEntry.h"
#include "plugin/TestPlug.h"
#include "tests/plugin/TestHost.h"

namespace vb {
namespace {

TEST(Handover, RenderAgainstParamAccessPeaksResetAndRate) {
  PlugLibraryStartUp();
  vbtest::TTestHost host;
  auto* p = new TTestPlug(3, &host.View);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::atomic<bool> bad{false};
  std::thread audio([&] {
    std::vector<TStereoFrame> in(128, {0.5f, -0.5f}), out(128);
    while (!stop.load(std::memory_order_relaxed) || blocks.load() < 50) {
      p->RenderEffect(in.data(), out.data(), 128);
      for (const TStereoFrame& f : out)
        if (!(std::fabs(f.L) < 1.7f && std::fabs(f.R) < 1.7f)) bad = true;
      ++blocks;
    }
  });
  float l, r;
  int taken = 0;
  for (int i = 0; i < 20000; ++i) {
    p->ParamAccess(i & 1, (i * 7919) % 400 - 100, paSet);
    if (p->TakePeaks(l, r)) {
      ++taken;
      if (!(l >= 0.0f && l < 1.7f && r >= 0.0f && r < 1.7f)) bad = true;
    }
    if (i % 100 == 0) p->HostCommand(hcReset, 0, 0);
    if (i % 1000 == 0) p->HostCommand(hcSampleRate, 0, i % 2000 ? 48000 : 96000);
    if (i % 500 == 0) p->EditorTick();
  }
  stop = true;
  audio.join();
  EXPECT_FALSE(bad.load());
  EXPECT_GT(taken, 0);
  p->DestroyInstance();
}

}  // namespace
}  // namespace vb
