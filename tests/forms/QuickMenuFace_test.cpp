/*
 * Checks how a popup menu is measured, painted and steered by keys, without opening a window. Most
 * tests build items under a root item, let a TQuickMenuFace lay them out for a given look and
 * screen area, and then read its rectangles, ask it about keys or paint it on a bitmap. A layout
 * reflects the items as they were when Layout ran, so the tests call it again after changing them.
 * The font folders are shared by the suite, while the font unit and the root item are set up anew
 * for each test. Two tests stand apart from the face: the lookup of help topics and the lifetime
 * of the default look.
 */
#include "forms/QuickMenuFace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/controls/MenuFonts.h"
#include "tests/support/Golden.h"
#include "tests/support/TestFonts.h"

namespace vb {
namespace {

// Font folders with the menu's fonts (tests/controls/MenuFonts.h).
class MenuFaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Fonts = std::make_unique<test::TFontFolders>("vb_menu_face_test");
    test::CopyMenuFontStandIns(Fonts->Sys());
    test::CopyMenuFontStandIns(Fonts->Artwork());
  }
  static void TearDownTestSuite() { Fonts.reset(); }

  void SetUp() override {
    Fonts->StartUp();
    Root = std::make_unique<TMenuItem>(nullptr);
  }
  // Undoes SetUp in reverse order: the items go while the font unit is still up.
  void TearDown() override {
    Root.reset();
    FontUnitShutDown();
  }

  // Makes an item without an owner and adds it to the parent, or to Root when none is given. The
  // pointer returned is for further set-up only: the menu tree holds the item, and the tests never
  // free it.
  TQuickMenuItem* Add(const std::string& caption, TQuickMenuItemFlags flags = 0,
                      TMenuItem* parent = nullptr) {
    auto* i = new TQuickMenuItem(nullptr);
    i->SetCaption(caption);
    i->SetFlags(flags);
    (parent ? parent : Root.get())->Add(i);
    return i;
  }

  // The knob menu with host entries and the other kinds of item.
  void FillKnobMenu() {
    // The goldens are pictures of this list, so changing an item, its state or its place calls for
    // new pictures at both densities.
    Add("&Reset");
    Add("-");
    Add("-Host entries");
    Add("Automate");
    Add("Link to &controller")->SetChecked(true);
    Add("Not available")->SetEnabled(false);
    TQuickMenuItem* radio = Add("Radio on");
    radio->SetRadioItem(true);
    radio->SetChecked(true);
    TQuickMenuItem* sub = Add("More");
    Add("Inside", 0, sub);
    Add("Copy value")->SetShortCut(0x4000 | 'C');
    // The high half of the index names the character beside the caption and the low half the one
    // in the gutter; a low half of 0xFFFF means no gutter character.
    Add("Star")->SetImageIndex(0x0068006B);  // non-negative: the star "h" beside, "k" small in the gutter
    // Negative: beside only; the glyph font has no U+FB01, so its missing-character box.
    Add("Ligature")->SetImageIndex(static_cast<int32_t>(0xFB01FFFFu));
  }

  static std::unique_ptr<test::TFontFolders> Fonts;
  std::unique_ptr<TMenuItem> Root;
};
std::unique_ptr<test::TFontFolders> MenuFaceTest::Fonts;

constexpr TRect kScreen{0, 0, 1600, 1000};

