/*
 * Works out how a popup menu looks and reacts, without touching a window. Colours and sizes are
 * derived from a few base values, item states become gutter glyphs, and captions are searched for
 * accelerators that the keyboard rules match against the item table. The free functions work from
 * their arguments alone. TPopupMouseRules keeps state between calls: Open resets it, then Move,
 * Press and Release turn pointer events into verdicts for the caller to carry out.
 */
#include "forms/QuickMenuRules.h"

#include <algorithm>
#include <cmath>

#include "util/ColorOps.h"

namespace vb {

namespace {

constexpr uint32_t kRGB = 0x00FFFFFF;

// Halves go to the even neighbour in the default rounding mode, so 16.5 gives 16.
int Nearest(double v) noexcept { return static_cast<int>(std::nearbyint(v)); }

char32_t LowerAscii(char32_t c) noexcept { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The code point starting at byte i of s (a lone byte when the text is not UTF-8).
char32_t CodePointAt(const std::string& s, size_t i) noexcept {
  const auto b = static_cast<unsigned char>(s[i]);
  // n is the number of continuation bytes the lead byte promises; -1 marks a byte that cannot
  // start a sequence.
  int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (n <= 0 || i + static_cast<size_t>(n) >= s.size()) return b;
  // The mask keeps the lead byte's payload bits. For C3 A9, n is 1, 0xC3 & 0x1F is 3, and (3 << 6)
  // | 0x29 gives 0xE9.
  char32_t c = b & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    const auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((t & 0xC0) != 0x80) return b;
    c = (c << 6) | (t & 0x3F);
  }
  return c;
}

}  // namespace

// Derived colours read fields set just above them, so the order matters: Highlight and Background
// first, then DisabledText, then SeparatorText.
TQuickMenuColors MakeMenuColors(uint32_t background, uint32_t text, uint32_t highlight) noexcept {
  TQuickMenuColors c;
  c.Background = background & kRGB;
  c.Text = text & kRGB;
  c.Highlight = highlight & kRGB;
  c.HighlightText = AddToChannels(c.Highlight, 136) & kRGB;
  c.DisabledText = Blend(c.Highlight, c.Background, 110) & kRGB;
  c.SeparatorLine = c.DisabledText;
  c.SeparatorText = AddToChannels(c.DisabledText, 68) & kRGB;
  c.Shadow = AddToChannels(c.Background, -168) & kRGB;
  c.Line = Blend(c.Highlight, c.Background, 32) & kRGB;
  return c;
}

// Only the background is replaced and all derived colours are computed afresh, so repeated tints
// do not build up.
TQuickMenuColors TintMenuColors(const TQuickMenuColors& c, uint32_t tint) noexcept {
  return MakeMenuColors(tint, c.Text, c.Highlight);
}

// Swaps the lowest and third bytes and sets the top byte to full: 0x00112233 becomes 0xFF332211.
uint32_t MenuSurfaceColour(uint32_t t) noexcept {
  return 0xFF000000u | ((t & 0xFF) << 16) | (t & 0xFF00) | ((t >> 16) & 0xFF);
}

TQuickMenuSizes MakeMenuSizes(double popupScale) noexcept {
  TQuickMenuSizes z;
  // s may shrink to 0.8181818, where the 11-unit font is still 9 high; s1 never goes below 1, so
  // gaps and glyphs built on it keep their full size.
  const double s = std::max(0.8181818, popupScale), s1 = std::max(1.0, s);
  z.S = s;
  z.S1 = s1;
  z.FontHeight = Nearest(11 * s);
  z.SmallFontHeight = Nearest(9 * s);
  // Follows the normal font up to 14, then grows more slowly: at scale 1 it is 11, at scale 2 it
  // is max(14, 17.6), rounded to 18.
  z.ShortcutFontHeight = Nearest(std::max(std::min<double>(z.FontHeight, 14), 8.8 * s));
  z.GlyphFontHeight = Nearest(16 * s1);
  z.SmallGlyphFontHeight = Nearest(9 * s1);
  for (int& m : z.Margin) m = Nearest(2 * s);
  z.Border = Nearest(std::max(2.0, 1.4 * s1));
  z.ColumnGap = Nearest(0.6 * s1);
  z.GlyphBox = z.GlyphFontHeight;
  z.HiddenGutter = Nearest(3 * s1);
  z.HiddenArrow = Nearest(8 * s1);
  z.ShortcutGap = Nearest(22 * s1);
  z.ImagePadding = Nearest(8 * s1);
  z.SeparatorGap = Nearest(3 * s1);
  z.SeparatorLine = Nearest(std::max(1.0, 0.45 * s1));
  z.TitlePadding = Nearest(3 * s1);
  z.ScrollBarHeight = Nearest(17 * s);
  return z;
}

int MenuTransparencyLevelFor(bool settingOn, int animationLevel, bool compositorLibrary,
                             bool compositionOn) noexcept {
  if (!settingOn || animationLevel <= 0) return 0;
  if (!compositorLibrary) return 1;
  return compositionOn ? 2 : 0;
}

int MenuOpacityFor(int transparencyLevel) noexcept { return transparencyLevel > 0 ? 251 : 255; }

// Entries from the active level onwards keep the full opacity; each earlier one loses another
// step, down to 40 at the least. Four levels with active 2, opacity 255 and step 40 give 175, 215,
// 255, 255.
std::vector<int> LevelOpacities(int count, int active, int opacity, int step) {
  std::vector<int> o(static_cast<size_t>(std::max(0, count)), opacity);
  if (active < 0 || active >= count) return o;
  for (int i = active - 1, v = opacity; i >= 0; --i) {
    v = std::max(40, v - step);
    o[static_cast<size_t>(i)] = v;
  }
  return o;
}

// The factor for one frame, chosen so that the product over 400 ms (rising) or 1800 ms is 0.01 at
// any frame rate. A rising 40 ms frame gives about 0.63, and ten of them leave 1%.
double OpacityFactor(double framePeriodMs, bool rising) noexcept {
  return std::pow(0.01, framePeriodMs / (rising ? 400.0 : 1800.0));
}

// The tests run in order of priority: draggable, then image, then check state. A negative
// ImageIndex can still name a glyph through its low word: 0xFFFF0005 gives 5, while -1 gives none.
int GutterIndex(const TGlyphItemState& item) noexcept {
  if (item.Draggable) return 3;
  if (item.ImageIndex >= 0) return 12;
  if (item.Checked || item.AutoCheck) return item.Radio ? 9 : 1;
  const auto low = static_cast<uint32_t>(item.ImageIndex) & 0xFFFF;
  return low == 0xFFFF ? -1 : static_cast<int>(std::min<uint32_t>(low, 12));
}

TGutterGlyphs GutterGlyphsFor(const TGlyphItemState& item) noexcept {
  TGutterGlyphs g;
  const int n = GutterIndex(item);
  auto add = [&](char16_t c, int opacity, bool small) { g.Glyph[g.Count++] = {c, opacity, small}; };
  constexpr int kFaint = 72;
  if (n < 0) return g;
  if (n == 12) {
    // The low word of ImageIndex is itself the character to draw; ImageCharOf reads the high word.
    const auto code = static_cast<char16_t>(static_cast<uint32_t>(item.ImageIndex) & 0xFFFF);
    add(code, item.AutoCheck && !item.Checked ? 112 : 256, true);
    return g;
  }
  // An enabled, checked radio item gets both glyphs, the faint one first.
  if (n == 9) {
    if (item.Enabled) add(u'j', kFaint, false);
    if (item.Checked) add(u'l', 256, false);
    return g;
  }
  if ((n == 1 || n == 2) && !item.Checked) {
    if (item.Enabled) add(u'c', kFaint, false);
    return g;
  }
  // The index counts from 'a': a checked plain item (1) gives 'b', a draggable one (3) gives 'd'.
  add(static_cast<char16_t>(u'a' + n), 256, false);
  return g;
}

char16_t ImageCharOf(int32_t imageIndex) noexcept {
  const auto high = (static_cast<uint32_t>(imageIndex) >> 16) & 0xFFFF;
  return high == 0xFFFF ? char16_t(0) : static_cast<char16_t>(high);
}

bool NeedsGutter(const TGlyphItemState& item) noexcept {
  return item.Checked || item.Radio || item.AutoCheck ||
         (static_cast<uint32_t>(item.ImageIndex) & 0xFFFF) != 0xFFFF;
}

char32_t AcceleratorOf(const std::string& caption) noexcept {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    // A doubled ampersand is a literal one and is skipped as a pair, so "A&&B&c" yields 'c'.
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return LowerAscii(CodePointAt(caption, i + 1));
  }
  return 0;
}

