// The paint root composing a 227 x 148 tree of ten controls into one surface
// (an opaque backdrop, two 56 x 56 custom-drawn dials, four captions drawn with a
// quick font, a control at half PaintAlpha, two plates), at 1x, 1.5x and 2x, as a
// full repaint and as the repaint of one dial, beside a plain copy of as many
// pixels (memcpy, the floor) in the same run. A repaint is meant to cost within
// 25 copies of its pixels (full, at 2x) and 15 (one dial), and to grow with the
// invalidated area, not with the tree.
//
//   build/native/bench/controls/bench_controls --benchmark_min_time=0.3
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/support/HeadlessBench.h"
#include "controls/CommonQuickControls.h"
#include "controls/QuickControls.h"
#include "graphics/QuickFontDIB.h"
#include "toolkit/Forms.h"

namespace {

using namespace vb;

float F(int32_t v) { return static_cast<float>(v); }

// A knob as custom-drawn controls are usually made: its face (a plate, a disc and an
// arc, anti-aliased, costly per pixel) drawn once per size and kept, copied on
// each paint, with the needle drawn live over it.
class TDial : public TQuickGraphicControl {
 public:
  explicit TDial(TComponent* owner) : TQuickGraphicControl(owner) {
    SetPaintFlags(PaintFlags() | qfNoFlicker);
  }
  void Paint() override {
    TDIB* s = QuickCanvas()->Surface();
    if (!s) return;
    const float w = F(Width()), h = F(Height());
    if (!Face || Face->Width() != Width() || Face->Height() != Height()) {
      Face = std::make_unique<TDIB>(Width(), Height(), 32);
      Face->FillRect(Rect(0, 0, Width(), Height()), 0xFF303848);
      Face->FillRoundRectGradient(Rect(1, 1, Width() - 1, Height() - 1), Width() / 8, 0xFF404858, 0xFF202428,
                                  256);
      Face->FillDisc(w / 2, h / 2, w * 0.30f, w * 0.42f, 0xFFE0A030, 1);
      Face->FillArc(w / 2, h / 2, w * 0.34f, w * 0.40f, 2.4f, 5.0f, 0xFF2080FF, 0xFFFFFFFF, 1);
    }
    Face->CopyTo(*s, 0, 0, Rect(0, 0, Width(), Height()));
    s->DrawLineAA(w / 2, h / 2, w * 0.78f, h * 0.26f, w * 0.04f, 0xFFF0F0F0, 0, 1);
  }
  std::unique_ptr<TDIB> Face;
};

class TPlate : public TQuickGraphicControl {
 public:
  TPlate(TComponent* owner, uint32_t colour) : TQuickGraphicControl(owner), Colour(colour) {
    SetPaintFlags(PaintFlags() | qfNoFlicker);
  }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface())
      s->OutlineAndFill(Rect(0, 0, Width(), Height()), 0xFF101010, Colour, 256, 1);
  }
  uint32_t Colour;
};

// A transparent label over its parent, as the editor's captions and read-outs are.
TQuickLabel* AddLabel(TWinControl* parent, TRect bounds, const char* text) {
  auto* l = new TQuickLabel(parent);
  l->SetParent(parent);
  l->SetBoundsRect(bounds);
  l->SetOptions(loTransparent);
  l->QuickFont()->SetName("arial");
  l->QuickFont()->SetHeight(12);
  l->QuickFont()->SetColor(0x201810);
  l->SetCaption(text);
  return l;
}

template <class T, class... A>
T* Add(TWinControl* parent, TRect bounds, A&&... args) {
  auto* c = new T(parent, std::forward<A>(args)...);
  c->SetBoundsRect(bounds);
  c->SetParent(parent);
  return c;
}

