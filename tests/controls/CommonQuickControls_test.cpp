// The caption label on the headless window side: sizing from the aligned edge,
// ellipses, centring, transparency and clicks that fall through, embossed text,
// rounded backgrounds, and whole labels composed at three display densities
// against goldens.
#include "controls/CommonQuickControls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Golden.h"
#include "tests/support/TestFonts.h"
#include "tests/support/TestScreen.h"
#include "toolkit/Forms.h"
#include "toolkit/HeadlessWindows.h"

namespace vb {
namespace {

constexpr uint32_t kRootColour = 0xFF304860;  // surface form
constexpr uint32_t kBoxColour = 0xFF2040E0;

using TLog = std::vector<std::string>;

// A windowed paint root that fills what it is asked to paint with one colour.
class TPane : public TQuickCustomControl {
 public:
  explicit TPane(TComponent* owner) : TQuickCustomControl(owner) { SetPaintRoot(true); }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(s->GetClipRect(), kRootColour);
  }
};

// A solid windowless box that notes the presses it gets.
class TBox : public TQuickGraphicControl {
 public:
  TBox(TComponent* owner, TLog& log) : TQuickGraphicControl(owner), Log(log) {
    SetPaintFlags(PaintFlags() | qfNoFlicker);
  }
  void Paint() override {
    if (TDIB* s = QuickCanvas()->Surface()) s->FillRect(s->GetClipRect(), kBoxColour);
  }
  void MouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
    Log.push_back("box");
    TQuickGraphicControl::MouseDown(b, s, x, y);
  }
  TLog& Log;
};

// A label that notes the presses it gets.
class TNotedLabel : public TQuickLabel {
 public:
  TNotedLabel(TComponent* owner, TLog& log) : TQuickLabel(owner), Log(log) {}
  void MouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
    Log.push_back("label");
    TQuickLabel::MouseDown(b, s, x, y);
  }
  TLog& Log;
};

// A system font folder whose "arial.ttf" is Liberation Sans, its metric twin.
class LabelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Fonts = std::make_unique<test::TFontFolders>("vb_label_test");
    test::InstallFont(test::kLiberationSans, Fonts->Sys(), "arial.ttf");
  }
  static void TearDownTestSuite() { Fonts.reset(); }

  void SetUp() override {
    Fonts->StartUp();
    auto ws = std::make_unique<THeadlessWindowSystem>();
    Sys = ws.get();
    Application().SetWindowSystem(std::move(ws));
    Host = Sys->CreateForeignWindow(Bounds(100, 100, 400, 300));
    Root = new TPane(nullptr);
    Root->SetBounds(0, 0, 120, 40);
    Root->SetParentWindow(Host);
    Pump();
  }
  void TearDown() override {
    Free(Root);
    Sys->DestroyForeignWindow(Host);
    Pump();
    FontUnitShutDown();
  }

  TQuickLabel* Label(const std::string& caption, TRect bounds, TQuickLabelOptions options,
                     TAlignment alignment = taLeftJustify) {
    auto* l = new TQuickLabel(Root);
    l->SetParent(Root);
    l->SetBoundsRect(bounds);
    l->SetOptions(options);
    l->SetAlignment(alignment);
    l->SetColor(0xE0F0F8);  // toolkit form
    l->QuickFont()->SetName("arial");
    l->QuickFont()->SetHeight(14);
    l->QuickFont()->SetColor(0x202020);
    l->SetCaption(caption);
    return l;
  }
  std::unique_ptr<TDIB> Compose() {
    auto s = std::make_unique<TDIB>(Root->Width(), Root->Height(), 32);
    PaintControlTo(*Root, *s, 0, 0);
    return s;
  }
  // The picture of one control's bounds in a composed root.
  std::unique_ptr<TDIB> Picture(const TControl& c) {
    const auto all = Compose();
    auto s = std::make_unique<TDIB>(c.Width(), c.Height(), 32);
    for (int32_t y = 0; y < c.Height(); ++y)
      for (int32_t x = 0; x < c.Width(); ++x) s->WritePixel(x, y, all->ReadPixel(c.Left() + x, c.Top() + y));
    return s;
  }
  static bool SamePixels(const TDIB& a, const TDIB& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t y = 0; y < a.Height(); ++y)
      for (int32_t x = 0; x < a.Width(); ++x)
        if (a.ReadPixel(x, y) != b.ReadPixel(x, y)) return false;
    return true;
  }
  // The first row (from the top) holding a pixel of another colour than the background.
  static int32_t FirstInkRow(const TDIB& s, uint32_t background) {
    for (int32_t y = 0; y < s.Height(); ++y)
      for (int32_t x = 0; x < s.Width(); ++x)
        if (s.ReadPixel(x, y) != background) return y;
    return -1;
  }
  void Pump() { Application().ProcessMessages(); }

  static inline std::unique_ptr<test::TFontFolders> Fonts;
  THeadlessWindowSystem* Sys = nullptr;
  void* Host = nullptr;
  TPane* Root = nullptr;
};

