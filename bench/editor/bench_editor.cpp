// One frame of the peak meter as the editor runs it: a moving peak pushed into
// both channels (SetPeak, SetPeak, DecayPeaks), the invalidation that follows,
// and the repaint of the meter's area by its paint root (the window paint the
// message loop runs, composing into a scratch surface), at 1x and 2x. The meter
// is the editor's (46 x 118 at 89, 16 on a 227 x 148 panel) drawing itself from
// a strip with wvFullImage. Beside it, in the same run, a plain copy (memcpy) of
// as many pixels as the meter has, and of the whole panel's: a frame is meant to
// cost within 5 copies of the panel's pixels.
//
//   build/native/bench/editor/bench_editor --benchmark_min_time=0.3
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/HeadlessBench.h"
#include "editor/WAVScope.h"
#include "toolkit/Forms.h"

namespace {

using namespace vb;

constexpr TRect kPanel{0, 0, 227, 148};
constexpr TRect kMeter{89, 16, 89 + 46, 16 + 118};

uint32_t Rgb(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The editor's meter with a three-cell strip (background, lit, clipping), 46 wide per
// cell (23 per channel), at ppi.
struct TMeterPanel {
  bench::THeadlessHost Site;
  std::unique_ptr<TDIBmpList> Strip;
  bench::TGradientBackdrop* Root;
  TWAVVolumeter* Meter;
  TNotifyEvent Painted;
  int64_t Paints = 0;

  explicit TMeterPanel(int ppi) {
    bench::TFixedScreen screen(ppi);
    bench::TNoSettings settings;
    DispMetricsStartUp(screen, settings);
    TDIBmp art(3 * 46, 118, 32);
    for (int32_t y = 0; y < 118; ++y)
      for (int32_t x = 0; x < 3 * 46; ++x) {
        const int32_t q = 117 - y;
        const uint32_t c[3] = {Rgb(28, 32, 40 + (q % 6 == 5 ? 30 : 0)), Rgb(60 + q * 3 / 2, 200 - q / 3, 60),
                               Rgb(240, 40 + q / 2, 40)};
        art.SetPixel(x, y, c[x / 46]);
      }
    art.SetOTCount(3);
    Strip = std::make_unique<TDIBmpList>(nullptr);
    Strip->SetGlyph(&art);
    Root = new bench::TGradientBackdrop(nullptr, 0xFF8A857C, 0xFF5A554C);
    Root->SetBoundsRect(kPanel);
    Meter = new TWAVVolumeter(Root);
    Meter->SetBoundsRect(kMeter);
    Meter->SetOrientation(trVertical);
    Meter->SetOptions(wvFullImage);
    Meter->SetSnap(1);
    Meter->SetMax(65536);
    Meter->SetDecaySpeed(65536);
    Meter->SetClipDuration(20);
    Meter->SetHoldDuration(120);
    Meter->SetBmpList(Strip.get());
    Meter->SetOnPaint(TNotifyEvent::Bind<TMeterPanel, &TMeterPanel::Count>(this));
    Meter->SetParent(Root);
    Root->SetParentWindow(Site.Host);
    ApplyDispMetrics(Root);
    Application().ProcessMessages();
  }
  ~TMeterPanel() {
    Free(Root);
    Strip.reset();
    DispMetricsShutDown();
  }
  void Count(TObject*) { ++Paints; }
};

// A peak that moves on every frame (never the same pixel twice in a row), with a
// hold marker that is taken now and then and falls in between.
std::vector<float> MovingPeaks() {
  std::vector<float> p(997);
  for (size_t i = 0; i < p.size(); ++i)
    p[i] = static_cast<float>(30000 + 25000 * std::sin(static_cast<double>(i) * 0.37));
  return p;
}

void BM_MeterFrame(benchmark::State& state) {
  TMeterPanel panel(static_cast<int>(state.range(0)));
  const std::vector<float> peaks = MovingPeaks();
  size_t i = 0;
  panel.Paints = 0;
  for (auto _ : state) {
    const float left = peaks[i], right = peaks[(i + 211) % peaks.size()];
    i = (i + 1) % peaks.size();
    panel.Meter->SetPeak(0, left);
    panel.Meter->SetPeak(1, right);
    panel.Meter->DecayPeaks();
    Application().ProcessMessages();  // the window paint: the meter's area only
  }
  if (panel.Paints != static_cast<int64_t>(state.iterations()))
    state.SkipWithError("a frame painted nothing");

  const TRect m = panel.Meter->BoundsRect();
  state.counters["pixels"] = static_cast<double>(m.Width()) * m.Height();
}

// The floors: memcpy of as many pixels as the meter (range 1 = 0) or the panel (1) has.
void BM_Copy(benchmark::State& state) {
  const int ppi = static_cast<int>(state.range(0));
  const TRect r = state.range(1) ? kPanel : kMeter;
  const int64_t w = r.Width() * ppi / 96, h = r.Height() * ppi / 96;
  bench::CopyPixels(state, w * h);
}

// Arguments: pixels per inch (96 = 1x, 192 = 2x); for the copies also meter (0) or panel (1).
BENCHMARK(BM_MeterFrame)->Arg(96)->Arg(192);
BENCHMARK(BM_Copy)->Args({96, 0})->Args({192, 0})->Args({96, 1})->Args({192, 1});

}  // namespace

// The editor paints with the primitives table filled at start-up.
int main(int argc, char** argv) { return vb::bench::RunWithPrimitives(argc, argv); }
