// Buttons and scrollers in their frame styles, up and down, composed by their paint root
// and held against golden pictures at 96 and 192 pixels per inch: the classic frames
// (whole pixels, with their bevel borders), the vector frames through the frame renderer
// with corners and borders, a caption and a glyph, and scrollers of every style with
// their tracks, knobs (one spanning a selection) and arrows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/MyTransBtn.h"
#include "controls/Numb.h"
#include "graphics/vector/DIBRenderer.h"
#include "tests/support/Golden.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestScreen.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

// A paint root with a plain backdrop.
class TBackdrop : public TQuickCustomControl {
 public:
  // Paint root makes this control compose its children, so every golden shows them over one known
  // colour instead of whatever lies behind.
  explicit TBackdrop(TComponent* owner) : TQuickCustomControl(owner) {
    SetPaintRoot(true);
    SetColor(0xD8D0C8);
  }
  // Fills the whole surface before the children are composed over it. With no surface there is
  // nothing to fill, so the call is a no-op.
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(Rect(0, 0, Width(), Height()), BackColorOf());
  }
  [[nodiscard]] uint32_t BackColorOf() const { return GetBackColor(); }
};

// Builds a fresh headless window system and foreign host window for each test, then lets Check
// build, scale, paint and compare one control tree per density. The font folders are shared by the
// whole suite, while Sys and Host belong to a single test. Check needs both, so it only works
// between SetUp and TearDown.
class ButtonGoldens : public ::testing::Test {
 protected:
  // Runs once before the first test. The font is installed as arial.ttf, which goes with the
  // "arial" that AddButton asks for, so captions don't depend on the machine's own fonts.
  static void SetUpTestSuite() {
    Fonts = std::make_unique<test::TFontFolders>("vb_button_golden");
    test::InstallFont(test::kLiberationSans, Fonts->Sys(), "arial.ttf");
  }
  static void TearDownTestSuite() { Fonts.reset(); }
  void SetUp() override {
    vec::InstallVectorRenderer();
    Fonts->StartUp();
    auto ws = std::make_unique<THeadlessWindowSystem>();
    // The raw pointer has to be taken before the move, because ws is empty afterwards and
    // Application holds the object.
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(0, 0, 800, 600));
  }
  // The host goes first, then pending messages are processed while the window system and fonts are
  // still up; the font unit shuts down last.
  void TearDown() override {
    Sys->DestroyForeignWindow(Host);
    Application().ProcessMessages();
    FontUnitShutDown();
  }
  // Composes root at each density into the golden of that name.
  void Check(const std::string& name, int width, int height, void (*build)(TBackdrop&)) {
    for (const int ppi : {96, 192}) {
      SCOPED_TRACE(ppi);
      // Metrics are started before any control is constructed, and shut down at the end of each
      // pass so that the second density starts afresh.
      test::DispMetricsStartUpAt(ppi);
      auto* root = new TBackdrop(nullptr);
      root->SetBounds(0, 0, width, height);
      build(*root);
      root->SetParentWindow(Host);
      ApplyDispMetrics(root);
      Application().ProcessMessages();
      // The size is read from root after ApplyDispMetrics and message processing, not from the
      // width and height arguments, so the picture follows whatever size the root has by then.
      TDIB surface(root->Width(), root->Height(), 32);
      PaintControlTo(*root, surface, 0, 0);
      // The classic device-context painters leave alpha 0 as the system does; the screen
      // ignores it, and so does the picture, so that it can be looked at.
      surface.SetOpaque(Rect(0, 0, surface.Width(), surface.Height()));
      // A non-fatal check: after a mismatch the root is still freed, the metrics are still shut
      // down and the other density is still compared. The name "scrollers" at 192 gives the file
      // scrollers-192.png.
      EXPECT_TRUE(
          vbtest::MatchesGolden(surface, VB_GOLDEN_DIR "/" + name + "-" + std::to_string(ppi) + ".png"));
      Free(root);
      DispMetricsShutDown();
    }
  }
  static inline std::unique_ptr<test::TFontFolders> Fonts;
  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
};

// The button is owned by root, so callers may drop the returned pointer. The parent is set last,
// once the look is complete.
TQuickBtn* AddButton(TBackdrop& root, TRect r, TBtnFrameStyle style, bool down, const char* caption) {
  auto* b = new TQuickBtn(&root);
  b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  b->SetStyle(style);
  b->SetFaceColor(0x9C8C7C);
  b->SetExtraColor(0x3080E0);
  b->QuickFont()->SetName("arial");
  b->QuickFont()->SetHeight(11);
  b->QuickFont()->SetColor(0x101010);
  b->SetButtonCaption(caption);
  b->SetFXType(FX_Blend);
  b->SetDown(down);
  b->SetParent(&root);
  return b;
}

TEST_F(ButtonGoldens, ClassicStylesUpAndDown) {
  // Check takes a plain function pointer, so this lambda cannot capture; its table of styles
  // therefore lives inside it.
  Check("buttons-classic", 196, 74, [](TBackdrop& root) {
    const TBtnFrameStyle styles[] = {FS_Gol3D,  FS_GolFlat,  FS_GolFlat2,   FS_GolGradient,
                                     FS_Raised, FS_Engraved, FS_Plain,      FS_FlatBorder,
                                     FS_Glass,  FS_Glass2,   FS_GolFlatOld, FS_Gol3D2};
    for (int i = 0; i < 12; ++i) {
      // Four columns by three rows, each cell an up and a down button side by side. For i = 5, col
      // and row are both 1: up starts at x 52, down at x 74, both at y 27.
      const int col = i % 4, row = i / 4;
      TQuickBtn* up = AddButton(root, Bounds(4 + col * 48, 4 + row * 23, 22, 20), styles[i], false, "");
      TQuickBtn* down = AddButton(root, Bounds(26 + col * 48, 4 + row * 23, 22, 20), styles[i], true, "");
      if (i == 0) {
        up->SetBorderStyle(bsSingle);  // a classic border around the frame
        down->SetBorderStyle(bsSingle);
      }
    }
  });
}

