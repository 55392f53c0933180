// The gain-matrix kernel's paths and the whole RenderEffect call, each beside a
// memcpy of the same buffer in the same run: in cache (one block used again and
// again) and out of cache (blocks walking through 64 MiB buffers). The fused
// kernel (matrix and peak scan, what the call runs) beside the call shows the
// call's fixed cost.
//
//   taskset -c 9 build/native/bench/audio/bench_audio --benchmark_min_time=0.1
//     --benchmark_repetitions=11 --benchmark_enable_random_interleaving=true
//     --benchmark_report_aggregates_only=true        (one command line)
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "audio/SoundProcs.h"
#include "plugin/PlugEntry.h"
#include "plugin/VP_Def.h"

namespace {

using namespace vb;

constexpr size_t kBigFrames = (64u << 20) / sizeof(TStereoFrame);

// Source and destination in one allocation, the destination 2 KiB past a 4 KiB
// boundary relative to the source: buffers whose distance is a multiple of 4 KiB
// (or just above one) make the processor's store forwarding guess wrong, which
// slows memcpy and the kernels alike and would measure the layout, not the code.
struct TBuffers {
  std::vector<TStereoFrame> Storage;
  TStereoFrame* Src;
  TStereoFrame* Dst;
  explicit TBuffers(size_t frames) : Storage(2 * frames + 1024, {0.25f, -0.5f}) {
    Src = Storage.data();
    const size_t gap = (frames + 511) / 512 * 512 + 256;  // frames: 4 KiB = 512 frames
    Dst = Storage.data() + gap;
  }
};

TBuffers& Big() {
  static TBuffers b(kBigFrames);
  return b;
}

// Walks block positions: the same block in cache, successive blocks out of cache.
struct TWalk {
  TWalk(benchmark::State& state, TBuffers& small)
      : Frames(static_cast<size_t>(state.range(0))),
        OutOfCache(state.range(1) != 0),
        B(OutOfCache ? Big() : small) {}
  size_t Next() {
    if (!OutOfCache) return 0;
    const size_t at = Pos;
    Pos += Frames;
    if (Pos + Frames > kBigFrames) Pos = 0;
    return at;
  }
  size_t Frames;
  bool OutOfCache;
  TBuffers& B;
  size_t Pos = 0;
};

void Finish(benchmark::State& state, size_t frames) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * sizeof(TStereoFrame)));
  state.SetLabel(state.range(1) ? "out of cache" : "in cache");
}

void BM_Memcpy(benchmark::State& state) {
  TBuffers small(static_cast<size_t>(state.range(0)));
  TWalk w(state, small);
  for (auto _ : state) {
    const size_t at = w.Next();
    std::memcpy(w.B.Dst + at, w.B.Src + at, w.Frames * sizeof(TStereoFrame));
    benchmark::ClobberMemory();
  }
  Finish(state, w.Frames);
}

