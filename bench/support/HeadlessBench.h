#pragma once
// What the benchmarks of painted controls stand on without a system: a display of a
// chosen density with no stored settings (for DispMetricsStartUp), the headless window
// system with one foreign host window, a gradient backdrop as paint root, and the floor
// they are measured against, a plain copy of as many pixels; and their main.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "audio/Primitives.h"
#include "controls/QuickControls.h"
#include "forms/QuickDispMetrics.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb::bench {

// A DPI-aware screen of ppi on a desktop desktopHeight pixels high.
struct TFixedScreen : IDisplayInfo {
  explicit TFixedScreen(int ppi, int desktopHeight = 1080) : PPI(ppi), Desktop(desktopHeight) {}
  int ScreenPPI() override { return PPI; }
  int DesktopHeight() override { return Desktop; }
  bool FirstMonitorDensity(int&, int&, int&, int&) override { return false; }
  bool DpiAwareOrUnknown() override { return true; }
  int DetectedInputDevice() override { return 0; }
  int PPI, Desktop;
};

struct TNoSettings : ISettingsSource {
  std::optional<int> ReadInteger(const char*) override { return std::nullopt; }
};

// The headless window system installed in the application, with an 800 x 600 foreign
// host window for a panel to live in; the host goes (and its last messages with it)
// when this does.
class THeadlessHost {
 public:
  THeadlessHost() {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(0, 0, 800, 600));
  }
  ~THeadlessHost() {
    Sys->DestroyForeignWindow(Host);
    Application().ProcessMessages();
  }
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;

  THeadlessWindowSystem* Sys;
  void* Host;
};

// An opaque paint root: a vertical gradient from top to bottom.
class TGradientBackdrop : public TQuickCustomControl {
 public:
  TGradientBackdrop(TComponent* owner, uint32_t top, uint32_t bottom)
      : TQuickCustomControl(owner), TopColour(top), BottomColour(bottom) {
    SetPaintRoot(true);
  }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface())
      s->FillGradientV(Rect(0, 0, Width(), Height()), TopColour, BottomColour, 256, 0);
  }
  uint32_t TopColour, BottomColour;
};

// The floor: pixels 32-bit pixels copied with memcpy per iteration, counted as "pixels".
inline void CopyPixels(benchmark::State& state, int64_t pixels) {
  const auto n = static_cast<size_t>(pixels);
  std::vector<uint32_t> from(n, 0xFF8090A0u), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(pixels);
}

// The benchmarks' main: the primitives table filled first, as the plug-in fills it at
// start-up (the fastest built-in set natively).
inline int RunWithPrimitives(int argc, char** argv) {
  LoadPrimitives();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vb::bench