TEST_F(MenuFaceTest, MeasuresItemsAndSeparators) {
  TQuickMenuProp look(1);
  look.SetInnerMarginsForAnimationLevel(2);
  Add("&Reset");
  Add("-");
  Add("-Host entries");
  Add("-Shortened", qmfEndEllipsis);
  Add("-", qmfNormalCaption);
  TQuickMenuFace face(look);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  const auto& it = face.Items();
  ASSERT_EQ(it.size(), 5u);
  const int row = look.ItemHeight();
  EXPECT_GT(row, 11);
  EXPECT_EQ(it[0].Rect.Height(), row);
  EXPECT_EQ(it[1].Separator, TMenuSeparatorKind::Plain);
  EXPECT_EQ(it[1].Rect.Height(), 7);  // 3 + 1 + 3
  EXPECT_FALSE(it[1].Selectable);
  EXPECT_EQ(it[2].Separator, TMenuSeparatorKind::Titled);
  EXPECT_EQ(it[2].Rect.Height(), look.TitledSeparatorHeight());
  EXPECT_EQ(it[4].Separator, TMenuSeparatorKind::None) << "a normal caption is never a separator";
  EXPECT_TRUE(it[4].Selectable);
  // Items are stacked from the border down, one column, as wide as the widest caption.
  EXPECT_EQ(it[0].Rect.Top, look.Sizes.Border);
  EXPECT_EQ(it[1].Rect.Top, it[0].Rect.Bottom);
  ASSERT_EQ(face.Columns().size(), 1u);
  EXPECT_TRUE(face.GutterShown()) << "poHideGutter is off";
  EXPECT_EQ(face.GutterWidth(), 16);
  EXPECT_EQ(face.ArrowWidth(), 16);
  EXPECT_EQ(face.Width(), 2 * 2 + face.Columns()[0].Width);
  // The borders of 2 above and below, two full rows (Reset and the dash with a normal caption),
  // the plain separator of 7 and the two titled separators.
  EXPECT_EQ(face.Height(), 2 * 2 + 2 * row + 7 + 2 * look.TitledSeparatorHeight());

  // A hidden gutter and arrow column are 3 and 8 pixels wide unless an item needs them.
  face.Layout(*Root, poHideGutter | poHideSubArrows, kScreen, false);
  EXPECT_EQ(face.GutterWidth(), 3);
  EXPECT_EQ(face.ArrowWidth(), 8);
  // A check mark needs the gutter, which then gets its full 16 pixels in spite of poHideGutter.
  // The width is worked out by Layout, hence the new call.
  Root->Items(0)->SetChecked(true);
  face.Layout(*Root, poHideGutter | poHideSubArrows, kScreen, false);
  EXPECT_EQ(face.GutterWidth(), 16);
}