std::string StripAccelerator(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    // Skips the mark and copies what follows it, so "&&" becomes "&"; a lone ampersand at the end
    // is dropped.
    if (caption[i] == '&' && i + 1 < caption.size())
      ++i;
    else if (caption[i] == '&')
      continue;
    out += caption[i];
  }
  return out;
}

bool IsSeparatorCaption(const std::string& caption, TQuickMenuItemFlags flags) noexcept {
  return !(flags & qmfNormalCaption) && !caption.empty() && caption[0] == '-';
}

int StepSelectable(const std::vector<TNavItem>& items, int from, int steps) noexcept {
  const int n = static_cast<int>(items.size());
  // Without a selectable item the inner loop below would never end.
  if (n == 0 || FirstSelectable(items) < 0) return -1;
  // With nothing highlighted the start lies just outside the table, so the first step lands on
  // item 0 going forward or n - 1 going back.
  int i = from < 0 ? (steps >= 0 ? -1 : n) : from;
  const int dir = steps >= 0 ? 1 : -1;
  for (int k = std::abs(steps); k > 0; --k) {
    do {
      i = (i + dir + n) % n;
    } while (!items[static_cast<size_t>(i)].Selectable);
  }
  return i;
}

int FirstSelectable(const std::vector<TNavItem>& items) noexcept {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Selectable) return static_cast<int>(i);
  return -1;
}

