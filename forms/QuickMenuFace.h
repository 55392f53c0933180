#pragma once
// What a popup-menu window shows, without the window: the toolkit's menu item with the
// popup flags (TQuickMenuItem), the look of a menu window (TQuickMenuProp: fonts, colours,
// sizes; one process-wide default), and the face (TQuickMenuFace): the item table and
// columns laid out for a root item, hit testing, keyboard moves between items and
// columns, the item animations, and the painting of the whole face into a surface.
// [user-interface thread] Everything here; the default look is process-wide and unlocked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/QuickMenuRules.h"
#include "graphics/DIBmp.h"
#include "graphics/QuickFont.h"
#include "toolkit/Menus.h"

namespace vb {

class TQuickMenuItem : public TMenuItem {
 public:
  explicit TQuickMenuItem(TComponent* owner) : TMenuItem(owner) {}
  [[nodiscard]] TQuickMenuItemFlags Flags() const noexcept { return FFlags; }
  void SetFlags(TQuickMenuItemFlags v) noexcept { FFlags = v; }
  // A checked radio item stays as it is and raises nothing.
  void Click() override;

 private:
  TQuickMenuItemFlags FFlags = 0;
};

// The popup flags of any menu item (0 for the toolkit's plain items).
[[nodiscard]] TQuickMenuItemFlags QuickFlagsOf(const TMenuItem& item) noexcept;
// A separator: caption "-" or beginning with "-", without qmfNormalCaption.
[[nodiscard]] bool IsMenuSeparator(const TMenuItem& item) noexcept;
// It and its parents are visible and enabled, or it has qmfClickIfInvisible.
[[nodiscard]] bool IsMenuItemClickable(const TMenuItem& item) noexcept;
// The help topic for an item of a menu: the item's own, else the nearest parent's, else
// the menu's (0: none). item may be null (only the menu's then).
[[nodiscard]] THelpContext MenuHelpContext(const TMenuItem* item, const TMenu* menu) noexcept;
// The system's text for a shortcut ("Ctrl+Shift+A", "F3"); empty for none.
[[nodiscard]] std::string ShortCutText(uint16_t shortCut);

class TQuickMenuProp {
 public:
  // The defaults at a popup scale (the popup metrics' GUI scale).
  explicit TQuickMenuProp(double popupScale = 1, int transparencyLevel = 0);
  TQuickMenuProp(const TQuickMenuProp& other);
  TQuickMenuProp& operator=(const TQuickMenuProp& other);

  TQuickFont Normal, Bold, Small, Shortcut, Glyphs, SmallGlyphs;
  TQuickMenuColors Colors;
  TQuickMenuSizes Sizes;
  int Opacity = 255;
  int TransparencyStep = 40;
  int MinWidth = 0;
  // Set from the animation level: 2 pixels on every side at level 3 or more, else 0.
  void SetInnerMarginsForAnimationLevel(int level) noexcept;
  [[nodiscard]] int ItemHeight();
  [[nodiscard]] int TitledSeparatorHeight();

 private:
  void CopyFrom(const TQuickMenuProp& o);
};

// The process-wide default look (created on first use, freed by FreeDefaultMenuProp).
[[nodiscard]] TQuickMenuProp& DefaultMenuProp();
// The menu unit's end at library shut-down (after the menu windows: FreeFadingMenuCopies).
void FreeDefaultMenuProp() noexcept;
// The menu-properties tint of the default look's colours.
void TintDefaultMenuProp(uint32_t tint);

enum class TMenuSeparatorKind : uint8_t { None, Plain, Titled };

struct TMenuItemRecord {
  TMenuItem* Item = nullptr;
  TRect Rect;  // content coordinates (before the horizontal scroll); empty when hidden
  int Column = -1;
  TItemAnimation Anim;
  bool Selectable = false;
  bool Shown = false;
  TMenuSeparatorKind Separator = TMenuSeparatorKind::None;
  TQuickMenuItemFlags Flags = 0;
};

struct TMenuColumn {
  int FirstItem = 0;
  int Left = 0, Width = 0, Height = 0;
};

enum class TMenuKeyAction : uint8_t { None, Highlight, Choose, CloseWindow, OpenSubmenu, MenuBar, CloseMenu };
struct TMenuKeyVerdict {
  TMenuKeyAction Action = TMenuKeyAction::None;
  int Item = -1;
};

class TQuickMenuFace {
 public:
  explicit TQuickMenuFace(TQuickMenuProp& look) : FLook(look) {}