// The tree at ppi, composed into a surface of the root's size.
struct TTree {
  bench::THeadlessHost Site;
  bench::TGradientBackdrop* Root;
  TDial* Dial;
  std::unique_ptr<TDIB> Surface;
  // extra: that many more small plates in the free strip at the bottom right.
  TTree(int ppi, int extra) {
    TFontUnitConfig fonts;
    fonts.SystemFontFolder = "/usr/share/fonts/truetype/liberation2/";
    fonts.Library = BuiltInFontCache();
    fonts.SystemFonts = BuildSystemFontTable({{"Arial (TrueType)", "LiberationSans-Regular.ttf"}});
    fonts.Separator = '/';
    FontUnitStartUp(fonts);
    bench::TFixedScreen screen(ppi);
    bench::TNoSettings settings;
    DispMetricsStartUp(screen, settings);
    Root = new bench::TGradientBackdrop(nullptr, 0xFFD0D8E0, 0xFF607080);
    Root->SetBounds(0, 0, 227, 148);
    Add<TPlate>(Root, Bounds(4, 4, 219, 20), 0xFF8090A0);
    Dial = Add<TDial>(Root, Bounds(12, 34, 56, 56));
    Add<TDial>(Root, Bounds(84, 34, 56, 56));
    AddLabel(Root, Bounds(12, 94, 56, 16), "Balance");
    AddLabel(Root, Bounds(84, 94, 56, 16), "Volume");
    AddLabel(Root, Bounds(8, 6, 120, 16), "Velkan Balance");
    AddLabel(Root, Bounds(12, 124, 200, 16), "-3.0 dB  L 48 %  R 52 %");
    Add<TPlate>(Root, Bounds(154, 34, 60, 80), 0xFF305070)->SetPaintAlpha(128);
    Add<TPlate>(Root, Bounds(162, 42, 44, 20), 0xFFA0C0E0);
    for (int i = 0; i < extra; ++i)
      Add<TPlate>(Root, Bounds(150 + (i % 10) * 7, 118 + (i / 10) * 7, 6, 6), 0xFF406080);
    Root->SetParentWindow(Site.Host);
    ApplyDispMetrics(Root);
    Application().ProcessMessages();
    Surface = std::make_unique<TDIB>(Root->Width(), Root->Height(), 32);
  }
  ~TTree() {
    Free(Root);
    DispMetricsShutDown();
    FontUnitShutDown();
  }
  [[nodiscard]] TRect DialRect() const { return Dial->BoundsRect(); }
};

int PPIOf(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
int ExtraOf(const benchmark::State& state) { return static_cast<int>(state.range(1)); }

TRect AreaOf(const TTree& tree, bool oneDial) {
  return oneDial ? tree.DialRect() : Rect(0, 0, tree.Root->Width(), tree.Root->Height());
}

void Compose(benchmark::State& state, bool oneDial) {
  TTree tree(PPIOf(state), ExtraOf(state));
  const TRect area = AreaOf(tree, oneDial);
  for (auto _ : state) {
    tree.Surface->SetClipRect(area);
    PaintControlTo(*tree.Root, *tree.Surface, 0, 0);
    benchmark::DoNotOptimize(tree.Surface->ScanLine(area.Top));
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(area.Width()) * area.Height();
  state.SetItemsProcessed(state.iterations() * area.Width() * area.Height());
}

// The floor: as many pixels copied with memcpy.
void Copy(benchmark::State& state, bool oneDial) {
  int64_t w = 0, h = 0;
  {
    const TTree tree(PPIOf(state), 0);
    const TRect area = AreaOf(tree, oneDial);
    w = area.Width();
    h = area.Height();
  }
  bench::CopyPixels(state, w * h);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void BM_ComposeFull(benchmark::State& s) { Compose(s, false); }
void BM_CopyFull(benchmark::State& s) { Copy(s, false); }
void BM_ComposeOneDial(benchmark::State& s) { Compose(s, true); }
void BM_CopyOneDial(benchmark::State& s) { Copy(s, true); }

// Arguments: pixels per inch (96 = 1x, 144 = 1.5x, 192 = 2x) and the number of extra
// controls (40 more: the one-dial repaint should not notice them).
BENCHMARK(BM_ComposeFull)->Args({96, 0})->Args({144, 0})->Args({192, 0})->Args({192, 40});
BENCHMARK(BM_CopyFull)->Args({96, 0})->Args({144, 0})->Args({192, 0});
BENCHMARK(BM_ComposeOneDial)->Args({96, 0})->Args({144, 0})->Args({192, 0})->Args({192, 40});
BENCHMARK(BM_CopyOneDial)->Args({96, 0})->Args({144, 0})->Args({192, 0});

}  // namespace

// The plug-in composes with the primitives table filled at start-up (the fastest built-in
// set natively); without this the table would still point at the scalar reference.
int main(int argc, char** argv) { return vb::bench::RunWithPrimitives(argc, argv); }
