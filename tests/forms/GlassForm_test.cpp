// The vector and glass forms composed off-screen (headless windows, natively and under
// Wine alike): the painted border of a vector form in focus and out of it at 96 and 192
// pixels per inch against goldens, and a glass form's picture scaled by its opacity.
#include "controls/GlassForm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/vector/DIBRenderer.h"
#include "tests/support/Golden.h"
#include "tests/support/TestScreen.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

// Each test gets a headless window system and the vector renderer. The tests free their own forms;
// the tear-down then handles the messages still queued.
class GlassForms : public ::testing::Test {
 protected:
  void SetUp() override {
    Application().SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
    vec::InstallVectorRenderer();
  }
  void TearDown() override { Application().ProcessMessages(); }
};

TEST_F(GlassForms, VectorBorderInFocusAndNotAtTwoDensities) {
  for (const int ppi : {96, 192}) {
    test::DispMetricsStartUpAt(ppi);
    for (const bool active : {true, false}) {
      const std::string name =
          std::string("vectorform_border_") + (active ? "active_" : "inactive_") + std::to_string(ppi);
      SCOPED_TRACE(name);
      auto* f = CreateComponent<TVectorForm>(nullptr);
      f->SetColor(0x00684C38);
      // Without the focus animation the level jumps to its end value, so it can be checked right
      // after the activation message, with no message loop run in between.
      f->SetOptions(f->Options() | wpNoFocusAnim);
      f->SetWindowBorder({4, 4, 4, 4});
      // Sizes are given for 96 pixels per inch and scaled by ApplyDispMetrics: at 192 the 96 x 64
      // form becomes 192 x 128 and its border of 4 becomes 8.
      f->SetBounds(0, 0, 96, 64);
      ApplyDispMetrics(f);
      f->Show();  // composed only while visible
      ASSERT_EQ(f->Width(), 96 * ppi / 96);
      ASSERT_EQ(f->NCBorder(), (TRect{4 * ppi / 96, 4 * ppi / 96, 4 * ppi / 96, 4 * ppi / 96}));
      // Showing the form does not raise its focus level here. This message does, so the inactive
      // case leaves it out and stays at 0.
      if (active) f->Perform(WM_NCACTIVATE, 1, 0);
      EXPECT_EQ(f->FocusLevel(), active ? 1.0f : 0.0f);
      TDIB surface(f->Width(), f->Height(), 32);
      PaintControlTo(*f, surface, 0, 0);
      EXPECT_TRUE(vbtest::MatchesGolden(surface, VB_GOLDEN_DIR "/" + name + ".png"));
      Free(f);
    }
    DispMetricsShutDown();
  }
}

// A block of colour painted by the form's OnPaint.
struct TContent {
  TBaseGlassForm* Form = nullptr;
  void Paint(TObject*) {
    if (TDIB* s = Form->QuickCanvas()->Surface()) s->FillRect({10, 10, 30, 20}, 0xFFFF8040u);
  }
};

TEST_F(GlassForms, GlassContentIsScaledOnAllChannelsByTheOpacity) {
  auto* g = CreateComponent<TBaseGlassForm>(nullptr);
  TContent content{g};
  g->OnPaint = TNotifyEvent::Bind<TContent, &TContent::Paint>(&content);
  g->SetColor(0x00FFFFFF);
  g->SetBounds(0, 0, 40, 30);
  g->Show();
  g->Perform(WM_NCACTIVATE, 1, 0);  // the background at full focus: the colour itself
  // Alpha is scaled along with the colours, so the result is premultiplied. At 128 the block's
  // 0xFF, 0x80 and 0x40 become 0x80, 0x40 and 0x20 (64 * 128 / 255 is 32); at 0 the whole pixel is
  // 0.
  const struct {
    uint8_t Opacity;
    uint32_t Content, Back;
  } cases[] = {{255, 0xFFFF8040u, 0xFFFFFFFFu}, {128, 0x80804020u, 0x80808080u}, {0, 0, 0}};
  for (const auto& c : cases) {
    g->SetOpacity(c.Opacity);
    TDIB surface(40, 30, 32);
    surface.FillRect(surface.BoundsRect(), 0xFF00FF00u);  // whatever was there goes
    PaintControlTo(*g, surface, 0, 0);
    EXPECT_EQ(surface.ReadPixel(15, 15), c.Content) << int(c.Opacity);
    EXPECT_EQ(surface.ReadPixel(2, 2), c.Back) << int(c.Opacity);
    EXPECT_EQ(surface.ReadPixel(39, 29), c.Back) << int(c.Opacity);
  }
  Free(g);
}

