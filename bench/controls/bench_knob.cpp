// One 56 x 56 vector knob in the editor's styles (dented gear, smooth gloss, soft bump cap,
// long pointer, flat gauge, pause dot) painted by PaintVectorWheel at 1x, 2x and 4x, at rest
// and at full highlight (dents in), and its measuring pass; beside it, in the same run, the
// vector renderer filling one disc of the knob's size (the reference). A knob paint at 2x is
// meant to cost within 12 disc fills.
//
//   build/native/bench/controls/bench_knob --benchmark_min_time=0.3
#include <benchmark/benchmark.h>

#include "controls/VectorWheelPaint.h"
#include "graphics/vector/DIBRenderer.h"
#include "tools/knobsheet/KnobSheet.h"

namespace {

using namespace vb;

TParams_VectorWheel EditorKnob(int scale, float fx) {
  static const double pauses[] = {256.0 / 320};
  TParams_VectorWheel p = EditorKnobLook(96 * scale);
  p.RailStyle = VWR_FlatGauge;
  p.CapShadowSize = -1;
  p.StartAngle = p.EndAngle = 4.712388992309571f;
  p.Options = WheelBit(wwAutoSize) | WheelBit(wwPause) | WheelBit(wwSmoothing);
  p.PausePositions = pauses;
  p.PauseMarkState = 2;
  p.RestingPause = 0;
  p.DisplayPos = pauses[0];
  p.FXLevel = fx;
  return p;
}

struct TTarget {
  explicit TTarget(int size) : Margin(size / 4), Surface(size + 2 * Margin, size + 2 * Margin, 32) {
    vec::InstallVectorRenderer();
    Surface.FillRect(Surface.BoundsRect(), 0xFF7B8489);
    Surface.MoveOrigin(Margin, Margin, 1);
    Surface.SetClipRect({-Margin, -Margin, size + Margin, size + Margin}, 1);
  }
  int Margin;
  TDIB Surface;
};

void BM_KnobPaint(benchmark::State& state) {
  const TParams_VectorWheel p = EditorKnob(int(state.range(0)), float(state.range(1)));
  TTarget t(p.Width);
  for (auto _ : state) {
    PaintVectorWheel(t.Surface, p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * p.Width * p.Height);
}
BENCHMARK(BM_KnobPaint)->ArgNames({"scale", "fx"})->ArgsProduct({{1, 2, 4}, {0, 1}});

void BM_KnobMeasure(benchmark::State& state) {
  const TParams_VectorWheel p = EditorKnob(int(state.range(0)), 0);
  TDIB none;
  for (auto _ : state) {
    TRect outside{0, 0, p.Width, p.Height};
    PaintVectorWheel(none, p, &outside);
    benchmark::DoNotOptimize(outside);
  }
}
BENCHMARK(BM_KnobMeasure)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4);

// The reference: one anti-aliased disc of the knob's radius through the same renderer.
void BM_RendererDisc(benchmark::State& state) {
  const TParams_VectorWheel p = EditorKnob(int(state.range(0)), 0);
  TTarget t(p.Width);
  vec::TAggRenderer* r = vec::VectorRenderer(t.Surface);
  if (!r) {
    state.SkipWithError("no vector renderer");
    return;
  }
  const double radius = p.Width / 2.0;
  r->NoLine();
  r->FillColour(0xFF4E4C4A);
  for (auto _ : state) {
    r->NewPath();
    r->AddEllipse(radius, radius, radius, radius, 1);
    r->Render(0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * p.Width * p.Height);
}
BENCHMARK(BM_RendererDisc)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4);

}  // namespace

BENCHMARK_MAIN();