// Paths: 0 every gain ramps, 1 constant with cross-feed, 2 plain (constant, no
// cross-feed), 3 unity in place, 4 ramp without cross-feed (a volume change at
// the centre). kPeak: the fused matrix and peak scan that RenderEffect runs.
template <int kPath, bool kPeak>
void BM_Kernel(benchmark::State& state) {
  TBuffers small(static_cast<size_t>(state.range(0)));
  TWalk w(state, small);
  float ramp[8] = {0.8f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  if (kPath == 0) ramp[3] = 0.1f, ramp[4] = 1e-5f, ramp[5] = -1e-5f, ramp[6] = 2e-6f, ramp[7] = -2e-6f;
  if (kPath == 1) ramp[2] = 0.3f;            // constant with cross-feed
  if (kPath == 2) ramp[0] = ramp[1] = 1.0f;  // what the call runs at rest at the defaults
  if (kPath == 3) ramp[0] = ramp[1] = 1.0f;  // unity in place
  if (kPath == 4) ramp[4] = 1e-5f, ramp[5] = 1e-5f;
  const TSoundRoutines& routines = SoundRoutines();
  float left = 0.0f, right = 0.0f;
  for (auto _ : state) {
    const size_t at = w.Next();
    TStereoFrame* dst = w.B.Dst + at;
    const TStereoFrame* src = kPath == 3 ? dst : w.B.Src + at;
    const auto n = static_cast<uint32_t>(w.Frames);
    if constexpr (kPeak)
      benchmark::DoNotOptimize(routines.GainMatrixPeak(src, dst, n, ramp, &left, &right));
    else
      benchmark::DoNotOptimize(routines.GainMatrix(src, dst, n, ramp));
    benchmark::ClobberMemory();
  }
  Finish(state, w.Frames);
}

intptr_t BenchRequest(THostObjectView*, intptr_t, int32_t, intptr_t, intptr_t) { return 0; }
const THostOperations kOps{BenchRequest, nullptr, nullptr};
THostObjectView GHost{&kOps, 0, 0};

// One instance as a host drives it. kMode 0: gains at rest (the defaults after
// hcReset). At a sample rate of 2^30 Hz the gains move at most 4e-7 per frame,
// so a parameter swing every 256 blocks (which keeps the parameter computation
// out of the figures) ramps in every block: kMode 1 swings the volume between 0
// and 320 at the centre (two gains ramp, the cross-feed stays zero), kMode 2 the
// balance between full left and full right (all four gains ramp, the worst case).
struct TInstance {
  explicit TInstance(int kMode) : P(CreatePlugInstance(&GHost, 1)), Mode(kMode) {
    P->Operations->HostCommand(P, hcReset, 0, 0);
    if (Mode == 2) P->Operations->ParamAccess(P, 0, -128, paSet);
    if (Mode != 0) P->Operations->HostCommand(P, hcSampleRate, 0, 1 << 30);
  }
  ~TInstance() { P->Operations->DestroyInstance(P); }
  TInstance(const TInstance&) = delete;
  TInstance& operator=(const TInstance&) = delete;
  void Render(const TStereoFrame* src, TStereoFrame* dst, size_t frames) {
    if (Mode != 0 && (Blocks++ & 255) == 0) {
      Swing = !Swing;
      if (Mode == 1) P->Operations->ParamAccess(P, 1, Swing ? 320 : 0, paSet);
      if (Mode == 2) P->Operations->ParamAccess(P, 0, Swing ? 128 : -128, paSet);
    }
    P->Operations->RenderEffect(P, src, dst, static_cast<int32_t>(frames));
  }
  TPlugObjectView* P;
  int Mode;
  uint32_t Blocks = 0;
  bool Swing = false;
};

template <int kMode>
void BM_RenderEffect(benchmark::State& state) {
  TBuffers small(static_cast<size_t>(state.range(0)));
  TWalk w(state, small);
  TInstance plug(kMode);
  for (auto _ : state) {
    const size_t at = w.Next();
    plug.Render(w.B.Src + at, w.B.Dst + at, w.Frames);
    benchmark::ClobberMemory();
  }
  Finish(state, w.Frames);
}

// The realistic block: a parameter change 100 frames into a block of n. The
// smoothing spreads a change over the whole call it arrives in, so a ramp that
// ends after 100 frames is a host splitting its block at the change: a call of
// 100 frames that ramps (on an instance that ramps in every call) and a call of
// n - 100 frames at rest (on a second instance).
void BM_RenderEffectRampThenRest(benchmark::State& state) {
  TBuffers small(static_cast<size_t>(state.range(0)));
  TWalk w(state, small);
  TInstance ramping(1), resting(0);
  constexpr size_t kRampFrames = 100;
  for (auto _ : state) {
    const size_t at = w.Next();
    ramping.Render(w.B.Src + at, w.B.Dst + at, kRampFrames);
    resting.Render(w.B.Src + at + kRampFrames, w.B.Dst + at + kRampFrames, w.Frames - kRampFrames);
    benchmark::ClobberMemory();
  }
  Finish(state, w.Frames);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t out : {0, 1})
    for (int64_t n : {64, 512, 4096}) b->Args({n, out});
}

void Sizes512(benchmark::internal::Benchmark* b) {
  for (int64_t out : {0, 1}) b->Args({512, out});
}

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_Kernel<0, false>)->Name("BM_KernelRamp")->Apply(Sizes);
BENCHMARK(BM_Kernel<4, false>)->Name("BM_KernelRampDirect")->Apply(Sizes);
BENCHMARK(BM_Kernel<1, false>)->Name("BM_KernelCross")->Apply(Sizes);
BENCHMARK(BM_Kernel<2, false>)->Name("BM_KernelPlain")->Apply(Sizes);
BENCHMARK(BM_Kernel<3, false>)->Name("BM_KernelUnityInPlace")->Apply(Sizes);
BENCHMARK(BM_Kernel<2, true>)->Name("BM_KernelPeakPlain")->Apply(Sizes);
BENCHMARK(BM_Kernel<4, true>)->Name("BM_KernelPeakRampDirect")->Apply(Sizes);
BENCHMARK(BM_Kernel<0, true>)->Name("BM_KernelPeakRamp")->Apply(Sizes);
BENCHMARK(BM_RenderEffect<0>)->Name("BM_RenderEffectSteady")->Apply(Sizes);
BENCHMARK(BM_RenderEffect<1>)->Name("BM_RenderEffectVolumeRamp")->Apply(Sizes);
BENCHMARK(BM_RenderEffect<2>)->Name("BM_RenderEffectWorstRamp")->Apply(Sizes);
BENCHMARK(BM_RenderEffectRampThenRest)->Apply(Sizes512);

}  // namespace

int main(int argc, char** argv) {
  PlugLibraryStartUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
