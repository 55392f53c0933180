#pragma once
// The rules of the toolkit's popup menus that need no window: options and item flags,
// the look's colours and sizes, the transparency levels, the gutter glyphs, keyboard
// navigation over a menu's items, the mouse rules (fed with events, answering what the
// menu does), and the arithmetic of the item and window animations.
// Pure functions and small value types; [user-interface thread] for the process-wide level.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Graphics.h"
#include "toolkit/WindowSystem.h"

namespace vb {

// ---- options and flags (bit = 1 shl ordinal) -------------------------------------------

using TQuickPopupOptions = uint32_t;
inline constexpr TQuickPopupOptions poHideGutter = 1u << 0;
inline constexpr TQuickPopupOptions poHideSubArrows = 1u << 1;
inline constexpr TQuickPopupOptions poMultiAlphaBlend = 1u << 2;
inline constexpr TQuickPopupOptions poSingleColumn = 1u << 3;
inline constexpr TQuickPopupOptions poScrollOnMouseWheel = 1u << 4;
inline constexpr TQuickPopupOptions poClickAnyOutside = 1u << 5;
inline constexpr TQuickPopupOptions poEatClicks = 1u << 6;
inline constexpr TQuickPopupOptions kDefaultPopupOptions = poMultiAlphaBlend | poScrollOnMouseWheel;

using TQuickMenuItemFlags = uint32_t;
inline constexpr TQuickMenuItemFlags qmfNormalCaption = 1u << 0;
inline constexpr TQuickMenuItemFlags qmfStartEllipsis = 1u << 1;
inline constexpr TQuickMenuItemFlags qmfEndEllipsis = 1u << 2;
inline constexpr TQuickMenuItemFlags qmfClickIfInvisible = 1u << 3;
inline constexpr TQuickMenuItemFlags qmfNoAnim = 1u << 4;
inline constexpr TQuickMenuItemFlags qmfHideIfChild = 1u << 5;
inline constexpr TQuickMenuItemFlags qmfDraggable = 1u << 6;
inline constexpr TQuickMenuItemFlags qmfNoClick = 1u << 7;
inline constexpr TQuickMenuItemFlags qmfNoClose = 1u << 8;
inline constexpr TQuickMenuItemFlags qmfCloseOnAutoCheck = 1u << 9;

// ---- colours (toolkit form, red in the low byte) -----------------------------------------

struct TQuickMenuColors {
  uint32_t Background = 0xC7C2B9;
  uint32_t Text = 0x000000;
  uint32_t Highlight = 0x756C5E;
  uint32_t HighlightText = 0;
  uint32_t DisabledText = 0;  // also the separator line colour
  uint32_t SeparatorLine = 0;
  uint32_t SeparatorText = 0;
  uint32_t Shadow = 0;  // window frame and column bands
  uint32_t Line = 0;
};
// The derived colours from background, text and highlight.
[[nodiscard]] TQuickMenuColors MakeMenuColors(uint32_t background = 0xC7C2B9, uint32_t text = 0,
                                              uint32_t highlight = 0x756C5E) noexcept;
// The menu-properties tint: the tint becomes the background and every colour derived from
// the background follows it; text and highlight stay.
[[nodiscard]] TQuickMenuColors TintMenuColors(const TQuickMenuColors& c, uint32_t tint) noexcept;
// Toolkit colour (0x00BBGGRR) to an opaque surface colour (0xFFRRGGBB).
[[nodiscard]] uint32_t MenuSurfaceColour(uint32_t toolkit) noexcept;

// ---- sizes -------------------------------------------------------------------------------

struct TQuickMenuSizes {
  double S = 1, S1 = 1;  // s = max(0.8181818, scale), s' = max(1, s)
  int FontHeight = 11, SmallFontHeight = 9, ShortcutFontHeight = 9;
  int GlyphFontHeight = 16, SmallGlyphFontHeight = 9;
  int Margin[4] = {2, 2, 2, 2};  // left, top, right, bottom
  int Border = 2, ColumnGap = 1;
  int GlyphBox = 16;  // gutter and arrow column when shown
  int HiddenGutter = 3, HiddenArrow = 8;
  int ShortcutGap = 22, ImagePadding = 8;
  int SeparatorGap = 3, SeparatorLine = 1, TitlePadding = 3;
  int ScrollBarHeight = 17;
  [[nodiscard]] int PlainSeparatorHeight() const noexcept { return 2 * SeparatorGap + SeparatorLine; }
};
[[nodiscard]] TQuickMenuSizes MakeMenuSizes(double popupScale) noexcept;

// ---- transparency -------------------------------------------------------------------------

// 0 off, 1 layered windows without the compositor, 2 composited.
[[nodiscard]] int MenuTransparencyLevelFor(bool settingOn, int animationLevel, bool compositorLibrary,
                                           bool compositionOn) noexcept;
// The look's opacity: 251 with transparency, 255 without.
[[nodiscard]] int MenuOpacityFor(int transparencyLevel) noexcept;
// The opacity of each open window (root first) with poMultiAlphaBlend: the look's opacity
// from the last window down to the active one, then step less per window, not below 40.
[[nodiscard]] std::vector<int> LevelOpacities(int count, int active, int opacity, int step = 40);
// The per-frame factor of an opacity change: 0.01^(frame period / T), T 400 ms rising, 1800 falling.
[[nodiscard]] double OpacityFactor(double framePeriodMs, bool rising) noexcept;

// ---- glyphs -------------------------------------------------------------------------------

// What a menu item tells the glyph rules.
struct TGlyphItemState {
  int32_t ImageIndex = -1;
  bool Checked = false, Radio = false, AutoCheck = false, Enabled = true, Draggable = false;
};
// One character drawn in the gutter.
struct TGutterGlyph {
  char16_t Char = 0;
  int Opacity = 256;
  bool Small = false;  // the small glyph font
};
struct TGutterGlyphs {
  int Count = 0;
  TGutterGlyph Glyph[2];
};
// The gutter index n (-1 none, 0..12) and the characters it draws.
[[nodiscard]] int GutterIndex(const TGlyphItemState& item) noexcept;
[[nodiscard]] TGutterGlyphs GutterGlyphsFor(const TGlyphItemState& item) noexcept;
// The image character beside the caption (the high half), 0 for none.
[[nodiscard]] char16_t ImageCharOf(int32_t imageIndex) noexcept;
// Whether the item asks for a gutter of its own (checked, radio, auto-check or a gutter code).
[[nodiscard]] bool NeedsGutter(const TGlyphItemState& item) noexcept;

// ---- captions and accelerators --------------------------------------------------------------

// The "&" letter of a caption (lower-cased ASCII, or the code point), 0 for none; "&&" is a literal "&".
[[nodiscard]] char32_t AcceleratorOf(const std::string& caption) noexcept;
// The caption as shown: single "&" removed, "&&" as "&".
[[nodiscard]] std::string StripAccelerator(const std::string& caption);
// A separator caption ("-" or beginning with "-"); a longer one is titled.
[[nodiscard]] bool IsSeparatorCaption(const std::string& caption, TQuickMenuItemFlags flags) noexcept;

// ---- keyboard navigation --------------------------------------------------------------------

// What the key rules see of an item.
struct TNavItem {
  bool Selectable = false;
  std::string Caption;
  TQuickMenuItemFlags Flags = 0;
};
// The selectable item `steps` selectable items away from `from` (negative: upwards),
// wrapping around; from = -1 starts before the first. -1 when none is selectable.
[[nodiscard]] int StepSelectable(const std::vector<TNavItem>& items, int from, int steps) noexcept;
[[nodiscard]] int FirstSelectable(const std::vector<TNavItem>& items) noexcept;
[[nodiscard]] int LastSelectable(const std::vector<TNavItem>& items) noexcept;
inline constexpr int kPageStep = 8;

struct TKeyMatch {
  int Item = -1;        // to highlight; -1 none
  bool Choose = false;  // the only match: chosen as well
};
// A typed character: items whose accelerator matches, else those without an accelerator
// whose caption begins with it (case-insensitive). One match is chosen; with several the
// first one after the highlighted item is highlighted.
[[nodiscard]] TKeyMatch MatchCharacter(const std::vector<TNavItem>& items, int highlighted, char32_t ch);

// ---- host navigation ---------------------------------------------------------------------

// A host's navigation action for the open menu: the virtual-key code it presses (0 for
// none); known tells whether the action code is one of the table's, which is answered
// with 1 while a menu is open even when its amount asks for no key.
[[nodiscard]] uint16_t NavigationKey(int32_t action, intptr_t amount, bool& known) noexcept;

// ---- mouse rules ------------------------------------------------------------------------------

inline constexpr int kHeldButtonRadius = 16;  // leaving it frees the button that opened the menu
inline constexpr int kDragOutDistance = 8;
inline constexpr int kHoverDelaySubmenu = 300, kHoverDelayItem = 450;

// Where the pointer is, as the menu's windows answer it.
struct TMenuHit {
  int Window = -1;  // index in the window list, -1 outside all windows
  int Item = -1;    // item under the pointer in that window, -1 none
  bool NoClick = false, Draggable = false;
};
enum class TMenuButton : uint8_t { Left, Right, Middle, Extra };

// What the menu does about one mouse event.
struct TMouseVerdict {
  bool ReleaseCapture = false;
  bool Ignored = false;  // the release of the button that opened the menu
  int ActivateWindow = -1;
  int Highlight = -1;  // item to highlight in ActivateWindow (hover timer restarted)
  int HoverDelay = 0;  // ms for the hover timer, with Highlight
  bool StopInertia = false;
  bool Choose = false;  // Window and Item below, with Shift
  int Window = -1, Item = -1;
  TShiftState Shift = 0;
  bool StartDragOut = false;  // the draggable highlighted item (Window, Item) leaves in drag mode
  bool Close = false;
  bool StopHover = false;
  bool PassOn = false;  // the press goes on to the window under the pointer (see PassPressOn)
};

// The state of the mouse rules for one popup.
class TPopupMouseRules {
 public:
  // The menu opened with the pointer at cursor. held: a button was held already or the
  // right button is down, or only the left one is and the pointer lies in the root window.
  void Open(TPoint cursor, bool held) noexcept;
  [[nodiscard]] bool Held() const noexcept { return FHeld; }
  [[nodiscard]] int PressedInside() const noexcept { return FPressedInside; }
  [[nodiscard]] bool DragStartSet() const noexcept { return FDragStart.X != kNoDrag; }
  // The window (-1 none) and item of the highlight as these rules last saw it: a drag out
  // of the menu takes that item.
  [[nodiscard]] int HighlightWindow() const noexcept { return FHighlightWindow; }
  [[nodiscard]] int HighlightItem() const noexcept { return FHighlightItem; }

