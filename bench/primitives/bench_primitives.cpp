// The vector primitive sets against the scalar reference (and memcpy for the
// copies), in one run: bench_primitives --benchmark_filter=...

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/Primitives.h"
#include "audio/PrimitivesImpl.h"
#include "util/CpuCaps.h"

namespace vb {
namespace {

constexpr int kW = 512, kH = 512, kStep = kW * 4 + 64;

const TPrimitiveTable* Set(int i) {
  switch (i) {
    case 0:
      return &ReferencePrimitives();
    case 1:
      return (CpuInfo().Flags & cfSSE2) ? prim::Sse2Primitives() : nullptr;
    default:
      return CpuInfo().Avx2 ? prim::Avx2Primitives() : nullptr;
  }
}
const char* kSetNames[] = {"reference", "sse2", "avx2"};

// The source and destination images, placed the same way in every benchmark
// and every run: both in one block aligned to 4 KiB, the destination 2 KiB
// past a multiple of 4 KiB from the source (and no row of one at the same
// offset within a page as the other's, since both advance by the same
// stride). Separate allocations land wherever the heap's history puts them
// (the first large ones are fresh pages at the same offset, later ones
// reuse freed memory), and source and destination at the same page offset
// make copies stall on false dependencies between their loads and stores, so
// a comparison would measure placement rather than code. Every page is
// written once before the timing.
struct TImages {
  struct TImage {
    uint8_t* p;
    uint8_t* data() const { return p; }
  };
  static constexpr size_t kBytes = size_t(kStep) * kH + 64;
  static constexpr size_t kSlot = (kBytes + 4095) / 4096 * 4096 + 4096;
  struct TFree {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], TFree> block{static_cast<uint8_t*>(std::aligned_alloc(4096, 2 * kSlot))};
  TImage a{block.get()}, b{block.get() + kSlot + 2048};
  TImages() {
    uint32_t s = 1;
    for (uint8_t* v : {a.p, b.p})
      for (size_t i = 0; i < kBytes; ++i) v[i] = uint8_t((s = s * 1103515245u + 12345) >> 16);
  }
};

template <class F>
void Run(benchmark::State& st, F body, double bytesPerIter) {
  const TPrimitiveTable* t = Set(int(st.range(0)));
  if (!t) {
    st.SkipWithError("not supported on this processor");
    return;
  }
  st.SetLabel(kSetNames[st.range(0)]);
  TImages img;
  for (auto _ : st) {
    body(*t, img);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(double(st.iterations()) * bytesPerIter));
}

const IppiSize kRoi{kW, kH};
const double kPixels = double(kW) * kH * 4;

// Every benchmark warms up before it is timed (MinWarmUpTime): the first one
// in a run otherwise starts on an idle core and pays the climb of its clock.

// The C library's memcpy per row, as the reference set's copy calls it. Through
// a pointer the compiler cannot see through: with the row length known, it
// would otherwise expand the call inline (here into rep movsq, slower on this
// processor than the library's vector copy).
void* (*volatile gMemcpy)(void*, const void*, size_t) = std::memcpy;

void BM_Memcpy(benchmark::State& st) {
  TImages img;
  st.SetLabel("memcpy");
  auto* const copy = gMemcpy;
  for (auto _ : st) {
    for (int y = 0; y < kH; ++y) copy(img.b.data() + y * kStep, img.a.data() + y * kStep, kW * 4);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(double(st.iterations()) * kPixels));
}
BENCHMARK(BM_Memcpy)->MinWarmUpTime(0.05);

void BM_Copy_8u_C4R(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippiCopy_8u_C4R(m.a.data(), kStep, m.b.data(), kStep, kRoi);
      },
      kPixels);
}
BENCHMARK(BM_Copy_8u_C4R)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_Copy_8u_AC4C3R(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippiCopy_8u_AC4C3R(m.a.data(), kStep, m.b.data(), kStep, kRoi);
      },
      kPixels);
}
BENCHMARK(BM_Copy_8u_AC4C3R)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_Copy_8u_C3AC4R(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippiCopy_8u_C3AC4R(m.a.data(), kStep, m.b.data(), kStep, IppiSize{kW / 4 * 3, kH});
      },
      kPixels * 3 / 4);
}
BENCHMARK(BM_Copy_8u_C3AC4R)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_Set_32s(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippsSet_32s(0x12345678, reinterpret_cast<Ipp32s*>(m.b.data()), kW * kH);
      },
      kPixels);
}
BENCHMARK(BM_Set_32s)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_Set_8u_C3R(benchmark::State& st) {
  static const uint8_t v[3] = {1, 2, 3};
  Run(
      st, [](const TPrimitiveTable& t, TImages& m) { t.ippiSet_8u_C3R(v, m.b.data(), kStep, kRoi); },
      kPixels * 3 / 4);
}
BENCHMARK(BM_Set_8u_C3R)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_MulC_32f(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippsMulC_32f(reinterpret_cast<const float*>(m.a.data()), 0.5f, reinterpret_cast<float*>(m.b.data()),
                       kW * kH);
      },
      kPixels);
}
BENCHMARK(BM_MulC_32f)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_AddC_32f_I(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippsAddC_32f_I(1.f, reinterpret_cast<float*>(m.b.data()), kW * kH);
      },
      kPixels);
}
BENCHMARK(BM_AddC_32f_I)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_Convert_32f32s_Near(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        static std::vector<float> src = [] {
          std::vector<float> v(kW * kH);
          for (size_t i = 0; i < v.size(); ++i) v[i] = float(i % 1000) * 0.37f - 100.f;
          return v;
        }();
        t.ippsConvert_32f32s_Sfs(src.data(), reinterpret_cast<Ipp32s*>(m.b.data()), kW * kH, ippRndNear, -8);
      },
      kPixels);
}
BENCHMARK(BM_Convert_32f32s_Near)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_Sqrt_32f_A11(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        static std::vector<float> src(kW * kH, 2.f);
        t.ippsSqrt_32f_A11(src.data(), reinterpret_cast<float*>(m.b.data()), kW * kH);
      },
      kPixels);
}
BENCHMARK(BM_Sqrt_32f_A11)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_AddC_8u_C4IRSfs(benchmark::State& st) {
  static const uint8_t v[4] = {3, 5, 7, 0};
  Run(
      st, [](const TPrimitiveTable& t, TImages& m) { t.ippiAddC_8u_C4IRSfs(v, m.b.data(), kStep, kRoi, 0); },
      kPixels);
}
BENCHMARK(BM_AddC_8u_C4IRSfs)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_MulC_8u_C3IRSfs(benchmark::State& st) {
  static const uint8_t v[3] = {255, 255, 255};
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippiMulC_8u_C3IRSfs(v, m.b.data(), kStep, IppiSize{kW * 4 / 3, kH}, 8);
      },
      kPixels);
}
BENCHMARK(BM_MulC_8u_C3IRSfs)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_AlphaPremul(benchmark::State& st) {
  Run(
      st, [](const TPrimitiveTable& t, TImages& m) { t.ippiAlphaPremul_8u_AC4IR(m.b.data(), kStep, kRoi); },
      kPixels);
}
BENCHMARK(BM_AlphaPremul)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_AlphaCompC_Over_C4(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippiAlphaCompC_8u_C4R(m.a.data(), kStep, 180, m.b.data(), kStep, 255, m.b.data(), kStep, kRoi,
                                ippAlphaOver);
      },
      kPixels);
}
BENCHMARK(BM_AlphaCompC_Over_C4)->MinWarmUpTime(0.05)->DenseRange(0, 2);

