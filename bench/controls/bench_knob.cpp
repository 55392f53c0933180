// The editor's volume knob, 56 x 56 (dented gear, smooth gloss, soft bump cap, long
// pointer, flat gauge, pause dot; tools/knobsheet/EditorKnob.h), painted by PaintVectorWheel at 1x, 2x and
// 4x, at rest and at full highlight (dents in), and its measuring pass; beside it, in the same run, the
// vector renderer filling one disc of the knob's size (the reference). A knob paint at 2x is
// meant to cost within 12 disc fills.
//
//   build/native/bench/controls/bench_knob --benchmark_min_time=0.3
#include <benchmark/benchmark.h>

#include "controls/VectorWheelPaint.h"
#include "graphics/vector/DIBRenderer.h"
#include "tools/knobsheet/EditorKnob.h"

namespace {

using namespace vb;

// The editor's volume knob resting on its pause, at scale x 96 pixels per inch.
TParams_VectorWheel VolumeKnob(int scale, float fx) {
  return EditorKnob(kVolKnob, 96 * scale, EditorKnobDefault(kVolKnob), fx, false, false);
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
  const TParams_VectorWheel p = VolumeKnob(int(state.range(0)), float(state.range(1)));
  TTarget t(p.Width);
  for (auto _ : state) {
    PaintVectorWheel(t.Surface, p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * p.Width * p.Height);
}
BENCHMARK(BM_KnobPaint)->ArgNames({"scale", "fx"})->ArgsProduct({{1, 2, 4}, {0, 1}});

void BM_KnobMeasure(benchmark::State& state) {
  const TParams_VectorWheel p = VolumeKnob(int(state.range(0)), 0);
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
  const TParams_VectorWheel p = VolumeKnob(int(state.range(0)), 0);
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