constexpr uint32_t kLabelBack = 0xFFF8F0E0;  // 0xE0F0F8 in surface form

TEST_F(LabelTest, StartsAutoSizedNoFlickerAndSolid) {
  auto* l = new TQuickLabel(Root);
  EXPECT_EQ(l->Options(), loAutoSize);
  EXPECT_EQ(l->BoundsRect(), Bounds(0, 0, 64, 16));
  EXPECT_TRUE(l->NoFlicker());
  EXPECT_TRUE(l->HasQuickFont());
  EXPECT_EQ(l->TextOpacity(), 272);
  EXPECT_TRUE(l->PaintFlags() & qfSolid);
  // Without a face name in its font the label keeps its size whatever its caption.
  l->SetParent(Root);
  l->SetCaption("A caption much longer than sixty-four pixels");
  EXPECT_EQ(l->BoundsRect(), Bounds(0, 0, 64, 16));
}

// An auto-sized label keeps the edge its text is aligned to, or its centre.
TEST_F(LabelTest, AutoSizeGrowsAwayFromTheAlignedEdge) {
  struct TCase {
    const char* name;
    TAlignment alignment;
    TQuickLabelOptions options;
  } cases[] = {
      {"left", taLeftJustify, loAutoSize},
      {"right", taRightJustify, loAutoSize},
      {"centre", taCenter, loAutoSize},
      {"right, width only", taRightJustify, loAutoWidth},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TQuickLabel* l = Label("Pan", Bounds(40, 10, 30, 30), c.options, c.alignment);
    const TRect shortText = l->BoundsRect();
    l->SetCaption("Pan and volume");
    const TRect longText = l->BoundsRect();
    EXPECT_GT(longText.Width(), shortText.Width() + 20);
    EXPECT_EQ(longText.Top, shortText.Top);
    if (c.alignment == taLeftJustify) {
      EXPECT_EQ(longText.Left, shortText.Left);
    } else if (c.alignment == taRightJustify) {
      EXPECT_EQ(longText.Right, shortText.Right);
    } else {
      EXPECT_LE(std::abs((longText.Left + longText.Right) - (shortText.Left + shortText.Right)), 1);
    }
    if (c.options == loAutoWidth) {
      EXPECT_EQ(longText.Height(), 30);
    } else {
      EXPECT_LT(longText.Height(), 30);  // the height follows the text too
    }
    // The text is drawn where the label now lies: its left part is inked.
    const auto s = Picture(*l);
    EXPECT_GE(FirstInkRow(*s, kLabelBack), 0);
    Free(l);
  }
}

TEST_F(LabelTest, ShowDisabledAddsAPixelOfHeight) {
  TQuickLabel* plain = Label("Volume", Bounds(0, 0, 10, 10), loAutoSize);
  TQuickLabel* embossed = Label("Volume", Bounds(0, 20, 10, 10), loAutoSize | loShowDisabled);
  EXPECT_EQ(embossed->Height(), plain->Height() + 1);
  EXPECT_EQ(embossed->Width(), plain->Width());
}