void BM_FilterBox_C4_5x5(benchmark::State& st) {
  Run(
      st,
      [](const TPrimitiveTable& t, TImages& m) {
        t.ippiFilterBox_8u_C4IR(m.b.data() + 2 * kStep + 8, kStep, IppiSize{kW - 4, kH - 4}, IppiSize{5, 5},
                                IppiPoint{2, 2});
      },
      kPixels);
}
BENCHMARK(BM_FilterBox_C4_5x5)->MinWarmUpTime(0.05)->DenseRange(0, 2);

// The whole 512 x 512 image resized by f (the destination is clipped to the
// same buffer size for enlargements).
void Resize(benchmark::State& st, double f, int interpolation) {
  const int dw = std::min(kW, int(kW * f)), dh = std::min(kH, int(kH * f));
  Run(
      st,
      [&](const TPrimitiveTable& t, TImages& m) {
        uint8_t buf[64];
        t.ippiResizeSqrPixel_8u_C4R(m.a.data(), IppiSize{kW, kH}, kStep, IppiRect{0, 0, kW, kH}, m.b.data(),
                                    kStep, IppiRect{0, 0, dw, dh}, f, f, 0, 0, interpolation, buf);
      },
      kPixels);
}
void BM_Resize_C4_Lanczos_x0_6(benchmark::State& st) { Resize(st, 0.6, IPPI_INTER_LANCZOS); }
void BM_Resize_C4_Cubic_x0_6(benchmark::State& st) { Resize(st, 0.6, IPPI_INTER_CUBIC); }
void BM_Resize_C4_Linear_x1_5(benchmark::State& st) { Resize(st, 1.5, IPPI_INTER_LINEAR); }
void BM_Resize_C4_Super_x0_3(benchmark::State& st) { Resize(st, 0.3, IPPI_INTER_SUPER); }
void BM_Resize_C4_Super_x0_5(benchmark::State& st) { Resize(st, 0.5, IPPI_INTER_SUPER); }
BENCHMARK(BM_Resize_C4_Lanczos_x0_6)->MinWarmUpTime(0.05)->DenseRange(0, 2);
BENCHMARK(BM_Resize_C4_Cubic_x0_6)->MinWarmUpTime(0.05)->DenseRange(0, 2);
BENCHMARK(BM_Resize_C4_Linear_x1_5)->MinWarmUpTime(0.05)->DenseRange(0, 2);
BENCHMARK(BM_Resize_C4_Super_x0_3)->MinWarmUpTime(0.05)->DenseRange(0, 2);
BENCHMARK(BM_Resize_C4_Super_x0_5)->MinWarmUpTime(0.05)->DenseRange(0, 2);

}  // namespace
}  // namespace vb

BENCHMARK_MAIN();
