// The gain-matrix kernel's four paths and the whole RenderEffect, each beside a
// memcpy of the same buffer in the same run: in cache (one block used again and
// again) and out of cache (blocks walking through 64 MiB buffers).
//
//   build/native/bench/audio/bench_audio --benchmark_min_time=0.2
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

template <int kPath>
void BM_Kernel(benchmark::State& state) {
  TBuffers small(static_cast<size_t>(state.range(0)));
  TWalk w(state, small);
  float ramp[8] = {0.8f, 0.9f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  if (kPath == 0) ramp[4] = 1e-5f, ramp[5] = -1e-5f, ramp[6] = 2e-6f;  // ramping
  if (kPath == 1) ramp[2] = 0.3f;                                      // constant with cross-feed
  if (kPath == 3) ramp[0] = ramp[1] = 1.0f;                            // unity in place
  const TGainMatrixProc kernel = SoundRoutines().GainMatrix;
  for (auto _ : state) {
    const size_t at = w.Next();
    TStereoFrame* dst = w.B.Dst + at;
    const TStereoFrame* src = kPath == 3 ? dst : w.B.Src + at;
    benchmark::DoNotOptimize(kernel(src, dst, static_cast<uint32_t>(w.Frames), ramp));
    benchmark::ClobberMemory();
  }
  Finish(state, w.Frames);
}

intptr_t BenchRequest(THostObjectView*, intptr_t, int32_t, intptr_t, intptr_t) { return 0; }
const THostOperations kOps{BenchRequest, nullptr, nullptr};
THostObjectView GHost{&kOps, 0, 0};

// kRamp: a sample rate of 2^30 Hz limits the gains to 4e-7 per frame, so a
// swing of the volume between 0 and 320 (every 256 blocks, which keeps the
// parameter computation out of the figures) ramps in every block.
template <bool kRamp>
void BM_RenderEffect(benchmark::State& state) {
  TBuffers small(static_cast<size_t>(state.range(0)));
  TWalk w(state, small);
  TPlugObjectView* p = CreatePlugInstance(&GHost, 1);
  p->Operations->HostCommand(p, hcReset, 0, 0);
  if (kRamp) p->Operations->HostCommand(p, hcSampleRate, 0, 1 << 30);
  int32_t volume = 0, blocks = 0;
  for (auto _ : state) {
    if (kRamp && (blocks++ & 255) == 0) {
      volume = volume == 0 ? 320 : 0;
      p->Operations->ParamAccess(p, 1, volume, paSet);
    }
    const size_t at = w.Next();
    p->Operations->RenderEffect(p, w.B.Src + at, w.B.Dst + at, static_cast<int32_t>(w.Frames));
    benchmark::ClobberMemory();
  }
  p->Operations->DestroyInstance(p);
  Finish(state, w.Frames);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t out : {0, 1})
    for (int64_t n : {64, 512, 4096}) b->Args({n, out});
}

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_Kernel<0>)->Name("BM_KernelRamp")->Apply(Sizes);
BENCHMARK(BM_Kernel<1>)->Name("BM_KernelCross")->Apply(Sizes);
BENCHMARK(BM_Kernel<2>)->Name("BM_KernelPlain")->Apply(Sizes);
BENCHMARK(BM_Kernel<3>)->Name("BM_KernelUnityInPlace")->Apply(Sizes);
BENCHMARK(BM_RenderEffect<false>)->Name("BM_RenderEffectSteady")->Apply(Sizes);
BENCHMARK(BM_RenderEffect<true>)->Name("BM_RenderEffectRamp")->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  PlugLibraryStartUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
