// Debug builds stop at a break of the threading contract: the render call entered twice
// at once, or an editor operation off the user-interface thread. Release builds check
// nothing, so these cases are skipped there.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plugin/PlugEntry.h"
#include "tests/plugin/TestHost.h"
#include "util/ThreadContract.h"

namespace vbtest {
namespace {

#ifdef NDEBUG
#define VB_SKIP_IN_RELEASE() GTEST_SKIP() << "release build: the contract is not checked"
#else
#define VB_SKIP_IN_RELEASE() GTEST_FLAG_SET(death_test_style, "threadsafe")
#endif

TEST(ThreadContract, ASecondEntryStopsTheProgram) {
  VB_SKIP_IN_RELEASE();
  vb::TEntryCheck check;
  { const vb::TSingleEntry one(check, "first"); }
  const vb::TSingleEntry again(check, "after the first left");  // one after the other is fine
  EXPECT_DEATH({ const vb::TSingleEntry nested(check, "nested entry"); },
               "Threading contract broken: nested entry");
}

// Two threads rendering 4096-frame blocks into one instance overlap within the first few
// blocks; the loop only bounds the run should they never do.
void RenderFromTwoThreads() {
  TTestHost host;
  TPlug p(PlugCreateFunction()(&host.View, 5));
  std::atomic<bool> go{false};
  auto render = [&] {
    std::vector<TStereoFrame> in(4096, {0.5f, 0.5f}), out(4096);
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < 200000; ++i) p.Render(in.data(), out.data(), 4096);
  };
  std::thread a(render), b(render);
  go = true;
  a.join();
  b.join();
  p.Destroy();
}

TEST(ThreadContract, RenderingFromTwoThreadsAtOnceStopsTheProgram) {
  VB_SKIP_IN_RELEASE();
  EXPECT_DEATH(RenderFromTwoThreads(), "Threading contract broken: RenderEffect re-entered");
}

TEST(ThreadContract, EditorCommandsBelongToTheUserInterfaceThread) {
  VB_SKIP_IN_RELEASE();
  TTestHost host;
  TPlug p(PlugCreateFunction()(&host.View, 6));
  ASSERT_NE(p.P, nullptr);
  // Commands that do not touch the editor may come from any thread.
  std::thread([&] { EXPECT_EQ(p.Command(hcSampleRate, 0, 48000), 0); }).join();
  EXPECT_DEATH(std::thread([&] { p.Command(hcEditorSize, 0, 0); }).join(),
               "Threading contract broken: editor command off the user-interface thread");
  p.Destroy();
}

}  // namespace
}  // namespace vbtest