// Scaling sizes an auto-sized label from its text at the new font height (not
// by scaling its old size), still from its aligned edge.
TEST_F(LabelTest, ScalingSizesTheLabelAgainFromItsText) {
  TQuickLabel* scaled = Label("Volume 0.0 dB", Bounds(2, 2, 10, 10), loAutoSize, taRightJustify);
  TQuickLabel* fresh = Label("Volume 0.0 dB", Bounds(2, 20, 10, 10), loAutoSize, taRightJustify);
  fresh->QuickFont()->SetHeight(21);
  const int32_t right = scaled->BoundsRect().Right;
  scaled->ChangeScale(3, 2);
  EXPECT_EQ(scaled->QuickFont()->Height(), 21.0f);
  EXPECT_EQ(scaled->Width(), fresh->Width());
  EXPECT_EQ(scaled->Height(), fresh->Height());
  EXPECT_EQ(scaled->BoundsRect().Right, MulDiv(right, 3, 2));
  EXPECT_EQ(scaled->GetRect_Outside(), fresh->GetRect_Outside());
}

// A transparent auto-sized label paints on its text's ink box only; a new
// caption invalidates the old and the new ink in the root.
TEST_F(LabelTest, TransparentOutsideIsTheInkBox) {
  TQuickLabel* l = Label("Pan", Bounds(10, 5, 10, 10), loAutoSize | loTransparent);
  const TRect ink = l->GetRect_Outside();
  EXPECT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Left, 0);
  EXPECT_LE(ink.Right, l->Width() + 1);
  EXPECT_GT(ink.Top, 0);  // capitals start below the layout box's top
  l->SetOptions(loAutoSize);
  EXPECT_EQ(l->GetRect_Outside().Intersect({0, 0, l->Width(), l->Height()}),
            Rect(0, 0, l->Width(), l->Height()));
  l->SetOptions(loAutoSize | loTransparent);
  Pump();  // everything painted: nothing waits
  ASSERT_EQ(Sys->InvalidRegion(Root->Handle()).Area(), 0);
  l->SetCaption("Pan law");
  const TRect now = l->GetRect_Outside();
  EXPECT_GT(now.Right, ink.Right + 10);
  const TRegion invalid = Sys->InvalidRegion(Root->Handle());
  EXPECT_TRUE(invalid.Contains({10 + ink.Left, 5 + ink.Top}));
  EXPECT_TRUE(invalid.Contains({10 + now.Right - 1, 5 + now.Bottom - 1}));
  EXPECT_FALSE(invalid.Contains({10 + now.Right + 2, 5}));
}

// A transparent label without clicks shows what lies below and lets a real
// press through to it; without loNoClicks the label takes the press.
TEST_F(LabelTest, TransparentNoClicksLetsThePressThrough) {
  TLog log;
  auto* box = new TBox(Root, log);
  box->SetBoundsRect(Bounds(10, 5, 60, 30));
  box->SetParent(Root);
  struct TCase {
    TQuickLabelOptions options;
    const char* pressed;
    uint32_t background;  // at the label's top-left pixel
  } cases[] = {
      {loTransparent | loNoClicks, "box", kBoxColour},
      {loTransparent, "label", kBoxColour},
      {loNoClicks, "box", kLabelBack},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.options);
    auto* l = new TNotedLabel(Root, log);
    l->SetParent(Root);
    l->SetBoundsRect(Bounds(20, 10, 40, 20));
    l->SetOptions(c.options);
    l->SetColor(0xE0F0F8);
    l->QuickFont()->SetName("arial");
    l->SetCaption("x");
    EXPECT_EQ((l->ControlStyle() & csNoStdEvents) != 0, (c.options & loNoClicks) != 0);
    const auto s = Compose();
    EXPECT_EQ(s->ReadPixel(20 + 30, 10 + 15), c.background);
    log.clear();
    Sys->MoveMouse({100 + 50, 100 + 25});
    Sys->PressButton(mbLeft);
    Sys->ReleaseButton(mbLeft);
    Pump();
    EXPECT_EQ(log, TLog{c.pressed});
    Free(l);
  }
}