int LastSelectable(const std::vector<TNavItem>& items) noexcept {
  // The decrement sits in the test because an unsigned index can never fall below 0.
  for (size_t i = items.size(); i-- > 0;)
    if (items[i].Selectable) return static_cast<int>(i);
  return -1;
}

// Accelerators are tried first, and first letters only if none matched. The flag in the result is
// true only for a single match. With several, repeated presses cycle: for matches 1, 4 and 7,
// highlight 4 leads to 7, and 7 back to 1.
TKeyMatch MatchCharacter(const std::vector<TNavItem>& items, int highlighted, char32_t ch) {
  ch = LowerAscii(ch);
  std::vector<int> matches;
  for (size_t i = 0; i < items.size(); ++i) {
    const TNavItem& it = items[i];
    if (it.Selectable && !(it.Flags & qmfNormalCaption) && AcceleratorOf(it.Caption) == ch)
      matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) {
    for (size_t i = 0; i < items.size(); ++i) {
      const TNavItem& it = items[i];
      if (!it.Selectable || it.Caption.empty()) continue;
      // An item with an accelerator answers to that alone, not to its first letter.
      if (!(it.Flags & qmfNormalCaption) && AcceleratorOf(it.Caption) != 0) continue;
      const std::string shown = (it.Flags & qmfNormalCaption) ? it.Caption : StripAccelerator(it.Caption);
      if (!shown.empty() && LowerAscii(CodePointAt(shown, 0)) == ch) matches.push_back(static_cast<int>(i));
    }
  }
  if (matches.empty()) return {};
  if (matches.size() == 1) return {matches[0], true};
  for (int m : matches)
    if (m > highlighted) return {m, false};
  return {matches[0], false};
}