  // hasSubItems: of the item under the pointer (for the hover delay); highlightedDraggable:
  // whether the highlighted item (HighlightWindow, HighlightItem) is draggable. A drag
  // out answers StartDragOut with that item in Window and Item.
  TMouseVerdict Move(TPoint p, const TMenuHit& hit, bool hasSubItems, bool highlightedDraggable);
  TMouseVerdict Press(TMenuButton b, TPoint p, const TMenuHit& hit);
  TMouseVerdict Release(TMenuButton b, TPoint p, const TMenuHit& hit, bool doubleClick, TShiftState keys);
  // The highlighted item changed by other means (keys): the next move compares with it.
  void Highlighted(int window, int item) noexcept;

 private:
  static constexpr int kNoDrag = 2147483647;
  TPoint FOpenPoint;
  TPoint FLastPoint{kNoDrag, kNoDrag};
  TPoint FDragStart{kNoDrag, kNoDrag};
  bool FHeld = false;
  int FPressedInside = 0;  // 0 none, 1 left, 2 right
  int FHighlightWindow = -1, FHighlightItem = -1;
};

enum class TPassOn : uint8_t { None, Swallow, Post };
// What becomes of a press outside all windows that closed the menu.
[[nodiscard]] TPassOn PassPressOn(TQuickPopupOptions options, bool dragMode, bool fromOutside,
                                  bool onPopupComponent) noexcept;

// ---- animations ---------------------------------------------------------------------------------

// An item's moving values: highlight in pixels (0 .. 1.75 s), blink 0..1.
struct TItemAnimation {
  double Highlight = 0, Blink = 0;
};
inline constexpr double kHighlightRiseMs = 750, kHighlightFallMs = 300, kBlinkMs = 750, kShowInMs = 200;
// One step with the decays (Decay(T) for the three time constants); answers whether the
// values still move.
bool StepItemAnimation(TItemAnimation& a, bool highlighted, double s, double riseDecay, double fallDecay,
                       double blinkDecay) noexcept;
[[nodiscard]] inline double MaxHighlight(double s) noexcept { return 1.75 * s; }
// The highlight background's weight over the window background, of 256, at animation level > 2.
[[nodiscard]] int HighlightBlend(double highlight, double s) noexcept;

// Where an item's caption and image sit while the window shows in (lower items lag behind).
struct TItemShift {
  double D = 0;  // pixels right of the resting place
  double H = 1;  // opacity weight (squared for the opacities)
};
[[nodiscard]] TItemShift ItemShift(double showLevel, double itemBottom, double windowHeight, double s,
                                   double highlight) noexcept;

// The fade of a chosen item's copy, c from 1 to 0: (5001^c - 1) / 5000.
[[nodiscard]] double BlinkFade(double c) noexcept;
inline constexpr double kBlinkFadeMs = 1152;
// The copy's opacity elapsedMs into its fade from startOpacity (0..255), rounded; 0 from
// kBlinkFadeMs on, when the copy is done.
[[nodiscard]] int BlinkCopyOpacity(double elapsedMs, int startOpacity) noexcept;

}  // namespace vb