  // Measures and lays out the sub-items of root for a window whose screen area may be
  // `available` (already less the screen's edges). submenu: qmfHideIfChild items hide.
  // minColumnWidth: with poSingleColumn, every column of the root window is at least that.
  void Layout(TMenuItem& root, TQuickPopupOptions options, const TRect& available, bool submenu,
              int minColumnWidth = 0);

  [[nodiscard]] int Width() const noexcept { return FWidth; }
  [[nodiscard]] int Height() const noexcept { return FHeight; }
  [[nodiscard]] bool ScrollBarShown() const noexcept { return FScrollBar; }
  [[nodiscard]] int ScrollRange() const noexcept { return FScrollRange; }
  [[nodiscard]] int ScrollOffset() const noexcept { return FScroll; }
  void SetScrollOffset(int v) noexcept;
  [[nodiscard]] bool GutterShown() const noexcept { return FGutterShown; }
  [[nodiscard]] int GutterWidth() const noexcept { return FGutterWidth; }
  [[nodiscard]] int ArrowWidth() const noexcept { return FArrowWidth; }
  [[nodiscard]] int ImageColumn() const noexcept { return FImageColumn; }
  [[nodiscard]] const std::vector<TMenuItemRecord>& Items() const noexcept { return FItems; }
  [[nodiscard]] const std::vector<TMenuColumn>& Columns() const noexcept { return FColumns; }
  [[nodiscard]] TQuickMenuProp& Look() noexcept { return FLook; }
  // The item rectangle in window coordinates (scrolled).
  [[nodiscard]] TRect ItemRect(int index) const;
  // The item under a window point, -1 none.
  [[nodiscard]] int ItemAt(TPoint p) const noexcept;
  // The item table as the key rules see it.
  [[nodiscard]] std::vector<TNavItem> NavItems() const;

  [[nodiscard]] int Highlighted() const noexcept { return FHighlighted; }
  void SetHighlighted(int index) noexcept;
  // The item of the next (dir 1) or previous (-1) column nearest to the height of `from`;
  // wrapped tells whether that went round the end.
  [[nodiscard]] int ColumnNeighbour(int from, int dir, bool& wrapped) const noexcept;
  // The key rules for a key press on this window (virtual-key code; ch the character).
  [[nodiscard]] TMenuKeyVerdict Key(uint16_t vk, char32_t ch, bool submenu, bool menuBar) const;

  // Animation (level > 1): one frame with the decays; answers whether anything moves.
  [[nodiscard]] double ShowLevel() const noexcept { return FShowLevel; }
  void SetShowLevel(double v) noexcept { FShowLevel = v; }
  void StartBlink(int index) noexcept;
  void SetItemAnimation(int index, TItemAnimation a) noexcept;
  bool StepAnimations(double riseDecay, double fallDecay, double blinkDecay, double showDecay) noexcept;

  // The whole face into s (at least Width() x Height(), origin at the window's top left);
  // animationLevel for the highlight blend, opacity 0..255 scales every pixel.
  void Paint(TDIB& s, int animationLevel, int opacity);
  // A chosen item's copy: the face painted as it stands, at full opacity, and the item's
  // rectangle (inside the window's frame, above the scroll bar) cut out of it. rect gets
  // that rectangle in window coordinates. Null for an item that is hidden or scrolled out.
  [[nodiscard]] std::unique_ptr<TDIB> PaintItemCopy(int index, int animationLevel, TRect& rect);

 private:
  void MeasureItem(TMenuItemRecord& r, int& w, int& h);
  void PaintItem(TDIB& s, int index, int animationLevel);

  TQuickMenuProp& FLook;
  std::vector<TMenuItemRecord> FItems;
  std::vector<TMenuColumn> FColumns;
  int FWidth = 0, FHeight = 0;
  bool FScrollBar = false;
  int FScrollRange = 0, FScroll = 0;
  bool FGutterShown = false;
  int FGutterWidth = 0, FArrowWidth = 0, FImageColumn = 0;
  int FHighlighted = -1;
  double FShowLevel = 0;
};

}  // namespace vb