// Translates an action into a virtual-key code: 38 up, 40 down, 37 left, 39 right, 13 Enter, 27
// Escape. A result of 0 with known true means the action is handled but this amount calls for no
// key.
uint16_t NavigationKey(int32_t action, intptr_t amount, bool& known) noexcept {
  known = true;
  switch (action) {
    case 0:
    case 1:
    case 3:
    case 7:
      return amount < 0 ? 38 : amount > 0 ? 40 : 0;
    case 10:
      return amount > 0 ? 13 : 0;
    case 11:
      return amount > 0 ? 27 : 0;
    case 13:
    case 40:
      return amount > 0 ? 38 : 0;
    case 14:
    case 41:
      return amount > 0 ? 40 : 0;
    case 42:
      return amount > 0 ? 37 : 0;
    case 43:
      return amount > 0 ? 39 : 0;
    default:
      known = false;
      return 0;
  }
}

void TPopupMouseRules::Open(TPoint cursor, bool held) noexcept {
  FOpenPoint = cursor;
  FLastPoint = {kNoDrag, kNoDrag};
  FDragStart = {kNoDrag, kNoDrag};
  FHeld = held;
  FPressedInside = 0;
  FHighlightWindow = FHighlightItem = -1;
}

// Move reports a highlight only when the hit differs from this pair, so highlight changes made by
// other means must be recorded here.
void TPopupMouseRules::Highlighted(int window, int item) noexcept {
  FHighlightWindow = window;
  FHighlightItem = item;
}

namespace {
int64_t Dist2(TPoint a, TPoint b) noexcept {
  // Widened before subtracting, as a distance of 100000 squared no longer fits 32 bits.
  const int64_t dx = int64_t(a.X) - b.X, dy = int64_t(a.Y) - b.Y;
  return dx * dx + dy * dy;
}
}  // namespace

TMouseVerdict TPopupMouseRules::Move(TPoint p, const TMenuHit& hit, bool hasSubItems,
                                     bool highlightedDraggable) {
  TMouseVerdict v;
  // Once the pointer has left the radius around the opening point, the button's release counts as
  // a choice. The flag stays off until the next Open.
  if (FHeld && Dist2(p, FOpenPoint) > int64_t(kHeldButtonRadius) * kHeldButtonRadius) FHeld = false;
  // A resting pointer causes no verdict, so it cannot take the highlight back from the keyboard.
  if (p == FLastPoint) return v;
  if (FDragStart.X != kNoDrag) {
    // A drag goes on outside the windows as well: dragging an item out of the menu is what
    // the drag start is for, and one move may take the pointer far out.
    if (hit.Window >= 0) FLastPoint = p;
    if (Dist2(p, FDragStart) > int64_t(kDragOutDistance) * kDragOutDistance) {
      v.StartDragOut = highlightedDraggable;
      v.Window = FHighlightWindow;
      v.Item = FHighlightItem;
      // Disarmed so that one press starts at most one drag.
      FDragStart = {kNoDrag, kNoDrag};
    }
    return v;
  }
  if (hit.Window < 0) return v;
  FLastPoint = p;
  v.ActivateWindow = hit.Window;
  if (hit.Window != FHighlightWindow || hit.Item != FHighlightItem) {
    FHighlightWindow = hit.Window;
    FHighlightItem = hit.Item;
    v.Highlight = hit.Item;
    v.HoverDelay = hasSubItems ? kHoverDelaySubmenu : kHoverDelayItem;
  }
  return v;
}

TMouseVerdict TPopupMouseRules::Press(TMenuButton b, TPoint p, const TMenuHit& hit) {
  TMouseVerdict v;
  if (hit.Window < 0) {
    v.Close = true;
    v.PassOn = true;
    return v;
  }
  if (b == TMenuButton::Left || b == TMenuButton::Right) v.StopInertia = true;
  if (b == TMenuButton::Left) {
    FPressedInside = 1;
    // Only arms the drag; Move starts it after enough distance, and until then holds the highlight
    // where it is.
    if (hit.Draggable) FDragStart = p;
  } else if (b == TMenuButton::Right) {
    FPressedInside = 2;
  }
  return v;
}

