/*
 * Checks the decision rules of a popup menu as plain computations: option bits, colours, sizes,
 * opacities, gutter glyphs, captions, key matching, mouse handling and animation steps. No window
 * is created; tests hand in numbers, captions and hit results and compare what comes back, often
 * from a table of cases. Most rules are free functions without memory. TPopupMouseRules is the
 * stateful one: Open starts a session, then Move, Press and Release update it and return a
 * TMouseVerdict saying what the caller should do, so the order of those calls matters.
 */
#include "forms/QuickMenuRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vb {
namespace {

TEST(QuickMenuRules, OptionsAndFlagsAreBitsOfTheirOrdinals) {
  EXPECT_EQ(kDefaultPopupOptions, (1u << 2) | (1u << 4));
  EXPECT_EQ(poEatClicks, 1u << 6);
  EXPECT_EQ(qmfNoClose, 1u << 8);
  EXPECT_EQ(qmfCloseOnAutoCheck, 1u << 9);
}

TEST(QuickMenuRules, DefaultColoursAndTint) {
  const TQuickMenuColors c = MakeMenuColors();
  EXPECT_EQ(c.Background, 0xC7C2B9u);
  EXPECT_EQ(c.Highlight, 0x756C5Eu);
  // Highlight supplies the bytes: 0x75 + 136 = 0xFD, 0x6C + 136 = 0xF4 and 0x5E + 136 = 0xE6.
  EXPECT_EQ(c.HighlightText, 0xFDF4E6u);  // + 136, saturated
  // 0xB9 + ((0x5E - 0xB9) * 110 shr 8) = 185 + (-10010 shr 8) = 185 - 40 = 145: the shift
  // floors.
  EXPECT_EQ(c.DisabledText & 0xFF, 145u);
  EXPECT_EQ(c.SeparatorLine, c.DisabledText);
  // Separator text is the separator line colour lightened by 68, so a change to the disabled text
  // formula moves this value too.
  EXPECT_EQ(c.SeparatorText & 0xFF, 145u + 68);
  EXPECT_EQ(c.Shadow, 0x1F1A11u);  // background - 168
  // The same blend as the disabled text with weight 32 instead of 110: (0x5E - 0xB9) * 32 = -2912.
  // Dividing by 256 gives -11.375, which the shift floors to -12.
  EXPECT_EQ(c.Line & 0xFF, 0xB9u - 12);  // -2912 shr 8 = -12
  EXPECT_EQ(c.HighlightText >> 24, 0u) << "no alpha byte sneaks into a toolkit colour";

  // A tint replaces the background and recomputes the shadow from it, while highlight and text
  // stay as they were. The shadow bytes would be 136 - 168, 131 - 168 and 122 - 168, all negative,
  // so they stop at 0 instead of wrapping.
  const TQuickMenuColors t = TintMenuColors(c, 0x88837A);
  EXPECT_EQ(t.Background, 0x88837Au);
  EXPECT_EQ(t.Shadow, 0x000000u);
  EXPECT_EQ(t.Highlight, c.Highlight);
  EXPECT_EQ(t.Text, c.Text);
  // The surface format has red and blue the other way round from the toolkit colour and needs an
  // opaque alpha byte, so 75 6C 5E turns into FF 5E 6C 75.
  EXPECT_EQ(MenuSurfaceColour(0x756C5E), 0xFF5E6C75u);
}

TEST(QuickMenuRules, SizesFollowTheScale) {
  struct Case {
    double Scale;
    int Font, Small, Shortcut, Glyph, Border, Gap, Line, SepHeight, Padding;
  };
  // Fonts and boxes have different lower limits. At 0.5 the font still shrinks, 11 * 0.8181818 =
  // 9, while the glyph box stays at 16. Above 1 the shortcut font grows more slowly than the main
  // one: 26 against 33 at scale 3.
  const Case cases[] = {
      {1.0, 11, 9, 11, 16, 2, 1, 1, 7, 8},
      {0.5, 9, 7, 9, 16, 2, 1, 1, 7, 8},  // s never below 0.8181818, s' never below 1
      {2.0, 22, 18, 18, 32, 3, 1, 1, 13, 16},
      {3.0, 33, 27, 26, 48, 4, 2, 1, 19, 24},
  };
  for (const Case& k : cases) {
    const TQuickMenuSizes z = MakeMenuSizes(k.Scale);
    SCOPED_TRACE(k.Scale);
    EXPECT_EQ(z.FontHeight, k.Font);
    EXPECT_EQ(z.SmallFontHeight, k.Small);
    EXPECT_EQ(z.ShortcutFontHeight, k.Shortcut);
    EXPECT_EQ(z.GlyphBox, k.Glyph);
    EXPECT_EQ(z.Border, k.Border);
    EXPECT_EQ(z.ColumnGap, k.Gap);
    EXPECT_EQ(z.SeparatorLine, k.Line);
    EXPECT_EQ(z.PlainSeparatorHeight(), k.SepHeight);
    EXPECT_EQ(z.ImagePadding, k.Padding);
  }
}

TEST(QuickMenuRules, TransparencyLevelsAndOpacities) {
  EXPECT_EQ(MenuTransparencyLevelFor(false, 3, true, true), 0);
  EXPECT_EQ(MenuTransparencyLevelFor(true, 0, true, true), 0);
  EXPECT_EQ(MenuTransparencyLevelFor(true, 2, true, true), 2);
  // With the third argument true, a false fourth argument cancels the level; with both false, as
  // in the next check, level 2 comes back as 1.
  EXPECT_EQ(MenuTransparencyLevelFor(true, 2, true, false), 0);
  EXPECT_EQ(MenuTransparencyLevelFor(true, 2, false, false), 1);
  EXPECT_EQ(MenuOpacityFor(0), 255);
  EXPECT_EQ(MenuOpacityFor(2), 251);
  // Five windows, the third active: the two behind it lose 40 each, never below 40.
  EXPECT_EQ(LevelOpacities(5, 2, 251), (std::vector<int>{171, 211, 251, 251, 251}));
  // Counting back from the active sixth window gives 120, 80, 40; the next would be 0, so the
  // floor of 40 holds for the remaining three.
  EXPECT_EQ(LevelOpacities(6, 5, 120), (std::vector<int>{40, 40, 40, 40, 80, 120}));
  // A factor applied once per 16 ms frame that leaves 1 % of the distance after the given time.
  // For 400 ms that is 25 frames at about 0.832; the false variant takes 1800 ms at about 0.960 a
  // frame.
  EXPECT_NEAR(OpacityFactor(16, true), std::pow(0.01, 16.0 / 400), 1e-12);
  EXPECT_NEAR(OpacityFactor(16, false), std::pow(0.01, 16.0 / 1800), 1e-12);
}

// ImageIndex: low half the gutter code, high half the image character.
TEST(QuickMenuRules, GutterGlyphRules) {
  struct Case {
    const char* What;
    // After the image index the rows fill in checked, radio, auto-check, enabled and draggable, in
    // that order. Enabled has to default to true: the short unchecked auto-check row expects a
    // glyph, and the row that sets it to false expects none.
    TGlyphItemState Item;
    // The index and the glyph list are separate results. A disabled unchecked auto-check item
    // keeps index 1 but draws nothing, and a checked radio item has one index but two glyphs.
    int Index;
    std::u16string Chars;
    std::vector<int> Opacities;
  };
  const int32_t imageOnly = static_cast<int32_t>(0xE001FFFFu);  // negative, character 0xE001, no code
  const Case cases[] = {
      {"plain", {-1}, -1, u"", {}},
      {"checked", {-1, true}, 1, u"b", {256}},
      {"unchecked auto-check", {-1, false, false, true}, 1, u"c", {72}},
      {"unchecked auto-check disabled", {-1, false, false, true, false}, 1, u"", {}},
      {"checked radio", {-1, true, true}, 9, u"jl", {72, 256}},
      {"unchecked radio auto-check", {-1, false, true, true}, 9, u"j", {72}},
      {"unchecked radio", {-1, false, true}, -1, u"", {}},
      {"draggable", {-1, true, false, false, true, true}, 3, u"d", {256}},
      {"image character only", {imageOnly}, -1, u"", {}},
      {"gutter code 5", {static_cast<int32_t>(0xFFFF0005u)}, 5, u"f", {256}},
      {"gutter code clamped", {static_cast<int32_t>(0xFFFF0040u)}, 12, std::u16string(1, u'\x40'), {256}},
      {"non-negative: small glyph", {0x00410042}, 12, u"B", {256}},
      {"non-negative auto-check", {0x00410042, false, false, true}, 12, u"B", {112}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.What);
    EXPECT_EQ(GutterIndex(k.Item), k.Index);
    const TGutterGlyphs g = GutterGlyphsFor(k.Item);
    std::u16string chars;
    std::vector<int> ops;
    // Only the first Count entries are read. Opacities run to 256 here, not 255, so 72 is a little
    // over a quarter.
    for (int i = 0; i < g.Count; ++i) chars += g.Glyph[i].Char, ops.push_back(g.Glyph[i].Opacity);
    EXPECT_EQ(chars, k.Chars);
    EXPECT_EQ(ops, k.Opacities);
    // Index 12 marks a small glyph whose character is the low half of the image index itself, as
    // 0x00410042 gives B. Lower indices map to letters counted from a, as 5 gives f.
    if (k.Index == 12) {
      EXPECT_TRUE(g.Glyph[0].Small);
    }
  }
  EXPECT_EQ(ImageCharOf(imageOnly), u'\xE001');
  // A high half of 0xFFFF means no image character and is reported as 0, not as character 0xFFFF.
  EXPECT_EQ(ImageCharOf(-1), 0);
  EXPECT_EQ(ImageCharOf(0x00410042), u'A');
  // An image character by itself does not ask for a gutter.
  EXPECT_FALSE(NeedsGutter({imageOnly}));
  EXPECT_TRUE(NeedsGutter({static_cast<int32_t>(0xFFFF0005u)}));
  // An unchecked radio item reserves the gutter although its index is -1 and it draws no glyph
  // there.
  EXPECT_TRUE(NeedsGutter({-1, false, true}));
}

TEST(QuickMenuRules, CaptionsAndAccelerators) {
  EXPECT_EQ(AcceleratorOf("&Reset"), U'r');
  EXPECT_EQ(AcceleratorOf("Save &As"), U'a');
  // A doubled ampersand is a literal one and must be skipped as a pair; otherwise its second half
  // would mark the space as the accelerator.
  EXPECT_EQ(AcceleratorOf("Fish && &Chips"), U'c');
  EXPECT_EQ(AcceleratorOf("Fish && Chips"), 0u);
  EXPECT_EQ(AcceleratorOf("Trailing&"), 0u);
  // The caption is UTF-8, and the two bytes C3 84 decode to the single code point U+00C4. Unlike
  // the R of Reset, it comes back without being lowered.
  EXPECT_EQ(AcceleratorOf("&\xC3\x84pfel"), 0xC4u);
  // The pair collapses to one ampersand, the marker before C disappears, and the one at the end
  // with nothing after it is dropped.
  EXPECT_EQ(StripAccelerator("Fish && &Chips&"), "Fish & Chips");
  EXPECT_TRUE(IsSeparatorCaption("-", 0));
  EXPECT_TRUE(IsSeparatorCaption("-Titled", 0));
  // The flag makes a leading dash ordinary text, so such an item can be shown as a normal entry.
  EXPECT_FALSE(IsSeparatorCaption("-", qmfNormalCaption));
  EXPECT_FALSE(IsSeparatorCaption("", 0));
}

std::vector<TNavItem> Items(std::initializer_list<const char*> captions) {
  std::vector<TNavItem> v;
  // Converting to std::string compares the text; comparing the two pointers would depend on how
  // literals are stored.
  for (const char* c : captions) v.push_back({std::string(c) != "-", c, 0});
  return v;
}

TEST(QuickMenuRules, ArrowsAndPagesWrapOverSelectableItems) {
  const auto five = Items({"One", "Two", "Three", "Four", "Five"});
  EXPECT_EQ(StepSelectable(five, 0, kPageStep), 3);  // 0 + 8 = 8, wrapped over five
  EXPECT_EQ(StepSelectable(five, 3, kPageStep), 1);
  // Steps wrap in both directions: 0 - 8 = -8, and adding 5 twice gives 2.
  EXPECT_EQ(StepSelectable(five, 0, -kPageStep), 2);
  EXPECT_EQ(StepSelectable(five, 4, 1), 0);
  EXPECT_EQ(StepSelectable(five, 0, -1), 4);
  EXPECT_EQ(StepSelectable(five, -1, 1), 0);
  // -1 means nothing is highlighted and needs its own handling: plain wrapping of -1 - 1 would
  // give 3, not the last item.
  EXPECT_EQ(StepSelectable(five, -1, -1), 4);
  auto gaps = Items({"-", "One", "-", "Two", "-"});
  gaps[3].Selectable = false;  // disabled
  // The walk passes two separators, the disabled item and another separator, then returns to its
  // starting item.
  EXPECT_EQ(StepSelectable(gaps, 1, 1), 1);
  EXPECT_EQ(FirstSelectable(gaps), 1);
  EXPECT_EQ(LastSelectable(gaps), 1);
  // With nothing selectable the search must still end, and it answers -1.
  EXPECT_EQ(StepSelectable(Items({"-", "-"}), -1, 1), -1);
}

TEST(QuickMenuRules, LettersHighlightSharedAndChooseUnique) {
  auto items = Items({"&Reset", "Random", "Rewind", "-", "&Open", "Options", "Quit"});
  items[6].Flags = qmfNormalCaption;
  struct Case {
    char32_t Ch;
    int Highlighted, Item;
    bool Choose;
  };
  const Case cases[] = {
      {U'r', -1, 0, true},  // the accelerator wins over captions beginning with r
      {U'o', -1, 4, true},  // &Open is the accelerator; "Options" only a first letter
      {U'q', -1, 6, true},  // a normal caption matches by its first letter
      {U'x', -1, -1, false},
  };
  for (const Case& k : cases) {
    const TKeyMatch m = MatchCharacter(items, k.Highlighted, k.Ch);
    EXPECT_EQ(m.Item, k.Item) << char(k.Ch);
    EXPECT_EQ(m.Choose, k.Choose) << char(k.Ch);
  }
  // Two captions share a first letter and neither has an accelerator: highlight only,
  // the first one after the highlighted item, round to the first.
  const auto shared = Items({"Alpha", "Beta", "Bravo", "Charlie"});
  // Case is ignored, so B and b find the same items.
  EXPECT_EQ(MatchCharacter(shared, -1, U'B').Item, 1);
  EXPECT_FALSE(MatchCharacter(shared, -1, U'b').Choose);
  EXPECT_EQ(MatchCharacter(shared, 1, U'b').Item, 2);
  EXPECT_EQ(MatchCharacter(shared, 2, U'b').Item, 1);
  // Charlie is the sole caption beginning with c, so a first-letter match is enough to choose it.
  EXPECT_TRUE(MatchCharacter(shared, 1, U'c').Choose);
}

TEST(QuickMenuRules, HostNavigationActionsBecomeKeys) {
  struct Case {
    int32_t Action;
    intptr_t Amount;
    bool Known;
    uint16_t Key;
  };
  // Keys are Windows virtual key codes: 37 to 40 are left, up, right and down, 13 is Enter and 27
  // Escape. For actions 0, 1 and 7 the sign of the amount picks up or down. Actions 10 and 40 show
  // that a zero or negative amount gives no key, yet the action still counts as known.
  const Case cases[] = {
      {0, -1, true, 38}, {1, 5, true, 40},  {3, 0, true, 0},   {7, -2, true, 38}, {10, 1, true, 13},
      {10, 0, true, 0},  {11, 1, true, 27}, {13, 1, true, 38}, {40, 1, true, 38}, {40, -1, true, 0},
      {14, 1, true, 40}, {41, 1, true, 40}, {42, 1, true, 37}, {43, 1, true, 39}, {2, 1, false, 0},
      {44, 1, false, 0}, {-1, 1, false, 0},
  };
  for (const Case& k : cases) {
    // Starting from the opposite value proves that the function writes its output in both
    // outcomes.
    bool known = !k.Known;
    EXPECT_EQ(NavigationKey(k.Action, k.Amount, known), k.Key) << k.Action << " " << k.Amount;
    EXPECT_EQ(known, k.Known) << k.Action;
  }
}

// A default hit stands for a point outside the menu windows.
constexpr TMenuHit kOutside{};
TMenuHit Over(int item) { return {0, item, false, false}; }

TEST(QuickMenuRules, HeldButtonReleasedAtOnceDoesNotChoose) {
  TPopupMouseRules m;
  // The second argument says a button was already down when the menu opened. The first release
  // then merely ends that hold; the following one chooses, even with no Press in between.
  m.Open({100, 100}, true);
  TMouseVerdict v = m.Release(TMenuButton::Right, {100, 100}, Over(0), false, 0);
  EXPECT_TRUE(v.Ignored);
  EXPECT_FALSE(v.Choose);
  EXPECT_TRUE(v.ReleaseCapture);
  // The next click is an ordinary one.
  v = m.Release(TMenuButton::Right, {100, 100}, Over(0), false, 0);
  EXPECT_TRUE(v.Choose);
  EXPECT_EQ(v.Shift, ssRight);
}

TEST(QuickMenuRules, TheSixteenPixelRadiusFreesTheHeldButton) {
  struct Case {
    TPoint To;
    bool Chooses;
  };
  // A distance of exactly 16 still counts as inside, and 17 frees the button. The diagonal point
  // is about 14.1 pixels away.
  const Case cases[] = {{{110, 110}, false}, {{116, 100}, false}, {{117, 100}, true}, {{100, 130}, true}};
  for (const Case& k : cases) {
    TPopupMouseRules m;
    m.Open({100, 100}, true);
    (void)m.Move(k.To, Over(1), false, false);
    const TMouseVerdict v = m.Release(TMenuButton::Right, k.To, Over(1), false, ssShift);
    EXPECT_EQ(v.Choose, k.Chooses) << k.To.X << "," << k.To.Y;
    if (k.Chooses) {
      EXPECT_EQ(v.Item, 1);
      EXPECT_EQ(v.Shift, ssShift | ssRight);
    }
  }
  // Coming back inside the radius does not hold the button again.
  TPopupMouseRules m;
  m.Open({100, 100}, true);
  (void)m.Move({140, 100}, Over(1), false, false);
  (void)m.Move({101, 100}, Over(0), false, false);
  EXPECT_TRUE(m.Release(TMenuButton::Right, {101, 100}, Over(0), false, 0).Choose);
}

TEST(QuickMenuRules, MovesHighlightWithTheHoverDelay) {
  TPopupMouseRules m;
  m.Open({0, 0}, false);
  // The third argument selects the submenu hover delay. In the verdict, -1 for Highlight or
  // ActivateWindow means no change is requested, which is why leaving the menu later also yields
  // -1.
  TMouseVerdict v = m.Move({5, 5}, Over(2), true, false);
  EXPECT_EQ(v.ActivateWindow, 0);
  EXPECT_EQ(v.Highlight, 2);
  EXPECT_EQ(v.HoverDelay, kHoverDelaySubmenu);
  v = m.Move({5, 5}, Over(2), true, false);  // the same point: nothing
  EXPECT_EQ(v.ActivateWindow, -1);
  v = m.Move({6, 5}, Over(2), true, false);  // the same item: no new hover
  EXPECT_EQ(v.Highlight, -1);
  v = m.Move({6, 20}, Over(3), false, false);
  EXPECT_EQ(v.Highlight, 3);
  EXPECT_EQ(v.HoverDelay, kHoverDelayItem);
  v = m.Move({600, 20}, kOutside, false, false);
  EXPECT_EQ(v.Highlight, -1);
  EXPECT_FALSE(v.Close);
}

TEST(QuickMenuRules, PressesOutsideCloseAndPassOn) {
  TPopupMouseRules m;
  m.Open({0, 0}, false);
  for (TMenuButton b : {TMenuButton::Left, TMenuButton::Right, TMenuButton::Middle, TMenuButton::Extra}) {
    const TMouseVerdict v = m.Press(b, {500, 500}, kOutside);
    EXPECT_TRUE(v.Close);
    // PassOn merely reports that the press may go on to whatever lies below; PassPressOn makes the
    // final choice from the options.
    EXPECT_TRUE(v.PassOn);
  }
  struct Case {
    TQuickPopupOptions Options;
    bool Drag, Outside, OnOpener;
    TPassOn Result;
  };
  // Precedence shown by the rows: a drag, a press that is not outside, or poEatClicks gives None,
  // even combined with poClickAnyOutside. After that, a press on the opener is swallowed unless
  // poClickAnyOutside is set.
  const Case cases[] = {
      {kDefaultPopupOptions, false, true, false, TPassOn::Post},
      {kDefaultPopupOptions, false, true, true, TPassOn::Swallow},
      {kDefaultPopupOptions | poClickAnyOutside, false, true, true, TPassOn::Post},
      {kDefaultPopupOptions | poEatClicks, false, true, false, TPassOn::None},
      {kDefaultPopupOptions | poEatClicks | poClickAnyOutside, false, true, true, TPassOn::None},
      {kDefaultPopupOptions, true, true, false, TPassOn::None},
      {kDefaultPopupOptions, false, false, false, TPassOn::None},
  };
  for (const Case& k : cases) EXPECT_EQ(PassPressOn(k.Options, k.Drag, k.Outside, k.OnOpener), k.Result);
}

TEST(QuickMenuRules, ReleaseOutsideClosesOnlyAfterAPressInside) {
  TPopupMouseRules m;
  m.Open({0, 0}, false);
  // Without an earlier press inside, a single release outside leaves the menu open, so letting go
  // of the button that opened it does not close it.
  EXPECT_FALSE(m.Release(TMenuButton::Left, {900, 0}, kOutside, false, 0).Close);
  EXPECT_TRUE(m.Release(TMenuButton::Left, {900, 0}, kOutside, true, 0).Close) << "a double click closes";
  (void)m.Press(TMenuButton::Left, {5, 5}, Over(0));
  EXPECT_EQ(m.PressedInside(), 1);
  const TMouseVerdict v = m.Release(TMenuButton::Left, {900, 0}, kOutside, false, 0);
  EXPECT_TRUE(v.Close);
  EXPECT_TRUE(v.StopHover);
  TMenuHit noClick = Over(0);
  noClick.NoClick = true;
  EXPECT_FALSE(m.Release(TMenuButton::Left, {5, 5}, noClick, false, 0).Choose);
  EXPECT_EQ(m.Release(TMenuButton::Left, {5, 5}, Over(0), true, 0).Shift, ssDouble | ssLeft);
}

TEST(QuickMenuRules, DraggingOutADraggableItem) {
  struct TCase {
    const char* Name;
    TPoint To;
    bool Outside;    // the move ends outside all windows
    bool Draggable;  // the highlighted item
    bool DragsOut;
    bool StartKept;  // the drag start is still there afterwards
  };
  const TCase cases[] = {
      {"8 px: not yet", {18, 10}, false, true, false, true},
      {"9 px", {19, 10}, false, true, true, false},
      {"out of the window in one move", {300, 10}, true, true, true, false},
      {"highlighted item not draggable", {300, 10}, true, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPopupMouseRules m;
    m.Open({0, 0}, false);
    // The pointer has to be over the item before the press, because the drag later reports the
    // highlighted item, not the one under the pointer.
    TMenuHit drag = Over(1);
    drag.Draggable = true;
    (void)m.Move({10, 10}, drag, false, false);  // highlights item 1 of window 0
    (void)m.Press(TMenuButton::Left, {10, 10}, drag);
    EXPECT_TRUE(m.DragStartSet());
    // The last argument describes the highlighted item, since the pointer may already have left
    // the window. If that item is not draggable, the stored start is dropped without a drag.
    const TMouseVerdict v = m.Move(c.To, c.Outside ? kOutside : drag, false, c.Draggable);
    EXPECT_EQ(v.StartDragOut, c.DragsOut);
    EXPECT_EQ(m.DragStartSet(), c.StartKept);
    if (c.DragsOut) {
      EXPECT_EQ(v.Window, 0);
      EXPECT_EQ(v.Item, 1);
    }
    EXPECT_EQ(v.Highlight, -1);  // a drag highlights nothing
  }
}

TEST(QuickMenuRules, HighlightAndBlinkAnimations) {
  const double s = 2;
  TItemAnimation a;
  // 750 ms to 99 % of the way up, 300 ms down, blink 750 ms.
  const double rise = std::pow(0.01, 16.0 / 750), fall = std::pow(0.01, 16.0 / 300), blink = rise;
  a.Blink = 1;
  int frames = 0;
  while (StepItemAnimation(a, true, s, rise, fall, blink) && frames < 1000) ++frames;
  // Exact comparison works because the last step lands on the limit itself, 1.75 * 2 = 3.5,
  // instead of merely approaching it.
  EXPECT_EQ(a.Highlight, MaxHighlight(s));
  EXPECT_EQ(a.Highlight, 3.5);
  EXPECT_EQ(a.Blink, 0);
  EXPECT_GT(frames, 40);  // about 750 ms at 16 ms a frame, with the settling threshold
  EXPECT_LT(frames, 80);
  TItemAnimation b = a;
  ASSERT_TRUE(StepItemAnimation(b, false, s, rise, fall, blink));
  EXPECT_NEAR(b.Highlight, 3.5 * fall, 1e-12);
  // The blend runs linearly from 176 to 256 as the highlight rises: half way, 176 + 80 * 0.5 =
  // 216.
  EXPECT_EQ(HighlightBlend(0, s), 176);
  EXPECT_EQ(HighlightBlend(3.5, s), 256);
  EXPECT_EQ(HighlightBlend(1.75, s), 216);
}

TEST(QuickMenuRules, ShowInLagAndFade) {
  // Settled window: the highlighted item sits 1.75 s to the right at full opacity.
  TItemShift sh = ItemShift(0, 100, 200, 1, 1.75);
  EXPECT_EQ(sh.D, 1.75);
  EXPECT_EQ(sh.H, 1);
  // Showing in: f = 1 * 0.4 * (4 * 64 / 256)^2 = 0.4, d = -5 sqrt(0.4), h = 0.6.
  sh = ItemShift(1, 64, 100, 1, 0);
  EXPECT_NEAR(sh.D, -5 * std::sqrt(0.4), 1e-12);
  EXPECT_NEAR(sh.H, 0.6, 1e-12);
  // Unlimited, f would be 0.4 * 15.625 squared, about 97.7; held to 1 it gives 1 - 1 = 0 rather
  // than a negative opacity.
  EXPECT_EQ(ItemShift(1, 1000, 100, 1, 0).H, 0);  // limited to 1
  EXPECT_EQ(BlinkFade(1), 1);
  EXPECT_EQ(BlinkFade(0), 0);
  // These three points fit (5001^x - 1) / 5000, which gives about 0.0139 at one half, so a blink
  // fades fast at first and then slowly.
  EXPECT_NEAR(BlinkFade(0.5), (std::sqrt(5001.0) - 1) / 5000, 1e-15);
}

TEST(QuickMenuRules, AChosenItemsCopyFadesAlongTheCurveAndEndsAfter1152Ms) {
  struct TCase {
    double ElapsedMs;
    int Start, Expected;
  };
  const TCase cases[] = {
      {0, 251, 251},          {-5, 251, 251},  // a clock that answers 0 or less keeps the start
      {115.2, 251, 107},                       // c = 0.9: 251 x 0.42656
      {288, 255, 30},                          // c = 0.75: 255 x 0.11874
      {576, 255, 4},                           // c = 0.5: 255 x 0.01394
      {1000, 255, 0},         {1151.9, 255, 0}, {1152, 255, 0},
      {5000, 255, 0},         {0, 300, 255},    {0, -3, 0},  // opacities outside 0..255 are held to it
      {std::nan(""), 255, 0},                                // a broken clock ends the fade
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ElapsedMs);
    // Here c = 1 - elapsed / 1152, and the start opacity is multiplied by BlinkFade of c. The
    // result is rounded to nearest: 255 * 0.01394 = 3.55 becomes 4.
    EXPECT_EQ(BlinkCopyOpacity(c.ElapsedMs, c.Start), c.Expected);
  }
}

}  // namespace
}  // namespace vb