TEST_F(MenuFaceTest, ImageCharactersWidenTheImageColumn) {
  TQuickMenuProp look(1);
  Add("Plain");
  TQuickMenuFace face(look);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  EXPECT_EQ(face.ImageColumn(), 0);
  const int plainWidth = face.Width();
  // Negative, a character in the high half and no gutter code: the character beside the caption.
  Add("Star")->SetImageIndex(static_cast<int32_t>(0xE001FFFFu));
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  EXPECT_GE(face.ImageColumn(), look.Sizes.ImagePadding);
  // A wider character widens the column further.
  const int narrow = face.ImageColumn();
  Add("Wide")->SetImageIndex(static_cast<int32_t>(0x0057FFFFu | 0x80000000u));  // 0x8057
  // Non-negative: "a" beside (a whole glyph box, wider than a missing character's box), 'A'
  // in the gutter.
  Root->Items(2)->SetImageIndex(0x0061'0041);
  // The third item is measured with the index set just above: 0x0061 goes beside the caption and
  // 0x0041 in the gutter, which brings the gutter back although the options hide it.
  face.Layout(*Root, poHideGutter, kScreen, false);
  EXPECT_GT(face.ImageColumn(), narrow);
  EXPECT_TRUE(face.GutterShown()) << "a gutter code shows the gutter";
  EXPECT_GT(face.Width(), plainWidth);
}

TEST_F(MenuFaceTest, LongMenusBreakIntoColumnsAndScroll) {
  TQuickMenuProp look(1);
  for (int i = 0; i < 30; ++i) Add("Entry number " + std::to_string(i));
  look.SetInnerMarginsForAnimationLevel(2);
  TQuickMenuFace face(look);
  const int row = look.ItemHeight();
  // Room for ten rows: the scroll bar's height and the borders come off first.
  const TRect area{0, 0, 1600, 10 * row + 4 + look.Sizes.ScrollBarHeight};
  face.Layout(*Root, kDefaultPopupOptions, area, false);
  ASSERT_EQ(face.Columns().size(), 3u);
  EXPECT_EQ(face.Columns()[1].FirstItem, 10);
  EXPECT_EQ(face.Items()[10].Rect.Top, face.Items()[0].Rect.Top);
  EXPECT_FALSE(face.ScrollBarShown());
  // Columns that follow on from a full one: the larger padding apart (margins 0 at animation level 2).
  const auto& c = face.Columns();
  EXPECT_EQ(c[1].Left, c[0].Left + c[0].Width + look.Sizes.SeparatorGap);
  // Too wide for the screen: narrower, with the scroll bar.
  const TRect narrow{0, 0, c[0].Width + 40, area.Bottom};
  // The area holds one column and 40 pixels more, while the menu needs three columns, so the rest
  // can only be reached by scrolling.
  face.Layout(*Root, kDefaultPopupOptions, narrow, false);
  EXPECT_TRUE(face.ScrollBarShown());
  EXPECT_EQ(face.Width(), narrow.Width());
  EXPECT_GT(face.ScrollRange(), 0);
  const int atZero = face.ItemAt({10, face.Items()[0].Rect.Top + 2});
  EXPECT_EQ(atZero, 0);
  // An offset beyond the range is cut back to its end. The point that hit entry 0 before now lies
  // over a later column.
  face.SetScrollOffset(face.ScrollRange() + 100);
  EXPECT_EQ(face.ScrollOffset(), face.ScrollRange());
  EXPECT_NE(face.ItemAt({10, face.Items()[0].Rect.Top + 2}), 0);
  // A column break starts a column by itself.
  Root->Clear();
  Add("A");
  Add("B")->SetBreak(mbBarBreak);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  ASSERT_EQ(face.Columns().size(), 2u);
  // A break asked for by an item sets the columns ColumnGap apart, unlike the SeparatorGap between
  // columns that merely ran out of height.
  EXPECT_EQ(face.Columns()[1].Left, face.Columns()[0].Left + face.Columns()[0].Width + look.Sizes.ColumnGap);
  // poSingleColumn in the root window: columns of one width, at least the minimum.
  face.Layout(*Root, kDefaultPopupOptions | poSingleColumn, kScreen, false, 150);
  // Both captions are narrower than the minimum of 150, so both columns get just that. The face
  // shows one column at a time, and its width counts only one.
  EXPECT_EQ(face.Columns()[0].Width, 150);
  EXPECT_EQ(face.Columns()[1].Width, 150);
  EXPECT_TRUE(face.ScrollBarShown());
  EXPECT_EQ(face.Width(), 2 * look.Sizes.Border + 150);
}

TEST_F(MenuFaceTest, KeysMoveBetweenItemsAndColumns) {
  TQuickMenuProp look(1);
  for (const char* c : {"One", "Two", "Three", "Four", "Five"}) Add(c);
  TQuickMenuFace face(look);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  face.SetHighlighted(0);
  // Key returns a verdict and leaves the highlight where it is, so the calls below also start from
  // item 0. A page is three items here: down gives 3, and up wraps round the five items to 0 - 3 +
  // 5 = 2.
  TMenuKeyVerdict v = face.Key(0x22, 0, false, false);  // Page Down
  EXPECT_EQ(v.Action, TMenuKeyAction::Highlight);
  EXPECT_EQ(v.Item, 3);
  EXPECT_EQ(face.Key(0x21, 0, false, false).Item, 2);  // Page Up
  EXPECT_EQ(face.Key(0x26, 0, false, false).Item, 4);  // Up wraps
  EXPECT_EQ(face.Key(0x23, 0, false, false).Item, 4);  // End
  EXPECT_EQ(face.Key(0x0D, 0, false, false).Action, TMenuKeyAction::Choose);
  EXPECT_EQ(face.Key(0x1B, 0, false, false).Action, TMenuKeyAction::CloseWindow);
  EXPECT_EQ(face.Key(0x25, 0, true, false).Action, TMenuKeyAction::CloseWindow) << "Left closes a submenu";
  // Letters: "T" is shared (highlight), "F" too, "O" chooses One.
  v = face.Key('T', U't', false, false);
  // Two and Three both start with T, so the letter only moves the highlight, to the first of them
  // after the current item. A letter that fits a single item chooses it at once, as O does next.
  EXPECT_EQ(v.Action, TMenuKeyAction::Highlight);
  EXPECT_EQ(v.Item, 1);
  v = face.Key('O', 0, false, false);
  EXPECT_EQ(v.Action, TMenuKeyAction::Choose);
  EXPECT_EQ(v.Item, 0);
  // qmfNoClick: Enter does nothing.
  static_cast<TQuickMenuItem*>(Root->Items(0))->SetFlags(qmfNoClick);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  face.SetHighlighted(0);
  EXPECT_EQ(face.Key(0x0D, 0, false, false).Action, TMenuKeyAction::None);

  // Right on an item with sub-items opens it; otherwise the next column at the same height.
  Add("Sub");
  Add("Inside", 0, Root->Items(5));
  Root->Items(3)->SetBreak(mbBreak);
  // The break on Four gives two columns of three, with One beside Four, Two beside Five and Three
  // beside Sub. Left and Right move along these rows.
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  face.SetHighlighted(1);
  v = face.Key(0x27, 0, false, false);
  EXPECT_EQ(v.Item, 4) << "Two sits at the height of Five";
  face.SetHighlighted(5);
  EXPECT_EQ(face.Key(0x27, 0, false, false).Action, TMenuKeyAction::OpenSubmenu);
  face.SetHighlighted(3);
  v = face.Key(0x25, 0, false, false);
  EXPECT_EQ(v.Item, 0);
  v = face.Key(0x25, 0, true, false);
  EXPECT_EQ(v.Item, 0) << "moving to the first column is no wrap";
  face.SetHighlighted(0);
  EXPECT_EQ(face.Key(0x25, 0, true, false).Action, TMenuKeyAction::CloseWindow) << "wrapping in a submenu";
}

// The surface of a face: opaque white outside it shows what is left untouched.
std::unique_ptr<TDIB> Surface(const TQuickMenuFace& face) {
  auto s = std::make_unique<TDIB>(face.Width(), face.Height(), 32);
  s->FillRect({0, 0, face.Width(), face.Height()}, 0xFFFFFFFF);
  return s;
}

TEST_F(MenuFaceTest, HighlightedItemSlidesRight) {
  TQuickMenuProp look(2);
  Add("&Reset");
  Add("Other");
  TQuickMenuFace face(look);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  face.SetHighlighted(0);
  auto rest = Surface(face);
  face.Paint(*rest, 2, 255);
  // The first number shifts the highlighted item's content right by 2 pixels, so the pixel at x +
  // 2 in this picture must equal the one at x in the resting picture. The gutter and the arrow
  // column are left out of the comparison.
  face.SetItemAnimation(0, {2, 0});
  auto lit = Surface(face);
  face.Paint(*lit, 2, 255);
  const TRect r = face.ItemRect(0);
  const int left = r.Left + face.GutterWidth();
  int inked = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = left; x < r.Right - face.ArrowWidth() - 2; ++x) {
      ASSERT_EQ(lit->ReadPixel(x + 2, y), rest->ReadPixel(x, y)) << x << "," << y;
      // Counts pixels that differ from the background; without this an empty row would pass the
      // comparison too.
      inked += rest->ReadPixel(x, y) != rest->ReadPixel(left, r.Top);
    }
  EXPECT_GT(inked, 20) << "the caption was drawn";
  const TRect o = face.ItemRect(1);
  for (int y = o.Top; y < o.Bottom; ++y)
    for (int x = o.Left; x < o.Right; ++x) ASSERT_EQ(lit->ReadPixel(x, y), rest->ReadPixel(x, y));
  // Settled at animation level 3: 1.75 s.
  for (int i = 0; i < 400 && face.StepAnimations(0.9, 0.9, 0.9, 0.9); ++i) {
  }
  // The settled shift is 1.75 times the look's scale, which is 2 here. The loop's limit of 400
  // steps only keeps it from running on if the animation never settles.
  EXPECT_EQ(face.Items()[0].Anim.Highlight, 3.5);
  EXPECT_EQ(face.Items()[1].Anim.Highlight, 0);
}

