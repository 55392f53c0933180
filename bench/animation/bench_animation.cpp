// One animation frame with 0, 10 and 1000 registered step routines, each a typical
// smoothing step (a value approaching its target through Decay), beside the same routines
// called straight from an array in the same run: the difference is the clock's own cost.
// timer_running tells whether the clock's frame source runs at all: with nothing
// registered it does not, so an idle clock produces no frames and costs nothing.
//
//   build/native/bench/animation/bench_animation --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "forms/AnimationClock.h"

namespace {

using namespace vb;

// Frames on demand, at 16 ms intervals.
struct TBenchSource : font::TFrameSource {
  double Now = 0;
  bool Running = false;
  double NowMs() override { return Now; }
  void Start(double, void (*)(void*), void*) override { Running = true; }
  void Stop() override { Running = false; }
};

struct TProvider : IAnimTimerProvider {
  font::TAnimTimerObject* Timer = nullptr;
  font::TAnimTimerObject* Acquire(const TAnimCallback&) override { return Timer; }
  void Released() noexcept override {}
};

struct TSmoothed {
  double Value = 0, Target = 1000;
  void Step() { Value = Target + (Value - Target) * Decay(300); }
  [[nodiscard]] TAnimCallback Callback() { return TAnimCallback::Bind<TSmoothed, &TSmoothed::Step>(this); }
};

struct TBench {
  TBenchSource Source;
  font::TAnimClock Clock{&Source};
  font::TAnimTimerOver Timer{Clock};
  TProvider Provider;
  std::vector<TSmoothed> Objects;
  explicit TBench(size_t n) : Objects(n) {
    Provider.Timer = &Timer;
    SetAnimTimerProvider(&Provider);
    for (TSmoothed& o : Objects) StartAnimation(o.Callback(), false);
  }
  ~TBench() {
    ReleaseAnimationClock();
    SetAnimTimerProvider(nullptr);
  }
  TBench(const TBench&) = delete;
  TBench& operator=(const TBench&) = delete;
  void Report(benchmark::State& state) {
    state.counters["timer_running"] = Source.Running ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Objects.size()));
  }
};

void BM_AnimationFrame(benchmark::State& state) {
  TBench b(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    b.Source.Now += 16;
    b.Clock.Tick();  // what the frame source does once per frame
  }
  b.Report(state);
}
BENCHMARK(BM_AnimationFrame)->Arg(0)->Arg(10)->Arg(1000);

// The reference: the same routines called straight, without the clock's table and timing.
void BM_DirectCalls(benchmark::State& state) {
  TBench b(static_cast<size_t>(state.range(0)));
  std::vector<TAnimCallback> calls;
  for (TSmoothed& o : b.Objects) calls.push_back(o.Callback());
  for (auto _ : state) {
    b.Source.Now += 16;
    for (const TAnimCallback& c : calls) c.Code(c.Object);
    benchmark::ClobberMemory();
  }
  b.Report(state);
}
BENCHMARK(BM_DirectCalls)->Arg(0)->Arg(10)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
