/*
 * Measures, lays out, navigates, animates and paints a popup menu in memory, and holds the fonts,
 * colours and sizes it is drawn with. Layout must come first: it turns the menu's items into
 * records with rectangles and columns, and the hit test, key handling, animation and painting all
 * work on those records by index. Key only answers what should happen, while the highlight, scroll
 * offset and animation levels are changed by separate calls and show at the next Paint. Painting
 * goes into a bitmap supplied by the caller.
 */
#include "forms/QuickMenuFace.h"

#include <algorithm>
#include <cmath>

#include "graphics/QuickFontDIB.h"
#include "util/ColorOps.h"
#include "util/Utf8.h"

namespace vb {

// Choosing the radio item that is already checked does nothing, so its handler is not run again.
void TQuickMenuItem::Click() {
  if (RadioItem() && Checked()) return;
  TMenuItem::Click();
}

// Plain menu items have no such flags and answer 0, which lets callers test flags on any item.
TQuickMenuItemFlags QuickFlagsOf(const TMenuItem& item) noexcept {
  const auto* q = dynamic_cast<const TQuickMenuItem*>(&item);
  return q ? q->Flags() : 0;
}

bool IsMenuSeparator(const TMenuItem& item) noexcept {
  return IsSeparatorCaption(item.Caption(), QuickFlagsOf(item));
}

// An item is clickable only if it and its ancestors are visible and enabled. The topmost item,
// which has no parent, is not tested, so its own state blocks nothing. The click-if-invisible flag
// skips the whole check, disabled ancestors included.
bool IsMenuItemClickable(const TMenuItem& item) noexcept {
  if (QuickFlagsOf(item) & qmfClickIfInvisible) return true;
  for (const TMenuItem* i = &item; i; i = i->Parent())
    if (i->Parent() && (!i->Visible() || !i->Enabled())) return false;
  return true;
}

// The nearest nonzero context wins, from the item upwards, then the menu's own, then 0.
THelpContext MenuHelpContext(const TMenuItem* item, const TMenu* menu) noexcept {
  for (const TMenuItem* i = item; i; i = i->Parent())
    if (i->HelpContext() != 0) return i->HelpContext();
  return menu ? menu->HelpContext() : 0;
}

// The low byte is the key and three high bits are modifiers: 0x4053 gives "Ctrl+S", and 0x6074
// gives "Shift+Ctrl+F5" since 0x74 - 0x6F = 5.
std::string ShortCutText(uint16_t sc) {
  const unsigned key = sc & 0xFF;
  if (key == 0) return {};
  std::string name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
    name = std::string(1, static_cast<char>(key));
  else if (key >= 0x70 && key <= 0x87)
    name = "F" + std::to_string(key - 0x6F);
  else if (key >= 0x60 && key <= 0x69)
    name = "Num " + std::to_string(key - 0x60);
  else {
    static const struct {
      unsigned Key;
      const char* Name;
    } kNames[] = {{0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
                  {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
                  {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"}};
    for (const auto& n : kNames)
      if (n.Key == key) name = n.Name;
    // A key without a name yields an empty text, modifiers included, and callers then neither
    // measure nor draw a shortcut.
    if (name.empty()) return {};
  }
  std::string s;
  if (sc & 0x2000) s += "Shift+";
  if (sc & 0x4000) s += "Ctrl+";
  if (sc & 0x8000) s += "Alt+";
  return s + name;
}

// ---- the look ---------------------------------------------------------------------------------

TQuickMenuProp::TQuickMenuProp(double popupScale, int transparencyLevel)
    : Colors(MakeMenuColors()), Sizes(MakeMenuSizes(popupScale)), Opacity(MenuOpacityFor(transparencyLevel)) {
  // Normal must be set up first, because Bold, Small and Shortcut start as copies of it and then
  // change only what differs.
  const TQuickMenuSizes& z = Sizes;
  Normal.SetName(popupScale >= 2 ? "P_NormalLight" : "P_Normal");
  Normal.SetHeight(z.FontHeight);
  Bold.Assign(&Normal);
  Bold.SetWeight(0.5f);
  Small.Assign(&Normal);
  Small.SetHeight(z.SmallFontHeight);
  Small.SetWeight(0.2f);
  Small.SetXSpacing(0.2 + 0.3);
  Shortcut.Assign(&Normal);
  Shortcut.SetHeight(z.ShortcutFontHeight);
  Shortcut.SetAspect(0.97f);
  Shortcut.SetWeight(0.25f);
  Glyphs.SetName("P_OTGlyphs");
  Glyphs.SetHeight(z.GlyphFontHeight);
  SmallGlyphs.SetName("P_OTGlyphs");
  SmallGlyphs.SetHeight(z.SmallGlyphFontHeight);
}

TQuickMenuProp::TQuickMenuProp(const TQuickMenuProp& other) { CopyFrom(other); }

TQuickMenuProp& TQuickMenuProp::operator=(const TQuickMenuProp& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

// Both the copy constructor and the assignment come through here, so a new member has to be added
// to this list or copies will miss it.
void TQuickMenuProp::CopyFrom(const TQuickMenuProp& o) {
  Normal.AssignWithColor(&o.Normal);
  Bold.AssignWithColor(&o.Bold);
  Small.AssignWithColor(&o.Small);
  Shortcut.AssignWithColor(&o.Shortcut);
  Glyphs.AssignWithColor(&o.Glyphs);
  SmallGlyphs.AssignWithColor(&o.SmallGlyphs);
  Colors = o.Colors;
  Sizes = o.Sizes;
  Opacity = o.Opacity;
  TransparencyStep = o.TransparencyStep;
  MinWidth = o.MinWidth;
}

// Layout builds the margins into the column positions and Paint reads them again for the bars
// between columns, so change them before Layout, not between the two.
void TQuickMenuProp::SetInnerMarginsForAnimationLevel(int level) noexcept {
  for (int& m : Sizes.Margin) m = level >= 3 ? 2 : 0;
}

int TQuickMenuProp::ItemHeight() { return Normal.RowHeight(1.25); }
int TQuickMenuProp::TitledSeparatorHeight() { return Small.RowHeight(1.25); }

namespace {
std::unique_ptr<TQuickMenuProp>& DefaultProp() {
  static std::unique_ptr<TQuickMenuProp> prop;
  return prop;
}
}  // namespace

// Created on first use. The reference stays valid until FreeDefaultMenuProp; a later call then
// builds a fresh look, without any earlier tint.
TQuickMenuProp& DefaultMenuProp() {
  auto& p = DefaultProp();
  if (!p) p = std::make_unique<TQuickMenuProp>();
  return *p;
}

void FreeDefaultMenuProp() noexcept { DefaultProp().reset(); }

// Starts from the current colours, so repeated calls tint what is already tinted.
void TintDefaultMenuProp(uint32_t tint) {
  TQuickMenuProp& p = DefaultMenuProp();
  p.Colors = TintMenuColors(p.Colors, tint);
}

// ---- layout -----------------------------------------------------------------------------------

namespace {

// Measuring and painting both take their text from here, so the measured width fits what is drawn.
// A titled separator loses its first character; Layout assigns that kind only to captions longer
// than one, so some text remains.
std::u16string ShownCaption(const TMenuItemRecord& r) {
  const std::string& c = r.Item->Caption();
  if (r.Separator == TMenuSeparatorKind::Titled) return Utf8ToUtf16(c.substr(1));
  return Utf8ToUtf16((r.Flags & qmfNormalCaption) ? c : StripAccelerator(c));
}

int TextWidth(TQuickFont& f, const std::u16string& text) {
  if (text.empty()) return 0;
  int w = 0, h = 0;
  f.Measure(text.c_str(), w, h, 0);
  return w;
}

// Layout uses this state to decide whether a gutter is needed and PaintItem to pick the glyphs, so
// both judge an item alike.
TGlyphItemState GlyphState(const TMenuItemRecord& r) {
  const TMenuItem& i = *r.Item;
  return {i.ImageIndex(), i.Checked(), i.RadioItem(),
          i.AutoCheck(),  i.Enabled(), (r.Flags & qmfDraggable) != 0};
}

}  // namespace

// Answers the width without the gutter, image and arrow columns, which Layout adds afterwards.
// FGutterWidth and FArrowWidth must already be set, and FImageColumn grows as a side effect.
void TQuickMenuFace::MeasureItem(TMenuItemRecord& r, int& w, int& h) {
  const TQuickMenuSizes& z = FLook.Sizes;
  w = h = 0;
  if (r.Separator == TMenuSeparatorKind::Plain) {
    h = z.PlainSeparatorHeight();
    return;
  }
  if (r.Separator == TMenuSeparatorKind::Titled) {
    h = FLook.TitledSeparatorHeight();
    // A title runs across the gutter and arrow columns, so their widths are taken off here and
    // cancel out when Layout adds them. With text 80, padding 6 and both columns 20 this gives 80
    // + 1 + 12 - 40 = 53. A title with an ellipsis flag asks for no width and makes do with what
    // the other items need.
    if (!(r.Flags & (qmfStartEllipsis | qmfEndEllipsis)))
      w = TextWidth(FLook.Small, ShownCaption(r)) + 1 + 2 * z.TitlePadding - FGutterWidth - FArrowWidth;
    return;
  }
  h = FLook.ItemHeight();
  TQuickFont& f = r.Item->Default() ? FLook.Bold : FLook.Normal;
  w = TextWidth(f, ShownCaption(r)) + 1;
  if (const std::string sc = ShortCutText(r.Item->ShortCut()); !sc.empty())
    w += TextWidth(FLook.Shortcut, Utf8ToUtf16(sc)) + z.ShortcutGap;
  // The upper 16 bits of the image index hold a glyph character. An index of -1 has 0xFFFF there
  // and needs no column; a small index such as 5 has 0, which reserves the padding but no glyph.
  if (const uint32_t high = (static_cast<uint32_t>(r.Item->ImageIndex()) >> 16) & 0xFFFF; high != 0xFFFF) {
    const char16_t text[2] = {static_cast<char16_t>(high), 0};
    FImageColumn = std::max(FImageColumn, (high ? TextWidth(FLook.Glyphs, text) : 0) + z.ImagePadding);
  }
}

// Rebuilds everything, so the scroll offset, the highlight and running item animations are lost.
// The records keep plain pointers to the items of root, which must outlive them or be laid out
// again after a change.
void TQuickMenuFace::Layout(TMenuItem& root, TQuickPopupOptions options, const TRect& available, bool submenu,
                            int minColumnWidth) {
  const TQuickMenuSizes& z = FLook.Sizes;
  FItems.clear();
  FColumns.clear();
  FImageColumn = 0;
  FScroll = 0;
  FHighlighted = -1;
  // The hide options only set the starting value: an item that needs a gutter glyph or has a
  // submenu brings the column back.
  bool needGutter = !(options & poHideGutter), needArrow = !(options & poHideSubArrows);
  for (int i = 0; i < root.Count(); ++i) {
    TMenuItemRecord r;
    r.Item = root.Items(i);
    r.Flags = QuickFlagsOf(*r.Item);
    r.Shown = r.Item->Visible() && !(submenu && (r.Flags & qmfHideIfChild));
    if (IsMenuSeparator(*r.Item))
      r.Separator = r.Item->Caption().size() > 1 ? TMenuSeparatorKind::Titled : TMenuSeparatorKind::Plain;
    r.Selectable = r.Shown && r.Item->Enabled() && r.Separator == TMenuSeparatorKind::None;
    if (r.Shown && r.Separator == TMenuSeparatorKind::None) {
      needGutter = needGutter || NeedsGutter(GlyphState(r));
      needArrow = needArrow || r.Item->Count() > 0;
    }
    // Hidden items are recorded too, so a record's index equals the item's index in root.
    FItems.push_back(r);
  }
  FGutterShown = needGutter;
  // These widths must be final before any item is measured, as MeasureItem subtracts them for
  // titled separators.
  FGutterWidth = needGutter ? z.GlyphBox : z.HiddenGutter;
  FArrowWidth = needArrow ? z.GlyphBox : z.HiddenArrow;

  // Measure, then stack the items into columns.
  const int limit = available.Height() - 2 * z.Border - z.ScrollBarHeight;
  const int top = z.Margin[1];
  std::vector<int> widths(FItems.size(), 0);
  int y = top;
  for (size_t i = 0; i < FItems.size(); ++i) {
    TMenuItemRecord& r = FItems[i];
    if (!r.Shown) continue;
    int w = 0, h = 0;
    MeasureItem(r, w, h);
    widths[i] = w;
    const TMenuBreak brk = r.Item->Break();
    const bool started = !FColumns.empty() && y > top;
    // A new column opens for the first shown item, at a requested break, or when the item would
    // pass the limit. With a limit of 100, no margins and items 30 high, three items reach 90 and
    // the fourth, needing 120, moves on. The started test keeps columns from staying empty, so an
    // item taller than the limit is still placed at the top.
    if (FColumns.empty() || (started && (brk != mbNone || y + h + z.Margin[3] > limit))) {
      TMenuColumn c;
      c.FirstItem = static_cast<int>(i);
      if (!FColumns.empty()) c.Left = brk == mbBarBreak ? z.ColumnGap : z.SeparatorGap;  // the gap, for now
      FColumns.push_back(c);
      y = top;
    }
    r.Column = static_cast<int>(FColumns.size()) - 1;
    // Left and right stay 0 until the column positions are known.
    r.Rect = {0, z.Border + y, 0, z.Border + y + h};
    y += h;
    FColumns.back().Height = y - top;
  }
  // An empty or fully hidden menu still gets one column, so the size calculation below has
  // something to work on.
  if (FColumns.empty()) FColumns.push_back({});
  // Only now is FImageColumn final, because each measured item could widen it.
  const int fixed = FGutterWidth + FImageColumn + FArrowWidth;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Shown) {
      TMenuColumn& c = FColumns[static_cast<size_t>(FItems[i].Column)];
      c.Width = std::max(c.Width, fixed + widths[i]);
    }
  // Equal widths let the window show any one column in the same space.
  if ((options & poSingleColumn) && !submenu) {
    int widest = minColumnWidth;
    for (const TMenuColumn& c : FColumns) widest = std::max(widest, c.Width);
    for (TMenuColumn& c : FColumns) c.Width = widest;
  }
  int x = z.Border, widest = 0, tallest = 0;
  for (size_t k = 0; k < FColumns.size(); ++k) {
    TMenuColumn& c = FColumns[k];
    // Here the stored gap turns into a position. With border 1, margins 2, widths 100 and a gap of
    // 5, the first column starts at 3 and ends at 103, and the second starts at 103 + 5 + 2 + 2 =
    // 112.
    x += (k > 0 ? c.Left + z.Margin[2] : 0) + z.Margin[0];
    c.Left = x;
    x += c.Width;
    widest = std::max(widest, c.Width);
    tallest = std::max(tallest, c.Height);
  }
  for (TMenuItemRecord& r : FItems)
    if (r.Shown) {
      const TMenuColumn& c = FColumns[static_cast<size_t>(r.Column)];
      r.Rect.Left = c.Left;
      r.Rect.Right = c.Left + c.Width;
    }
  const int content = x + z.Margin[2] + z.Border;
  FWidth = std::max(content, FLook.MinWidth);
  FHeight = 2 * z.Border + z.Margin[1] + tallest + z.Margin[3];
  FScrollBar = false;
  FScrollRange = 0;
  // The window width that shows exactly one column; in single-column mode the others are reached
  // by scrolling.
  const int narrow = (options & poSingleColumn) ? 2 * z.Border + z.Margin[0] + widest + z.Margin[2] : FWidth;
  if (FWidth > available.Width() || ((options & poSingleColumn) && FColumns.size() > 1)) {
    FWidth = std::min({FWidth, std::max(1, available.Width()), narrow});
    // A lone column that is too wide gets no scroll bar; its rectangles keep their width and Paint
    // clips them. The bar's height was already set aside in the limit above.
    if (FColumns.size() >= 2) {
      FScrollBar = true;
      FScrollRange = content - FWidth;
      FHeight += z.ScrollBarHeight;
    }
  }
  // If several selectable items are marked as default, the last one is highlighted.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Selectable && FItems[i].Item->Default()) FHighlighted = static_cast<int>(i);
}

// Without a scroll bar the range is 0, so the offset stays 0.
void TQuickMenuFace::SetScrollOffset(int v) noexcept { FScroll = std::clamp(v, 0, FScrollRange); }

// Only the horizontal position scrolls. An index outside the records throws, unlike in the
// setters, which ignore or reset it.
TRect TQuickMenuFace::ItemRect(int index) const {
  const TMenuItemRecord& r = FItems.at(static_cast<size_t>(index));
  return r.Rect.Offset(-FScroll, 0);
}

// Disabled items and separators are found too, so callers must check Selectable themselves. Right
// and bottom edges are exclusive, so a point on a shared edge belongs to one item only, and the
// scroll bar strip answers -1.
int TQuickMenuFace::ItemAt(TPoint p) const noexcept {
  const int contentBottom = FHeight - (FScrollBar ? FLook.Sizes.ScrollBarHeight : 0);
  if (p.Y >= contentBottom) return -1;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (!FItems[i].Shown) continue;
    const TRect r = FItems[i].Rect.Offset(-FScroll, 0);
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return static_cast<int>(i);
  }
  return -1;
}

// Keeps one entry per record, hidden ones included, so an index found by the navigation helpers
// can be used directly on FItems.
std::vector<TNavItem> TQuickMenuFace::NavItems() const {
  std::vector<TNavItem> v;
  v.reserve(FItems.size());
  for (const TMenuItemRecord& r : FItems) v.push_back({r.Selectable, r.Item->Caption(), r.Flags});
  return v;
}

// An index outside the records clears the highlight. A separator or disabled item is accepted, but
// painting and animation also test Selectable and will not light it.
void TQuickMenuFace::SetHighlighted(int index) noexcept {
  FHighlighted = (index >= 0 && index < static_cast<int>(FItems.size())) ? index : -1;
}

// Finds the selectable item in the next column that lies nearest in height to the current one, or
// -1 if there is none. Stepping past either end goes round and sets wrapped: from column 0 of 3,
// -1 becomes 2. With one column every step wraps back into it.
int TQuickMenuFace::ColumnNeighbour(int from, int dir, bool& wrapped) const noexcept {
  wrapped = false;
  const int n = static_cast<int>(FColumns.size());
  if (from < 0 || from >= static_cast<int>(FItems.size()) || n == 0) return -1;
  const TMenuItemRecord& f = FItems[static_cast<size_t>(from)];
  int c = f.Column + dir;
  if (c < 0 || c >= n) {
    wrapped = true;
    c = (c + n) % n;
  }
  const int centre = (f.Rect.Top + f.Rect.Bottom) / 2;
  int best = -1, bestDist = 0;
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TMenuItemRecord& r = FItems[i];
    if (!r.Selectable || r.Column != c) continue;
    // The distance is 0 when the centre falls within the item. For a centre of 45, an item from 50
    // on is 5 away and one ending at 40 is 6 away, as Bottom is exclusive. On a tie the earlier
    // item stays.
    const int d = centre < r.Rect.Top       ? r.Rect.Top - centre
                  : centre >= r.Rect.Bottom ? centre - r.Rect.Bottom + 1
                                            : 0;
    if (best < 0 || d < bestDist) best = static_cast<int>(i), bestDist = d;
  }
  return best;
}

// Changes nothing itself: the verdict names the action and the item, and the caller carries it
// out.
TMenuKeyVerdict TQuickMenuFace::Key(uint16_t vk, char32_t ch, bool submenu, bool menuBar) const {
  const std::vector<TNavItem> nav = NavItems();
  const int h = FHighlighted;
  auto highlight = [](int i) {
    return TMenuKeyVerdict{i >= 0 ? TMenuKeyAction::Highlight : TMenuKeyAction::None, i};
  };
  switch (vk) {
    case 0x0D:  // Enter
      if (h >= 0 && FItems[static_cast<size_t>(h)].Selectable &&
          !(FItems[static_cast<size_t>(h)].Flags & qmfNoClick))
        return {TMenuKeyAction::Choose, h};
      return {};
    case 0x1B:  // Escape
    case 0x72:  // F3
      return {TMenuKeyAction::CloseWindow, -1};
    case 0x26:
      return highlight(StepSelectable(nav, h, -1));
    case 0x28:
      return highlight(StepSelectable(nav, h, 1));
    case 0x21:
      return highlight(StepSelectable(nav, h, -kPageStep));
    case 0x22:
      return highlight(StepSelectable(nav, h, kPageStep));
    case 0x24:
      return highlight(FirstSelectable(nav));
    case 0x23:
      return highlight(LastSelectable(nav));
    case 0x25: {  // Left
      // A submenu with one column closes at once. With several columns, Left first walks through
      // them and closes the submenu only when it would wrap.
      if (submenu && FColumns.size() == 1) return {TMenuKeyAction::CloseWindow, -1};
      bool wrapped = false;
      const int to = ColumnNeighbour(h < 0 ? FirstSelectable(nav) : h, -1, wrapped);
      if (wrapped && submenu) return {TMenuKeyAction::CloseWindow, -1};
      if (wrapped && menuBar) return {TMenuKeyAction::MenuBar, -1};
      return highlight(to);
    }
    case 0x27: {  // Right
      // Opening a submenu comes before moving between columns.
      if (h >= 0 && FItems[static_cast<size_t>(h)].Selectable &&
          FItems[static_cast<size_t>(h)].Item->Count() > 0)
        return {TMenuKeyAction::OpenSubmenu, h};
      bool wrapped = false;
      const int to = ColumnNeighbour(h < 0 ? FirstSelectable(nav) : h, 1, wrapped);
      // The column count is tested as well because, with nothing selectable, ColumnNeighbour
      // returns early and leaves wrapped false.
      if (menuBar && (wrapped || FColumns.size() == 1)) return {TMenuKeyAction::MenuBar, -1};
      return highlight(to);
    }
    default:
      break;
  }
  char32_t c = ch;
  // When no character came with the key, one is derived from the key code: 0x65 on the number pad
  // becomes '5', and letter and digit codes are their own characters.
  if (c == 0 && vk >= 0x60 && vk <= 0x69) c = U'0' + (vk - 0x60);
  if (c == 0 && ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))) c = vk;
  if (c == 0) return {};
  const TKeyMatch m = MatchCharacter(nav, h, c);
  if (m.Item < 0) return {};
  return {m.Choose ? TMenuKeyAction::Choose : TMenuKeyAction::Highlight, m.Item};
}

// ---- animation --------------------------------------------------------------------------------

void TQuickMenuFace::StartBlink(int index) noexcept {
  if (index >= 0 && index < static_cast<int>(FItems.size()))
    FItems[static_cast<size_t>(index)].Anim.Blink = 1;
}

void TQuickMenuFace::SetItemAnimation(int index, TItemAnimation a) noexcept {
  if (index >= 0 && index < static_cast<int>(FItems.size())) FItems[static_cast<size_t>(index)].Anim = a;
}

// Advances each item and the show effect by one frame. The result is true while something still
// moves, so the caller knows whether another frame is needed.
bool TQuickMenuFace::StepAnimations(double riseDecay, double fallDecay, double blinkDecay,
                                    double showDecay) noexcept {
  bool moving = false;
  for (size_t i = 0; i < FItems.size(); ++i) {
    TMenuItemRecord& r = FItems[i];
    const bool lit = static_cast<int>(i) == FHighlighted && r.Selectable;
    // The step stands left of the || on purpose: the other way round, one moving item would stop
    // all later ones from being stepped.
    moving = StepItemAnimation(r.Anim, lit, FLook.Sizes.S, riseDecay, fallDecay, blinkDecay) || moving;
  }
  FShowLevel *= showDecay;
  // Decay alone would take very long to reach 0, so small levels are cut off. Starting at 1 with a
  // factor of 0.5, the ninth step gives 0.00195 and ends the effect.
  if (FShowLevel < 0.002) FShowLevel = 0;
  return moving || FShowLevel != 0;
}

// ---- painting ---------------------------------------------------------------------------------

namespace {

void Text(TDIB& s, TQuickFont& f, const std::u16string& text, double l, double t, double r, double b,
          uint32_t flags, uint32_t colour, int opacity) {
  if (text.empty() || opacity <= 0) return;
  double rect[4] = {l, t, r, b};
  DrawTextF(s, f, text.c_str(), rect, flags, colour, opacity);
}

int RoundOpacity(double v) noexcept { return static_cast<int>(std::nearbyint(v)); }

}  // namespace

// Expects a valid, shown index and a surface on which Paint has already filled the background and
// set the clip.
void TQuickMenuFace::PaintItem(TDIB& s, int index, int level) {
  TMenuItemRecord& r = FItems[static_cast<size_t>(index)];
  const TQuickMenuColors& c = FLook.Colors;
  const TQuickMenuSizes& z = FLook.Sizes;
  const TRect rect = r.Rect.Offset(-FScroll, 0);
  const bool lit = index == FHighlighted && r.Selectable;
  uint32_t text = c.Text, back = c.Background;
  if (r.Separator == TMenuSeparatorKind::Titled) {
    text = c.SeparatorText;
    back = c.SeparatorLine;
  } else if (lit) {
    text = c.HighlightText;
    // Above level 2 the highlight is blended in with its animation level; otherwise it appears at
    // full strength at once. The mask keeps just the three colour bytes.
    back = level > 2 ? Blend(c.Highlight, c.Background, HighlightBlend(r.Anim.Highlight, z.S)) & 0xFFFFFF
                     : c.Highlight;
  } else if (!r.Item->Enabled()) {
    text = c.DisabledText;
  }
  // The plain background is already there, so only a differing colour is filled.
  if (back != c.Background && r.Separator != TMenuSeparatorKind::Plain)
    s.FillRect(rect, MenuSurfaceColour(back));
  const uint32_t ink = MenuSurfaceColour(text);
  const int taLeft = rect.Left + FGutterWidth, taRight = rect.Right - FArrowWidth;
  if (r.Separator == TMenuSeparatorKind::Plain) {
    const int top = rect.Top + z.SeparatorGap;
    s.FillRect({rect.Left, top, rect.Right, top + z.SeparatorLine}, MenuSurfaceColour(c.SeparatorLine));
    return;
  }
  if (r.Separator == TMenuSeparatorKind::Titled) {
    // If both ellipsis flags are set, the one at the start wins.
    const uint32_t flags = (r.Flags & qmfStartEllipsis) ? 0xD8u : (r.Flags & qmfEndEllipsis) ? 0x58u : 0x18u;
    Text(s, FLook.Small, ShownCaption(r), rect.Left + z.TitlePadding, rect.Top, rect.Right, rect.Bottom,
         flags, ink, 272);
    return;
  }
  const TItemShift sh = ItemShift(FShowLevel, r.Rect.Bottom, FHeight, z.S, r.Anim.Highlight);
  // Text and image fade with the square of the shift's H while the menu appears: at 0.5 the
  // caption gets 272 * 0.25 = 68.
  const double d = sh.D, h2 = sh.H * sh.H;
  const auto image = static_cast<uint32_t>(r.Item->ImageIndex()) >> 16;
  if (image != 0xFFFF && image != 0) {
    const std::u16string ch(1, static_cast<char16_t>(image));
    Text(s, FLook.Glyphs, ch, taLeft - z.ImagePadding + d, rect.Top, taLeft + FImageColumn + d, rect.Bottom,
         0x10801Au, ink, RoundOpacity(226 * h2));
  }
  TQuickFont& f = r.Item->Default() ? FLook.Bold : FLook.Normal;
  Text(s, f, ShownCaption(r), taLeft + FImageColumn + d, rect.Top, taRight + d, rect.Bottom,
       (r.Flags & qmfNormalCaption) ? 0x8018u : 0x18u, ink, RoundOpacity(272 * h2));
  if (const std::string sc = ShortCutText(r.Item->ShortCut()); !sc.empty())
    Text(s, FLook.Shortcut, Utf8ToUtf16(sc), taLeft + FImageColumn + d, rect.Top, taRight, rect.Bottom,
         0x8019u, ink, 188);
  if (FGutterShown) {
    const TGutterGlyphs g = GutterGlyphsFor(GlyphState(r));
    // The gutter glyphs start 1.5 * S to the left at show level 1, are still 0.75 * S away at
    // 0.25, and rest in place at 0.
    const double shift = FShowLevel != 0 ? std::sqrt(FShowLevel) * 1.5 * z.S : 0.0;
    for (int k = 0; k < g.Count; ++k) {
      const std::u16string ch(1, g.Glyph[k].Char);
      Text(s, g.Glyph[k].Small ? FLook.SmallGlyphs : FLook.Glyphs, ch, rect.Left - 1 - shift, rect.Top,
           taLeft - shift, rect.Bottom, 0x1Au, ink, g.Glyph[k].Opacity);
    }
  }
  if (r.Item->Count() > 0) {
    // A blink falling from 1 to 0 moves the arrow from a shift of 3 * S to none at 0.5 and back to
    // 3 * S, which is also its resting place.
    const double shift = std::fabs(6 * r.Anim.Blink - 3) * z.S;
    Text(s, FLook.Glyphs, u"a", taRight - shift, rect.Top, rect.Right - shift, rect.Bottom, 0x1Au, ink, 256);
  }
}

void TQuickMenuFace::Paint(TDIB& s, int animationLevel, int opacity) {
  const TQuickMenuColors& c = FLook.Colors;
  const TQuickMenuSizes& z = FLook.Sizes;
  const TRect all{0, 0, FWidth, FHeight};
  // A clip left by an earlier user of the surface would cut the outline.
  s.ResetClipRect();
  s.OutlineRect(all, MenuSurfaceColour(c.Shadow), 256, z.Border);
  const TRect inside{z.Border, z.Border, FWidth - z.Border,
                     FHeight - z.Border - (FScrollBar ? z.ScrollBarHeight : 0)};
  // Keeps scrolled items off the border and out of the scroll bar strip.
  s.SetClipRect(inside);
  s.FillRect(inside, MenuSurfaceColour(c.Background));
  for (size_t k = 0; k + 1 < FColumns.size(); ++k) {
    // Fills the gap that Layout left between two columns: in its example from 105 to 110, the gap
    // of 5 without the margins.
    const int left = FColumns[k].Left + FColumns[k].Width + z.Margin[2] - FScroll;
    const int right = FColumns[k + 1].Left - z.Margin[0] - FScroll;
    s.FillRect({left, inside.Top, right, inside.Bottom}, MenuSurfaceColour(c.Shadow));
  }
  for (size_t i = 0; i < FItems.size(); ++i) {
    const TMenuItemRecord& r = FItems[i];
    if (!r.Shown) continue;
    const TRect rr = r.Rect.Offset(-FScroll, 0);
    // Records run column by column from left to right, so the first one beyond the right edge ends
    // the loop. Those scrolled off to the left are merely skipped.
    if (rr.Left >= inside.Right) break;
    if (rr.Intersect(inside).IsEmpty()) continue;
    PaintItem(s, static_cast<int>(i), animationLevel);
  }
  s.ResetClipRect();
  // Maps 0..255 onto 0..256 with rounding, so 128 becomes 129 and 0 stays 0. At 255 no fade is
  // needed.
  if (opacity < 255) s.FadeRect(all, (std::max(0, opacity) * 256 + 127) / 255);
}

// Answers a picture of one item's visible part, owned by the caller, and its place within the menu
// in rect. For an invalid, hidden or fully scrolled-out item the result is null and rect is reset.
std::unique_ptr<TDIB> TQuickMenuFace::PaintItemCopy(int index, int animationLevel, TRect& rect) {
  rect = {};
  if (index < 0 || index >= static_cast<int>(FItems.size()) || !FItems[static_cast<size_t>(index)].Shown)
    return nullptr;
  const TQuickMenuSizes& z = FLook.Sizes;
  const TRect inside{z.Border, z.Border, FWidth - z.Border,
                     FHeight - z.Border - (FScrollBar ? z.ScrollBarHeight : 0)};
  const TRect r = ItemRect(index).Intersect(inside);
  if (r.IsEmpty()) return nullptr;
  TDIB whole(FWidth, FHeight, 32);
  // The whole menu is painted, because the clip, the background and the scroll position come from
  // Paint, and the part is then cut out. Full opacity keeps the copy unfaded.
  Paint(whole, animationLevel, 255);
  auto copy = std::make_unique<TDIB>(r.Width(), r.Height(), 32);
  whole.CopyTo(*copy, 0, 0, r);
  rect = r;
  return copy;
}

}  // namespace vb