TEST_F(ButtonGoldens, VectorStylesWithCornersBordersAndCaptions) {
  Check("buttons-vector", 208, 132, [](TBackdrop& root) {
    const struct {
      TBtnFrameStyle style;
      uint8_t corners;
      TQuickBorderStyleEx border;
    } looks[] = {
        {FS_Sober, BC_Rounded_Medium, bsxDouble},
        {FS_SoberCombo, BC_Rounded_Light, bsxSingle},
        {FS_SoberFlat, BC_Square, bsxSingle | bsxOpaque},
        {FS_SoberGlass, BC_Rounded_Full, bsxSingle},
        {FS_Pad, BC_Pad_Medium, bsxSingle},
        {FS_TitleBar, BC_Balloon_Light, 0},
        {FS_SoberSunken, BC_Bean, bsxSingle},
        {FS_SoberOutline, BC_Rounded_Medium, bsxSingle},
        {FS_Channel, BC_Arrow_Out_H, bsxDouble},
        {FS_DistinctArrow, BC_Rounded_Light, bsxSingle},
        {FS_ColorBtn, BC_Drop_H, bsxSingle},
        {FS_Pad2Color, BC_Pad_Soft, bsxSingle | bsxGradient},
    };
    for (int i = 0; i < 12; ++i) {
      // Two columns of six rows. The last look, i = 11 with d = 1, starts at 156, 109 and ends at
      // 204, 128, leaving a margin of 4 in the 208 by 132 picture.
      const int col = i % 2, row = i / 2;
      for (int d = 0; d < 2; ++d) {
        TQuickBtn* b = AddButton(root, Bounds(4 + col * 102 + d * 50, 4 + row * 21, 48, 19), looks[i].style,
                                 d == 1, "Ab");
        b->SetAllCorners(looks[i].corners);
        b->SetBorderStyleEx(looks[i].border);
      }
    }
  });
}

TEST_F(ButtonGoldens, AGlyphBesideTheCaption) {
  Check("buttons-glyph", 120, 28, [](TBackdrop& root) {
    TQuickBtn* b = AddButton(root, Bounds(4, 4, 112, 20), FS_Sober, false, "Glyph");
    b->SetAllCorners(BC_Rounded_Medium);
    b->SetTextAlign(ttaLeft);
    // Two 12 by 12 halves in different colours, matching SetNumGlyphs(2). The white square lies in
    // the first half only, which makes the halves easy to tell apart in the picture.
    TDIBmp glyph(24, 12, 32);
    glyph.FillRect(Bounds(0, 0, 12, 12), 0xFF20A040);
    glyph.FillRect(Bounds(12, 0, 12, 12), 0xFFA02040);
    glyph.FillRect(Bounds(3, 3, 6, 6), 0xFFFFFFFF);
    glyph.SetOTCount(2);
    b->SetNumGlyphs(2);
    b->SetGlyph(&glyph);
  });
}

// Like AddButton, leaves ownership with root and sets the parent last; position, selection and
// orientation are left to the caller.
TNumBar* AddScroller(TBackdrop& root, TRect r, TQuickScrollerStyle style, TBtnFrameStyle btn,
                     TNumBarOptions options) {
  auto* s = new TNumBar(&root);
  s->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  s->SetOptions(options);
  s->SetStyle(style);
  s->SetBtnStyle(btn);
  s->SetColor(0xB0A8A0);
  s->SetParent(&root);
  return s;
}

TEST_F(ButtonGoldens, ScrollersInTheirStyles) {
  Check("scrollers", 200, 170, [](TBackdrop& root) {
    const struct {
      TQuickScrollerStyle style;
      TBtnFrameStyle btn;
      TNumBarOptions options;
    } looks[] = {
        {ssDefault, FS_GolFlat2, nbSlideKnob},
        {ssSimple, FS_GolFlat2, nbHideArrows | nbSlideKnob},
        {ssSimpleOpaque, FS_VectorTransparent, nbSlideKnob},
        {ssSimpleTransparent, FS_GolFlat2, nbHideArrows},
        {ssSober, FS_Sober, nbSlideKnob},
        {ssSoberOpaque, FS_SoberFlat, nbHideArrows | nbNoGrip},
        {ssArrowEnds, FS_Sober, nbHideArrows},
        {ssRoundedEnds, FS_SoberGlass, nbHideArrows | nbCanSelect},
    };
    for (int i = 0; i < 8; ++i) {
      TNumBar* s =
          AddScroller(root, Bounds(4, 4 + i * 20, 160, 17), looks[i].style, looks[i].btn, looks[i].options);
      s->SetPosition(10 + i * 10);
      // Only the last row carries nbCanSelect: its position is 80 and its selection length 30, set
      // in that order.
      if (looks[i].options & nbCanSelect) s->SetSelLength(30);
    }
    // Stands to the right of the rows, which end at x 164, and is the only scroller here with a
    // vertical orientation.
    TNumBar* v = AddScroller(root, Bounds(176, 4, 17, 150), ssDefault, FS_Raised, nbSlideKnob);
    v->SetOrientation(trVertical);
    v->SetPosition(70);
  });
}

}  // namespace
}  // namespace vb
