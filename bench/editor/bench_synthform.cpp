// The editor form's own drawing: the background painted into the panel's wallpaper, and one
// meter frame as the form draws it (two peaks made meter values, the scale brought under the
// meter, both bars drawn) at 1x and 2x. The floor is bench_editor.cpp's copy of the panel's
// pixels (BM_Copy/.../1) in the same run; a meter frame is meant to cost within 5 of them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor/SynthForm.h"
#include "forms/QuickDispMetrics.h"

namespace {

using namespace vb;
namespace fs = std::filesystem;

// The font unit with "Arial.ttf" (Liberation Sans) in a private system font folder.
class TFonts {
 public:
  TFonts() {
    Folder = fs::temp_directory_path() / ("vb_bench_editor_" + std::to_string(::getpid()));
    fs::create_directories(Folder / "sys");
    fs::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                  Folder / "sys" / "Arial.ttf", fs::copy_options::overwrite_existing);
    TFontUnitConfig c;
    c.SystemFontFolder = (Folder / "sys").string() + "/";
    c.SharedLibFolder = (Folder / "shared").string() + "/";
    c.Library = BuiltInFontCache();
    c.Separator = '/';
    FontUnitStartUp(c);
  }
  ~TFonts() {
    FontUnitShutDown();
    std::error_code e;
    fs::remove_all(Folder, e);
  }
  fs::path Folder;
};

struct TPanel {
  explicit TPanel(int ppi) {
    TDispMetrics dm;
    dm.SetPPI(ppi, ppi);
    Scale = dm.GuiScale();
    Geometry = TMeterGeometry::FromDesign(118, Scale);
    auto sc = [&](int v) { return v * ppi / 96; };
    Layout = {sc(227), sc(148), Bounds(sc(89), sc(16), sc(46), sc(118)), Geometry.Range, Scale, 18.0 * Scale};
    Font = CreateScaleFont();
  }
  double Scale = 1;
  TMeterGeometry Geometry;
  TSynthBackgroundLayout Layout;
  std::unique_ptr<TQuickFont> Font;
};

int PPIOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_FormBackground(benchmark::State& state) {
  const TFonts fonts;
  TPanel panel(PPIOf(state));
  TDIBmp wallpaper;
  for (auto _ : state) {
    const TMeterLines lines = PaintSynthBackground(wallpaper, panel.Layout, *panel.Font, {});
    benchmark::DoNotOptimize(lines);
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = double(panel.Layout.Width) * panel.Layout.Height;
}

void BM_FormMeterFrame(benchmark::State& state) {
  const TFonts fonts;
  TPanel panel(PPIOf(state));
  TDIBmp wallpaper;
  const TMeterLines lines = PaintSynthBackground(wallpaper, panel.Layout, *panel.Font, {});
  const TRect& m = panel.Layout.Meter;
  TDIB meter(m.Width(), m.Height(), 32);
  TMeterBarsInput in;
  in.Width = m.Width();
  in.Height = m.Height();
  in.Scale = panel.Scale;
  in.Lines = lines;
  int32_t frame = 0;
  for (auto _ : state) {
    // A peak that moves every frame, so that every frame has something to draw.
    const float p = float(0.5 + 0.45 * std::sin(++frame * 0.1));
    for (int c = 0; c < 2; ++c) {
      in.Displayed[c] = float(double(MeterValue(panel.Geometry, p)) * m.Height() / kMeterMax);
      in.Hold[c] = in.Displayed[c] + 3;
    }
    CopyWallpaperUnder(wallpaper, m, meter);
    PaintMeterBars(meter, in);
    benchmark::DoNotOptimize(meter.ScanLine(0));
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = double(m.Width()) * m.Height();
}

// Argument: pixels per inch (96 = 1x, 192 = 2x).
BENCHMARK(BM_FormBackground)->Arg(96)->Arg(192);
BENCHMARK(BM_FormMeterFrame)->Arg(96)->Arg(192);

}  // namespace
