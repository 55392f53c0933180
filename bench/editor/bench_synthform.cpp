// The Balance editor form without a host: its creation with the background at 1x and 2x;
// one meter frame as the editor runs it (a peak that climbs 1 dB a frame taken in by
// PushPeaks, what MeterTick does with the plug-in's peaks, then the window paint the message
// loop runs, which composes only the meter through the panel's paint root) at 1x and 2x;
// and a full repaint of the panel (PaintControlTo) at 2x. The floor is bench_editor.cpp's
// copy of the panel's pixels (BM_Copy/.../1) in the same run: a meter frame is meant to cost
// within 5 of them, a full repaint within 25.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/HeadlessBench.h"
#include "editor/SynthForm.h"
#include "forms/QuickDispMetrics.h"
#include "graphics/vector/DIBRenderer.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace {

using namespace vb;
namespace fs = std::filesystem;

// Fonts as installed ("Arial.ttf" is Liberation Sans), the metrics at ppi, a host window.
class TEditorSite {
 public:
  explicit TEditorSite(int ppi) {
    Folder = fs::temp_directory_path() / ("vb_bench_synthform_" + std::to_string(::getpid()));
    const fs::path artwork = Folder / "shared" / "Artwork" / "Fonts";
    fs::create_directories(Folder / "sys");
    fs::create_directories(artwork);
    const auto over = fs::copy_options::overwrite_existing;
    fs::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                  Folder / "sys" / "Arial.ttf", over);
    fs::copy_file("/usr/share/fonts/truetype/open-sans/OpenSans-CondLight.ttf",
                  artwork / "OpenSans-CondLight.ttf", over);
    TFontUnitConfig c;
    c.SystemFontFolder = (Folder / "sys").string() + "/";
    c.SharedLibFolder = (Folder / "shared").string() + "/";
    c.Library = BuiltInFontCache();
    c.Separator = '/';
    FontUnitStartUp(c);
    bench::TFixedScreen screen(ppi, 2160);
    bench::TNoSettings settings;
    DispMetricsStartUp(screen, settings);
    vec::InstallVectorRenderer();
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(0, 0, 800, 600));
  }
  ~TEditorSite() {
    Sys->DestroyForeignWindow(Host);
    Application().ProcessMessages();
    DispMetricsShutDown();
    FontUnitShutDown();
    std::error_code e;
    fs::remove_all(Folder, e);
  }
  // A form with its panel in the host window, painted once.
  TSynthEditorForm* ShownForm() const {
    auto* form = CreateComponent<TSynthEditorForm>(nullptr);
    form->SynthPanel->ShowInWindow(Host);
    Application().ProcessMessages();
    return form;
  }
  fs::path Folder;
  THeadlessWindowSystem* Sys;
  void* Host;
};

int PPIOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_FormCreate(benchmark::State& state) {
  const TEditorSite site(PPIOf(state));
  for (auto _ : state) {
    auto* form = CreateComponent<TSynthEditorForm>(nullptr);
    benchmark::DoNotOptimize(form->SynthPanel->WallPaper().ScanLine(0));
    Free(form);
  }
}

void BM_FormMeterFrame(benchmark::State& state) {
  const TEditorSite site(PPIOf(state));
  TSynthEditorForm* form = site.ShownForm();
  void* panel = form->SynthPanel->Handle();
  int64_t frame = 0, still = 0;
  for (auto _ : state) {
    // A peak that climbs 1 dB (about 3 pixels) per frame from -30 dB to 0 dB and drops back.
    const float p = float(std::pow(10.0, (double(++frame % 31) - 30.0) / 20.0));
    form->PushPeaks(p, p * 0.8f);
    if (site.Sys->InvalidRect(panel).IsEmpty()) ++still;
    Application().ProcessMessages();
  }
  if (still) state.SkipWithError("a frame with a moving peak painted nothing");
  const TRect m = form->PeakMeter->BoundsRect();
  state.counters["pixels"] = double(m.Width()) * m.Height();
  Free(form);
}

void BM_FormFullRepaint(benchmark::State& state) {
  const TEditorSite site(PPIOf(state));
  TSynthEditorForm* form = site.ShownForm();
  form->PushPeaks(0.7f, 0.5f);
  // With 1: the knobs left out, to tell their live drawing from the rest of the panel.
  if (state.range(1)) {
    form->PanWheel->SetVisible(false);
    form->VolWheel->SetVisible(false);
  }
  TDIB surface(form->SynthPanel->Width(), form->SynthPanel->Height(), 32);
  for (auto _ : state) {
    surface.ResetClipRect();
    PaintControlTo(*form->SynthPanel, surface, 0, 0);
    benchmark::DoNotOptimize(surface.ScanLine(0));
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = double(surface.Width()) * surface.Height();
  Free(form);
}

// Argument: pixels per inch (96 = 1x, 192 = 2x); for the full repaint also knobs shown (0)
// or left out (1).
BENCHMARK(BM_FormCreate)->Arg(96)->Arg(192);
BENCHMARK(BM_FormMeterFrame)->Arg(96)->Arg(192);
BENCHMARK(BM_FormFullRepaint)->Args({192, 0})->Args({192, 1});

}  // namespace
