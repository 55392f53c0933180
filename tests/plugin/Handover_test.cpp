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

// Resets racing with blocks: a block takes the levels of one whole reset or keeps
// its own, never a mixture of two. At balance 0 every reset's levels have equal
// left and right gains. At 2^30 Hz the gains move only 4e-7 per frame, so a block
// that starts far from where the previous one ended has taken a reset, and its
// first frame shows the reset's levels. (Between resets the two levels may drift
// apart: a block that falls between the target writes of one ParamAccess sees a
// mixture of targets, for as long as the writing thread is held up.)
TEST(Handover, ResetLevelsCrossWhole) {
  PlugLibraryStartUp();
  vbtest::TTestHost host;
  auto* p = new TTestPlug(4, &host.View);
  p->HostCommand(hcSampleRate, 0, 1 << 30);
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0}, jumps{0};
  std::atomic<float> tornLeft{0.0f}, tornRight{0.0f};
  std::atomic<bool> torn{false};
  std::thread audio([&] {
    std::vector<TStereoFrame> in(32, {1.0f, 1.0f}), out(32);
    TStereoFrame last{0.0f, 0.0f};
    while (!stop.load()) {
      p->RenderEffect(in.data(), out.data(), 32);
      const TStereoFrame first = out[0];
      if (std::fabs(first.L - last.L) > 0.1f || std::fabs(first.R - last.R) > 0.1f) {
        ++jumps;
        if (std::fabs(first.L - first.R) > 1e-6f && !torn.exchange(true))
          tornLeft = first.L, tornRight = first.R;
      }
      last = out[31];
      ++blocks;
    }
  });
  // Now and then the resets wait for a block, so that blocks meet them even when
  // both threads share one processor.
  const auto awaitBlock = [&] {
    for (const int seen = blocks.load(); blocks.load() == seen;) std::this_thread::yield();
  };
  for (int i = 0; i < 20000; ++i) {
    p->ParamAccess(1, i & 1 ? 320 : 0, paSet);
    p->HostCommand(hcReset, 0, 0);
    if (i % 256 == 0) awaitBlock();
  }
  awaitBlock();
  stop = true;
  audio.join();
  EXPECT_FALSE(torn.load()) << "a block started at " << tornLeft.load() << " and " << tornRight.load();
  EXPECT_GT(jumps.load(), 0);  // resets did reach blocks
  p->DestroyInstance();
}

}  // namespace
}  // namespace vb