TMouseVerdict TPopupMouseRules::Release(TMenuButton b, TPoint, const TMenuHit& hit, bool doubleClick,
                                        TShiftState keys) {
  TMouseVerdict v;
  if (!doubleClick && (b == TMenuButton::Left || b == TMenuButton::Right)) {
    v.ReleaseCapture = true;
    // The release of the button that opened the menu must not choose the item under it. Only this
    // first one is ignored, and a double click bypasses the check.
    if (FHeld) {
      FHeld = false;
      v.Ignored = true;
      return v;
    }
  }
  FDragStart = {kNoDrag, kNoDrag};
  if (hit.Window >= 0) {
    if (hit.Item >= 0 && !hit.NoClick) {
      v.Choose = true;
      v.Window = hit.Window;
      v.Item = hit.Item;
      v.Shift = keys | (doubleClick ? ssDouble : 0) | (b == TMenuButton::Right ? ssRight : ssLeft);
    }
  } else if (FPressedInside != 0 || doubleClick) {
    v.StopHover = true;
    v.Close = true;
  }
  return v;
}

TPassOn PassPressOn(TQuickPopupOptions options, bool dragMode, bool fromOutside,
                    bool onPopupComponent) noexcept {
  // The order decides: drag mode, inside presses and poEatClicks rule out passing on before the
  // popup component is considered.
  if (dragMode || !fromOutside || (options & poEatClicks)) return TPassOn::None;
  if (onPopupComponent && !(options & poClickAnyOutside)) return TPassOn::Swallow;
  return TPassOn::Post;
}

bool StepItemAnimation(TItemAnimation& a, bool highlighted, double s, double riseDecay, double fallDecay,
                       double blinkDecay) noexcept {
  const double target = highlighted ? MaxHighlight(s) : 0.0;
  const double k = highlighted ? riseDecay : fallDecay;
  // The distance to the target shrinks by k each frame and would never reach zero, so the tests
  // below snap it. From 1 towards 0 with k = 0.5, the seventh frame gives 0.0078 and ends at 0.
  a.Highlight = target + (a.Highlight - target) * k;
  a.Blink *= blinkDecay;
  if (std::fabs(a.Highlight - target) < 0.01) a.Highlight = target;
  if (a.Blink < 0.004) a.Blink = 0;
  return a.Highlight != target || a.Blink != 0;
}

int HighlightBlend(double highlight, double s) noexcept {
  // Runs linearly from 176 at rest to 256 at the full highlight.
  return static_cast<int>(176 + 80 * highlight / MaxHighlight(s));
}

TItemShift ItemShift(double showLevel, double itemBottom, double windowHeight, double s,
                     double highlight) noexcept {
  // The 256 * s floor keeps q small in short menus. With s = 1, height 400 and showLevel 1, a
  // bottom of 100 gives q = 1, f = 0.4 and H = 0.6; a bottom of 200 is clamped to f = 1 and H = 0.
  // Upper items therefore settle first as showLevel falls.
  const double q = 4 * itemBottom / std::max(windowHeight, 256 * s);
  const double f = std::clamp(showLevel * 0.4 * q * q, 0.0, 1.0);
  TItemShift r;
  r.D = highlight - (f > 0 ? 5 * s * std::sqrt(f) : 0.0);
  r.H = 1 - f;
  return r;
}

// Maps 0 to 0 and 1 to 1 along a steep exponential; 0.5 gives only about 0.014.
double BlinkFade(double c) noexcept { return (std::pow(5001.0, c) - 1) / 5000; }

int BlinkCopyOpacity(double elapsedMs, int startOpacity) noexcept {
  // Written so that a NaN elapsed time (a clock gone wrong) ends the fade instead of
  // leaving the copy on the screen.
  if (!(elapsedMs < kBlinkFadeMs)) return 0;
  // A negative elapsed time counts as 0, which keeps c at 1 or below.
  const double c = 1 - std::max(0.0, elapsedMs) / kBlinkFadeMs;
  return static_cast<int>(std::lround(std::clamp(startOpacity, 0, 255) * BlinkFade(c)));
}

}  // namespace vb
