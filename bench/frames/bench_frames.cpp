// bench_frames: DrawFrame of a 100 x 24 button (scaled with the metrics) in three common
// styles, beside the peer that bounds it from below: the vector renderer filling the same
// rounded rectangle once with a solid colour, in the same run.
#include <benchmark/benchmark.h>

#include "forms/QuickDispMetrics.h"
#include "graphics/FrameRenderer.h"
#include "graphics/vector/DIBRenderer.h"

namespace {

using namespace vb;

struct TBenchCase {
  TDispMetrics Metrics;
  TDIB Surface;
  explicit TBenchCase(int scale) : Surface(100 * scale + 8, 24 * scale + 8, 32) {
    vec::InstallVectorRenderer();
    Metrics.SetPPI(96 * scale, 96 * scale);
    Surface.FillRect(Surface.BoundsRect(), 0xFFE0DCD8);
  }
  [[nodiscard]] TFrameParams Params(uint8_t style, float amount) const {
    TFrameParams p(Metrics);
    const float s = Metrics.GuiScale();
    p.Rect = {4, 4, 4 + 100 * s, 4 + 24 * s};
    p.Color = 0x00B08850;
    p.BackColor = 0x00D8DCE0;
    p.Style = style;
    p.Amount = amount;
    p.BorderEx = bsxSingle;
    p.SetAllCorners(BC_Rounded_Medium);
    return p;
  }
};

void BM_DrawFrame(benchmark::State& state) {
  TBenchCase c(int(state.range(1)));
  const TFrameParams p = c.Params(uint8_t(state.range(0)), state.range(2) ? 1.0f : 0.0f);
  for (auto _ : state) {
    TFrameParams q = p;
    DrawFrame(q, c.Surface);
    benchmark::DoNotOptimize(q.Rect);
  }
  benchmark::ClobberMemory();
}
// Styles: FS_Sober, FS_SoberFlat, FS_SoberCombo; scale 1 and 2; released and pressed.
BENCHMARK(BM_DrawFrame)
    ->ArgNames({"style", "scale", "pressed"})
    ->ArgsProduct({{FS_Sober, FS_SoberFlat, FS_SoberCombo}, {1, 2}, {0, 1}});

// The peer: the same outline filled once, solid, through the same renderer.
void BM_PlainFill(benchmark::State& state) {
  TBenchCase c(int(state.range(0)));
  const TFrameParams p = c.Params(FS_Sober, 0);
  vec::TAggRenderer* r = vec::VectorRenderer(c.Surface);
  if (!r) {
    state.SkipWithError("no vector renderer");
    return;
  }
  r->FillColour(0xFF508CB0);
  for (auto _ : state) {
    AddShapePath(c.Surface, ComputeCorners(p));
    r->Render(0);
  }
  benchmark::ClobberMemory();
}
BENCHMARK(BM_PlainFill)->ArgNames({"scale"})->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
