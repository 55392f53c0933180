// Small control trees composed by their paint root into one surface, held against
// golden pictures at 96, 144 and 192 pixels per inch: opaque and transparent
// windowless children, a child at half PaintAlpha, the root's front layer and a
// windowed child that the root paints. The test controls draw with the surface's
// own primitives, sized from their client rectangle, so scaling the tree by the
// display metrics redraws them at the new size rather than stretching pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/QuickControls.h"
#include "tests/support/Golden.h"
#include "tests/support/TestScreen.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

float F(int32_t v) { return static_cast<float>(v); }

// An opaque dial face: a square plate, a ring and a needle.
class TDialFace : public TQuickGraphicControl {
 public:
  explicit TDialFace(TComponent* owner) : TQuickGraphicControl(owner) {
    SetPaintFlags(PaintFlags() | qfNoFlicker);
  }
  void Paint() override {
    TDIB* s = QuickCanvas()->Surface();
    if (!s) return;
    const float w = F(Width()), h = F(Height());
    s->FillRect(Rect(0, 0, Width(), Height()), 0xFF303848);
    s->FillDisc(w / 2, h / 2, w * 0.28f, w * 0.42f, 0xFFE0A030, 1);
    s->DrawLineAA(w / 2, h / 2, w * 0.8f, h * 0.25f, w * 0.05f, 0xFFF0F0F0, 0, 1);
  }
};

// A transparent badge: a rounded, partly translucent shape with nothing painted
// around it, so the parent's picture shows in its corners and through it.
class TBadge : public TQuickGraphicControl {
 public:
  explicit TBadge(TComponent* owner) : TQuickGraphicControl(owner) {
    SetPaintFlags(PaintFlags() | qfNoFlicker | qfTransparent);
  }
  void Paint() override {
    TDIB* s = QuickCanvas()->Surface();
    if (!s) return;
    s->FillRoundRect(Rect(0, 0, Width(), Height()), Height() / 2, 0xFF20A060, 200);
    s->FillDisc(F(Height()) / 2, F(Height()) / 2, 0, F(Height()) / 4, 0xFFFFFFFF, 1);
  }
};

// A windowed child painted by the root: a frame and a disc.
class TWindowedPanel : public TQuickCustomControl {
 public:
  explicit TWindowedPanel(TComponent* owner) : TQuickCustomControl(owner) {}
  void Paint() override {
    TDIB* s = QuickCanvas()->Surface();
    if (!s) return;
    s->OutlineAndFill(Rect(0, 0, Width(), Height()), 0xFF101010, 0xFF6070C0, 256, 1);
    s->FillDisc(F(Width()) / 2, F(Height()) / 2, 0, F(Height()) / 3, 0xFFC03050, 1);
  }
};

// The root: a vertical gradient with a stripe, and, when asked, a front layer
// (a diagonal line across everything) painted after all children.
class TBackdrop : public TQuickCustomControl {
 public:
  explicit TBackdrop(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }
  void Paint() override {
    TDIB* s = QuickCanvas()->Surface();
    if (!s) return;
    if (QuickCanvas()->FrontPass()) {
      s->DrawLineAA(F(Width()) * 0.1f, F(Height()) * 0.9f, F(Width()) * 0.9f, F(Height()) * 0.1f,
                    F(Height()) / 24, 0xFFFF4020, 0, 0.75f);
      return;
    }
    s->FillGradientV(Rect(0, 0, Width(), Height()), 0xFFD0D8E0, 0xFF607080, 256, 0);
    s->FillRect(Rect(0, Height() / 2, Width(), Height() / 2 + Height() / 16), 0xFF204060);
  }
};

class QuickGoldens : public ::testing::Test {
 protected:
  void SetUp() override {
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(100, 100, 400, 300));
  }
  void TearDown() override {
    Sys->DestroyForeignWindow(Host);
    Application().ProcessMessages();
  }
  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
};

template <class T>
T* Add(TWinControl* parent, TRect bounds) {
  auto* c = new T(parent);
  c->SetBoundsRect(bounds);
  c->SetParent(parent);
  return c;
}

TEST_F(QuickGoldens, TreesComposeTheSameAtEveryDensity) {
  struct TTree {
    const char* name;
    std::function<void(TBackdrop&)> build;  // at 96 pixels per inch, in a 48 x 32 root
  } trees[] = {
      {"opaque", [](TBackdrop& r) { Add<TDialFace>(&r, Bounds(6, 5, 20, 20)); }},
      {"transparent",
       [](TBackdrop& r) {
         Add<TDialFace>(&r, Bounds(4, 4, 20, 20));
         Add<TBadge>(&r, Bounds(14, 14, 28, 12));  // over the dial and the backdrop
       }},
      {"blended", [](TBackdrop& r) { Add<TDialFace>(&r, Bounds(8, 6, 20, 20))->SetPaintAlpha(128); }},
      {"front",
       [](TBackdrop& r) {
         r.SetPaintFlags(r.PaintFlags() | qfFrontEntry);
         Add<TDialFace>(&r, Bounds(6, 5, 20, 20));
         Add<TBadge>(&r, Bounds(26, 18, 18, 10));
       }},
      {"windowed",
       [](TBackdrop& r) {
         TWindowedPanel* p = Add<TWindowedPanel>(&r, Bounds(18, 4, 26, 22));
         Add<TDialFace>(p, Bounds(2, 2, 10, 10));  // windowless, inside the windowed child
       }},
  };
  for (const int ppi : {96, 144, 192}) {
    test::DispMetricsStartUpAt(ppi);
    for (const TTree& t : trees) {
      const std::string name = std::string(t.name) + "-" + std::to_string(ppi);
      SCOPED_TRACE(name);
      auto* root = new TBackdrop(nullptr);
      root->SetBounds(0, 0, 48, 32);
      t.build(*root);
      root->SetParentWindow(Host);
      ApplyDispMetrics(root);
      ASSERT_EQ(root->Width(), 48 * ppi / 96);
      Application().ProcessMessages();
      TDIB surface(root->Width(), root->Height(), 32);
      PaintControlTo(*root, surface, 0, 0);
      EXPECT_TRUE(vbtest::MatchesGolden(surface, VB_GOLDEN_DIR "/" + name + ".png"));
      Free(root);
    }
    DispMetricsShutDown();
  }
}

}  // namespace
}  // namespace vb