TEST_F(LabelTest, HCenterForcesCentredText) {
  TQuickLabel* forced = Label("Mid", Bounds(0, 0, 100, 18), loHCenter, taLeftJustify);
  EXPECT_EQ(forced->Alignment(), taCenter);
  forced->SetAlignment(taRightJustify);
  EXPECT_EQ(forced->Alignment(), taCenter);  // still forced
  const auto drawn = Picture(*forced);
  forced->SetOptions(0);
  forced->SetAlignment(taCenter);
  EXPECT_TRUE(SamePixels(*drawn, *Picture(*forced)));
  forced->SetAlignment(taLeftJustify);
  EXPECT_FALSE(SamePixels(*drawn, *Picture(*forced)));
}

// A caption too long for a fixed-size label is cut and ends in an ellipsis:
// it draws exactly what the shortened caption with "…" draws.
TEST_F(LabelTest, EndEllipsisCutsTheCaption) {
  const std::string caption = "Balance and volume";
  TQuickLabel* cut = Label(caption, Bounds(0, 0, 70, 18), loEndEllipsis);
  EXPECT_EQ(cut->Width(), 70);
  const auto drawn = Picture(*cut);
  cut->SetOptions(0);
  EXPECT_FALSE(SamePixels(*drawn, *Picture(*cut)));  // without it the text runs on
  std::optional<size_t> shown;
  for (size_t n = 1; n < caption.size() && !shown; ++n) {
    cut->SetCaption(caption.substr(0, n) + "\xE2\x80\xA6");
    if (SamePixels(*drawn, *Picture(*cut))) shown = n;
  }
  ASSERT_TRUE(shown.has_value());
  EXPECT_GE(*shown, 4u);
}

TEST_F(LabelTest, TextFlagsFollowOptionsAndAlignment) {
  struct TCase {
    TQuickLabelOptions options;
    TAlignment alignment;
    uint32_t flags;
  } cases[] = {
      {0, taLeftJustify, 0x8000},
      {loVCenter, taRightJustify, 0x8000 | 0x1 | 0x18},
      {loVCenter | loVCenterUpper, taLeftJustify, 0x8000 | 0x20},
      {loKeepInside | loWordWrap, taLeftJustify, 0x8000 | 0x800 | 0x2000000},
      {loKeepInside, taCenter, 0x8000 | 0x2},  // keep-inside is not for centred text
      {loEndEllipsis | loPathEllipsis, taLeftJustify, 0x8000 | 0x40 | 0x100},
  };
  for (const TCase& c : cases) {
    TQuickLabel* l = Label("x", Bounds(0, 0, 40, 18), c.options, c.alignment);
    EXPECT_EQ(l->TextFlags(), c.flags) << c.options;
    Free(l);
  }
}

// Upper centring places the caption higher than plain centring (and lower than
// at the top); text at the top moves up a whole row unless loNoMoveUp.
TEST_F(LabelTest, VerticalPlacement) {
  TQuickLabel* l = Label("Volume", Bounds(0, 0, 80, 36), loVCenter | loNoMoveUp);
  const int32_t centred = FirstInkRow(*Picture(*l), kLabelBack);
  l->SetOptions(loVCenter | loVCenterUpper | loNoMoveUp);
  const int32_t upper = FirstInkRow(*Picture(*l), kLabelBack);
  l->SetOptions(loNoMoveUp);
  const int32_t top = FirstInkRow(*Picture(*l), kLabelBack);
  l->SetOptions(0);
  const int32_t raised = FirstInkRow(*Picture(*l), kLabelBack);
  EXPECT_GT(top, 0);
  EXPECT_LT(top, upper);
  EXPECT_LT(upper, centred);
  EXPECT_EQ(raised, top - 1);
}

// Embossed text on mid grey: the caption in the background lowered by
// nearest(0.5 × 86), over its copy raised by nearest(0.5 × 60).
TEST_F(LabelTest, ShowDisabledEmbossesFromTheBackground) {
  TQuickLabel* l = Label("Illl", Bounds(0, 0, 80, 38), loShowDisabled);
  l->SetColor(0x808080);
  l->QuickFont()->SetHeight(30);
  const auto s = Picture(*l);
  bool dark = false, light = false, black = false;
  for (int32_t y = 0; y < s->Height(); ++y)
    for (int32_t x = 0; x < s->Width(); ++x) {
      const uint32_t p = s->ReadPixel(x, y);
      dark |= p == 0xFF555555u;
      light |= p == 0xFF9E9E9Eu;
      black |= (p & 0xFFFFFF) < 0x555555u;
    }
  EXPECT_TRUE(dark);
  EXPECT_TRUE(light);
  EXPECT_FALSE(black);  // the font's own colour is not used
}

