// The per-tick cost of a coalescing timer on the headless tick source, beside
// the cost of one bare posted message (a locked queue, a push, a pop and an
// indirect call) in the same run: a tick is meant to cost one posted message.
//
//   build/native/bench/forms/bench_forms --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "forms/HeadlessTimers.h"
#include "forms/QuickTimers.h"

namespace {

using namespace vb;

struct TCounter : TObject {
  int64_t Calls = 0;
  void Tick(TObject*) { ++Calls; }
  TNotifyEvent Event() { return TNotifyEvent::Bind<TCounter, &TCounter::Tick>(this); }
};

// A timer on its own headless system, started, with followers when asked.
struct TBench {
  THeadlessTimerSystem Sys;
  TCounter Counter;
  std::unique_ptr<TQuickTimer> Timer;
  std::vector<std::unique_ptr<TQuickTimer>> Followers;
  explicit TBench(int followers) {
    SetTimerSystem(&Sys);
    Timer = std::make_unique<TQuickTimer>(nullptr);
    Timer->SetInterval(1);
    Timer->SetNoOverflow(true);
    Timer->SetOnTimer(Counter.Event());
    for (int i = 0; i < followers; ++i) {
      Followers.push_back(std::make_unique<TQuickTimer>(nullptr));
      Followers.back()->SetOnTimer(Counter.Event());
      Timer->AddFollower(Followers.back().get());
    }
    Timer->SetEnabled(true);
  }
  ~TBench() {
    Followers.clear();
    Timer.reset();
    SetTimerSystem(nullptr);
  }
};

// One whole tick: the timer thread's routine posts it, the window procedure
// delivers it to OnTimer and clears the pending flag.
void BM_CoalescingTick(benchmark::State& state) {
  TBench b(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    b.Timer->SystemTick();
    b.Sys.Deliver();
  }
  benchmark::DoNotOptimize(b.Counter.Calls);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoalescingTick)->Arg(0)->Arg(10);

// An expiry while the previous tick is still pending: only counted.
void BM_CoalescedExpiry(benchmark::State& state) {
  TBench b(static_cast<int>(state.range(0)));
  b.Timer->SystemTick();  // pending from here on
  for (auto _ : state) b.Timer->SystemTick();
  benchmark::DoNotOptimize(b.Timer->MissedTicks());
  b.Sys.Deliver();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoalescedExpiry)->Arg(0)->Arg(10);

// The reference peer: one message posted to a locked queue and dispatched.
struct TMessage {
  void (*Handler)(void*, intptr_t);
  void* Target;
  intptr_t Value;
};
void Count(void* target, intptr_t) { ++*static_cast<int64_t*>(target); }

void BM_PostedMessage(benchmark::State& state) {
  std::mutex lock;
  std::deque<TMessage> queue;
  int64_t calls = 0;
  for (auto _ : state) {
    {
      const std::lock_guard g(lock);
      queue.push_back(TMessage{&Count, &calls, 0});
    }
    TMessage m;
    {
      const std::lock_guard g(lock);
      m = queue.front();
      queue.pop_front();
    }
    m.Handler(m.Target, m.Value);
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedMessage);

}  // namespace

BENCHMARK_MAIN();