// A caption control with the look the forms show their active level in.
class TCaptionBar : public TGraphicControl, public ICaptionLook {
 public:
  using TGraphicControl::TGraphicControl;
  uint32_t ActiveFontColor() const override { return 0x000000FF; }
  uint32_t InactiveFontColor() const override { return 0x00FF0000; }
  uint32_t ActiveColor() const override { return 0x00FFFFFF; }
  uint32_t InactiveColor() const override { return 0x00000000; }
  int32_t LookMode() const override { return Mode; }
  uint32_t LookFlags() const override { return 0; }
  float ActiveLevel() const override { return Level; }
  void SetActiveLevel(float level) override { Level = level; }
  uint32_t FontColor() const override { return Font; }
  void SetFontColor(uint32_t c) override {
    Font = c;
    // Counts calls, not differences: the same colour set again counts too, so leaving out needless
    // calls is up to the form.
    ++FontChanges;
  }
  int32_t Mode = 0;
  float Level = -1;
  uint32_t Font = 0;
  int FontChanges = 0;
};

TEST_F(GlassForms, TheCaptionControlShowsTheFormsActivationAndCaption) {
  // Mode 0 takes font and background from the look, mode 1 the font only, mode 2 neither: there
  // the font stays 0 and the inactive state shows as a paint alpha of 128 instead of 256.
  const struct {
    int32_t Mode;
    bool Active;
    uint32_t Font, Color;
    int32_t Alpha;
  } cases[] = {{0, true, 0x000000FF, 0x00FFFFFF, 256},
               {0, false, 0x00FF0000, 0x00000000, 256},
               {1, true, 0x000000FF, 0x00123456, 256},
               {2, true, 0, 0x00123456, 256},
               {2, false, 0, 0x00123456, 128}};
  for (const auto& c : cases) {
    auto* f = CreateComponent<TWPForm>(nullptr);
    auto* bar = new TCaptionBar(f);
    bar->SetParent(f);
    bar->SetColor(0x00123456);
    bar->Mode = c.Mode;
    f->SetCaptionControl(bar);
    f->SetCaption("Mixer");
    EXPECT_EQ(bar->Caption(), "Mixer");
    f->Perform(WM_NCACTIVATE, 1, 0);
    // The inactive cases are activated first, so the level has to come back from 1 to 0 rather
    // than stay where it began.
    if (!c.Active) f->Perform(WM_NCACTIVATE, 0, 0);
    EXPECT_EQ(bar->Level, c.Active ? 1.0f : 0.0f) << c.Mode;
    EXPECT_EQ(bar->Font, c.Font) << c.Mode << c.Active;
    EXPECT_EQ(bar->Color(), c.Color) << c.Mode << c.Active;
    EXPECT_EQ(bar->PaintAlpha(), c.Alpha) << c.Mode << c.Active;
    Free(f);
  }
  // The font is refreshed only when its colour changes.
  auto* f = CreateComponent<TWPForm>(nullptr);
  auto* bar = new TCaptionBar(f);
  bar->SetParent(f);
  f->SetCaptionControl(bar);
  // The first call turns the font from 0 to 0x000000FF; the second finds that colour already
  // there. The count runs from the control's creation, so SetCaptionControl must not add a change
  // of its own.
  f->ShowActiveLevel(1);
  f->ShowActiveLevel(1);
  EXPECT_EQ(bar->FontChanges, 1);
  Free(f);
}

}  // namespace
}  // namespace vb