// Rounded corners show what lies below: the root's layer still covers them,
// while the band between the corners hides the root.
TEST_F(LabelTest, RoundedStylesLeaveTheirCornersToWhatLiesBelow) {
  struct TCase {
    TQuickLabelStyle style;
    bool topRound, bottomRound;
  } cases[] = {
      {QL_Square, false, false},       {QL_Rounded, true, true},       {QL_RoundedTop, true, false},
      {QL_RoundedBottom, false, true}, {QL_RoundedSubtle, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    TQuickLabel* l = Label("", Bounds(10, 10, 40, 20), 0);
    l->SetStyle(c.style);
    const auto s = Compose();
    EXPECT_EQ(s->ReadPixel(10, 10) != kLabelBack, c.topRound);
    EXPECT_EQ(s->ReadPixel(49, 10) != kLabelBack, c.topRound);
    EXPECT_EQ(s->ReadPixel(10, 29) != kLabelBack, c.bottomRound);
    EXPECT_EQ(s->ReadPixel(49, 29) != kLabelBack, c.bottomRound);
    EXPECT_EQ(s->ReadPixel(30, 20), kLabelBack);
    if (c.style == QL_Rounded) {
      EXPECT_EQ(s->ReadPixel(10, 10), kRootColour);  // radius 4: wholly outside
    }
    TQuickPaintList& list = Root->QuickCanvas()->PaintList();
    if (!list.Built()) BuildPaintList(*Root);
    const TQuickPaintList::TEntry* root = list.Find(Root);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->Region, nullptr);
    EXPECT_EQ(root->Region->Contains({10, 10}), c.topRound);
    EXPECT_EQ(root->Region->Contains({49, 29}), c.bottomRound);
    EXPECT_FALSE(root->Region->Contains({30, 20}));
    Free(l);
  }
}

// A small panel of labels (each alignment cut with an ellipsis, a path cut in
// the middle, an embossed rounded one, a transparent one) at three densities.
TEST_F(LabelTest, LabelsComposedAtThreeDensities) {
  for (const int ppi : {96, 144, 192}) {
    SCOPED_TRACE(ppi);
    test::DispMetricsStartUpOn(test::TScreenAt(ppi, 2160));
    Free(Root);
    Root = new TPane(nullptr);
    Root->SetBounds(0, 0, 112, 100);
    Root->SetParentWindow(Host);
    const char* title = "Balance and volume";
    Label(title, Bounds(4, 4, 70, 16), loEndEllipsis, taLeftJustify);
    Label(title, Bounds(4, 22, 70, 16), loEndEllipsis, taCenter);
    Label(title, Bounds(4, 40, 70, 16), loEndEllipsis | loVCenter, taRightJustify);
    Label("C:\\Plugins\\Velkan\\Balance.dll", Bounds(4, 58, 104, 16), loPathEllipsis, taLeftJustify);
    TQuickLabel* embossed = Label("Off", Bounds(80, 4, 28, 34), loShowDisabled | loVCenterUpper, taCenter);
    embossed->SetStyle(QL_Rounded);
    embossed->SetColor(0xA0A0A0);
    TQuickLabel* clear = Label("0.0 dB", Bounds(4, 78, 10, 10), loAutoSize | loTransparent, taLeftJustify);
    clear->QuickFont()->SetColor(0xF0F0F0);
    ApplyDispMetrics(Root);
    EXPECT_EQ(Root->Width(), 112 * ppi / 96);
    const auto s = Compose();
    EXPECT_TRUE(vbtest::MatchesGolden(*s, VB_GOLDEN_DIR "/labels_" + std::to_string(ppi) + ".png"));
    DispMetricsShutDown();
  }
}

}  // namespace
}  // namespace vb