TEST_F(MenuFaceTest, OpacityScalesEveryPixel) {
  TQuickMenuProp look(1);
  Add("&Reset");
  TQuickMenuFace face(look);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  auto full = Surface(face), faded = Surface(face);
  face.Paint(*full, 2, 255);
  face.Paint(*faded, 2, 128);
  for (int y = 0; y < face.Height(); ++y)
    for (int x = 0; x < face.Width(); ++x) {
      const uint32_t a = full->ReadPixel(x, y), b = faded->ReadPixel(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int(a >> shift) & 0xFF, cb = int(b >> shift) & 0xFF;
        // Alpha is checked like the colours. A full channel of 100 should come to (100 * 128 +
        // 127) / 255 = 50, and a difference of 1 is allowed for rounding. The surface starts
        // opaque white, so painting has to replace what is there, not blend over it.
        ASSERT_LE(std::abs(cb - (ca * 128 + 127) / 255), 1) << x << "," << y;
      }
      if (a >> 24 == 255) {
        ASSERT_EQ(b >> 24, 128u);
      }
    }
}

TEST_F(MenuFaceTest, AChosenItemsCopyIsItsPartOfThePaintedFace) {
  TQuickMenuProp look(1);
  look.SetInnerMarginsForAnimationLevel(3);
  Add("&Reset");
  // Hidden items keep their index, so Alpha is item 2 although only Reset is visible before it.
  Add("-")->SetVisible(false);
  Add("Alpha");
  Add("Hidden")->SetVisible(false);
  TQuickMenuFace face(look);
  face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
  face.SetHighlighted(2);
  face.SetItemAnimation(2, {1.75, 0});
  auto whole = Surface(face);
  face.Paint(*whole, 3, 255);
  TRect r;
  const std::unique_ptr<TDIB> copy = face.PaintItemCopy(2, 3, r);
  ASSERT_TRUE(copy);
  EXPECT_EQ(r, face.ItemRect(2));  // the item lies inside the frame
  ASSERT_EQ(copy->Width(), r.Width());
  ASSERT_EQ(copy->Height(), r.Height());
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x)
      ASSERT_EQ(copy->ReadPixel(x, y), whole->ReadPixel(r.Left + x, r.Top + y)) << x << "," << y;
  // The highlight is in the copy, opaque.
  EXPECT_EQ(copy->ReadPixel(0, 0) >> 24, 255u);
  EXPECT_NE(copy->ReadPixel(0, 0), whole->ReadPixel(face.ItemRect(0).Left, face.ItemRect(0).Top));
  // Hidden items and indexes out of range give nothing.
  for (int index : {1, 3, -1, 4}) {
    SCOPED_TRACE(index);
    // Items 1 and 3 are hidden, and -1 and 4 lie just outside the four items. The rectangle still
    // holds Alpha's place before the first call, so this also shows that a failed call empties it.
    EXPECT_FALSE(face.PaintItemCopy(index, 3, r));
    EXPECT_TRUE(r.IsEmpty());
  }
}

TEST(QuickMenuHelp, AnItemsTopicIsItsOwnElseItsParentsElseTheMenus) {
  TMenu menu(nullptr);
  auto* top = new TMenuItem(&menu);
  auto* sub = new TMenuItem(&menu);
  auto* leaf = new TMenuItem(&menu);
  menu.Items()->Add(top);
  top->Add(sub);
  sub->Add(leaf);
  // A topic of 0 means none, and the search goes on to the parent and at last to the menu; any
  // other value, negative ones included, ends it.
  struct TCase {
    const char* Name;
    THelpContext Menu, Top, Sub, Leaf;
    const TMenuItem* Item;
    THelpContext Expected;
  };
  const TCase cases[] = {
      {"own", 1, 2, 3, 4, leaf, 4},
      {"parent", 1, 2, 3, 0, leaf, 3},
      {"grandparent", 1, 2, 0, 0, leaf, 2},
      {"menu", 1, 0, 0, 0, leaf, 1},
      {"none", 0, 0, 0, 0, leaf, 0},
      {"no item: the menu", 5, 2, 3, 4, nullptr, 5},
      {"negative is a topic", 1, 2, 3, -4, leaf, -4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    menu.SetHelpContext(c.Menu);
    top->SetHelpContext(c.Top);
    sub->SetHelpContext(c.Sub);
    leaf->SetHelpContext(c.Leaf);
    EXPECT_EQ(MenuHelpContext(c.Item, &menu), c.Expected);
  }
  // Relies on the last row of the table, which leaves the leaf's topic at -4. Without a menu the
  // item's own topic still counts, and with no topic along the way the answer is 0.
  EXPECT_EQ(MenuHelpContext(leaf, nullptr), -4);
  leaf->SetHelpContext(0);
  top->SetHelpContext(0);
  sub->SetHelpContext(0);
  EXPECT_EQ(MenuHelpContext(leaf, nullptr), 0);
}

TEST(QuickMenuUnit, ItsEndFreesTheDefaultLookWhichTheNextUseMakesAnew) {
  // The value 17 only has to differ from the default of 255: reading 255 after the look was freed
  // proves that a new one was made.
  DefaultMenuProp().Opacity = 17;
  FreeDefaultMenuProp();
  EXPECT_EQ(DefaultMenuProp().Opacity, 255);
  FreeDefaultMenuProp();
}

TEST_F(MenuFaceTest, KnobMenuGoldens) {
  for (int ppi : {96, 192}) {
    SCOPED_TRACE(ppi);
    Root->Clear();
    TQuickMenuProp look(ppi / 96.0);
    look.SetInnerMarginsForAnimationLevel(3);
    FillKnobMenu();
    TQuickMenuFace face(look);
    face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
    face.SetHighlighted(0);
    // Sets the highlight to its settled shift, 1.75 pixels at 96 and 3.5 at 192, so that the
    // picture does not depend on how many animation steps have run.
    face.SetItemAnimation(0, {1.75 * look.Sizes.S, 0});
    auto s = Surface(face);
    face.Paint(*s, 3, 255);
    EXPECT_TRUE(vbtest::MatchesGolden(*s, VB_GOLDEN_DIR "/knobmenu_" + std::to_string(ppi) + ".png"));
    // Without host entries: "&Reset" and the hidden separator.
    Root->Clear();
    Add("&Reset");
    Add("-")->SetVisible(false);
    face.Layout(*Root, kDefaultPopupOptions, kScreen, false);
    // The surface takes its size from the face, so it has to be made after the new layout, which
    // is smaller than the full menu's.
    auto alone = Surface(face);
    face.Paint(*alone, 3, 255);
    EXPECT_TRUE(
        vbtest::MatchesGolden(*alone, VB_GOLDEN_DIR "/knobmenu_reset_" + std::to_string(ppi) + ".png"));
  }
}

}  // namespace
}  // namespace vb
