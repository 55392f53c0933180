#pragma once
// The button control: a two-state selector (value 1 is down) with an animated
// highlight, a glyph, a caption and an attached popup menu.
//
// The highlight level runs from 0 to 12288 (full). While its target is on it
// rises by FXAttack per millisecond, while off it falls by FXRelease per
// millisecond, on the animation clock and only while it moves; with the
// animation level at 0 or below, or a button that is not shown, it jumps.
// Two blink levels (the "flash" of a drop-down arrow going down) decay on the
// same step. The frame is drawn for Style: the vector styles through the frame
// renderer with the highlight blended in as FXType says, the classic ones with
// the classic painters.
//
// A press with PopupButton (or an extra button while PopupButton is mbLeft)
// on a button with a popup menu opens the menu beside the button and does not
// click. A menu that wants to know about the button it opens for (its
// tracking button, its alignment, the colours) implements IButtonPopupMenu;
// any other TPopupMenu is simply popped up at the point.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/QuickSelector.h"
#include "controls/QuickWheel.h"
#include "graphics/FrameRenderer.h"
#include "graphics/FrameStyles.h"
#include "toolkit/Menus.h"

namespace vb {

class TDIBmp;
class TDIBmpList;
class TCustomQuickBtn;

// TTransBtnOptions (bit = 1 shl ordinal).
using TTransBtnOptions = uint32_t;
inline constexpr TTransBtnOptions tbDirectClick = 1u << 0;
inline constexpr TTransBtnOptions tbNoRelease = 1u << 1;
inline constexpr TTransBtnOptions tbNoLostFocus = 1u << 2;
inline constexpr TTransBtnOptions tbShowPressed = 1u << 3;
inline constexpr TTransBtnOptions tbShowDisabled = 1u << 4;
inline constexpr TTransBtnOptions tbOnOver = 1u << 5;
inline constexpr TTransBtnOptions tbHasDownGlyph = 1u << 6;
inline constexpr TTransBtnOptions tbHasDisabledGlyph = 1u << 7;
inline constexpr TTransBtnOptions tbHasOnOverGlyph = 1u << 8;
inline constexpr TTransBtnOptions tbAutoOnOverGlyph = 1u << 9;
inline constexpr TTransBtnOptions tbAutoDisabledGlyph = 1u << 10;
inline constexpr TTransBtnOptions tbAutoSize = 1u << 11;
inline constexpr TTransBtnOptions tbBorder = 1u << 12;
inline constexpr TTransBtnOptions tbFocusParent = 1u << 13;
inline constexpr TTransBtnOptions tbTransparent = 1u << 14;
inline constexpr TTransBtnOptions tbOwnPopupProp = 1u << 15;
inline constexpr TTransBtnOptions tbFlatCornersOnPopup = 1u << 16;
inline constexpr TTransBtnOptions tbHiddenAnim = 1u << 17;
inline constexpr TTransBtnOptions tbDownArrow = 1u << 18;
inline constexpr TTransBtnOptions tbHighlight = 1u << 19;
inline constexpr TTransBtnOptions tbCanEdit = 1u << 20;
inline constexpr TTransBtnOptions tbSplitList = 1u << 21;
inline constexpr TTransBtnOptions tbGlyphFromValue = 1u << 22;
inline constexpr TTransBtnOptions tbNoText = 1u << 23;
inline constexpr TTransBtnOptions tbLeftPopupAlign = 1u << 24;
inline constexpr TTransBtnOptions tbTextFillWidth = 1u << 25;
inline constexpr TTransBtnOptions tbTextCenterUpper = 1u << 26;
inline constexpr TTransBtnOptions tbTextCenterGlyph = 1u << 27;
inline constexpr TTransBtnOptions tbTextMidEllipsis = 1u << 28;
inline constexpr TTransBtnOptions tbNoAutoMargins = 1u << 29;
inline constexpr TTransBtnOptions tbTrashGlyph = 1u << 30;
inline constexpr TTransBtnOptions tbLightenCaption = 1u << 31;

// TTransBtnOptions2.
using TTransBtnOptions2 = uint8_t;
inline constexpr TTransBtnOptions2 tbStayDown = 1u << 0;
inline constexpr TTransBtnOptions2 tbSorted = 1u << 1;
inline constexpr TTransBtnOptions2 tbNoTree = 1u << 2;
inline constexpr TTransBtnOptions2 tbKeepStateOnPopup = 1u << 3;
inline constexpr TTransBtnOptions2 tbRemoveEmptyMenus = 1u << 4;

enum TFXType : uint8_t { FX_None, FX_Blend, FX_Color, FX_HRasterBlend };
enum TTextAlign : uint8_t { ttaLeft, ttaCenter, ttaRight, ttaTop, ttaBottom };
enum TPopupAlign : uint8_t { Popup_Right, Popup_Bottom, Popup_Normal, Popup_Left, Popup_Top };

// The full highlight level.
inline constexpr int32_t kFXFull = 12288;
// No accelerator key.
inline constexpr uint8_t kNoAccelKey = 255;

// How a menu lines itself up with the point it is given (its own alignment,
// which Popup_Right and Popup_Bottom honour).
enum TMenuPopupAlignment : uint8_t { mpaLeft, mpaRight, mpaCenter };

// What a popup menu offers to the button that opens it.
class IButtonPopupMenu {
 public:
  virtual ~IButtonPopupMenu() = default;
  [[nodiscard]] virtual TMenuPopupAlignment MenuAlignment() const = 0;
  // With tbOwnPopupProp: the menu windows take the button's colours when they open.
  virtual void TakeButtonColors(uint32_t color, uint32_t extraColor, uint32_t fontColor) = 0;
  // Opens at a screen point for the button (its popup component), tracking with
  // the button that opened it, and returns when the menu has closed.
  virtual void PopupForButton(TCustomQuickBtn& button, TPoint screen, TMouseButton tracking) = 0;
};

// BeforePopup: the button and the popup point (screen), which it may change.
using TBeforePopupEvent = TEvent<TObject*, TPoint&>;
// OnGetText: the caption for the new value.
using TGetTextEvent = TEvent<TObject*, std::string&>;
// OnPaintCaption: the caption's rectangle (drawing coordinates); set handled to
// replace the caption's own drawing.
using TPaintCaptionEvent = TEvent<TObject*, const TRect&, bool&>;

class TCustomQuickBtn : public TCustomSelector {
 public:
  explicit TCustomQuickBtn(TComponent* owner);
  ~TCustomQuickBtn() override;

  // --- look -----------------------------------------------------------------------
  [[nodiscard]] TTransBtnOptions Options() const noexcept { return FOptions; }
  void SetOptions(TTransBtnOptions v);
  [[nodiscard]] bool HasOption(TTransBtnOptions o) const noexcept { return (FOptions & o) != 0; }
  [[nodiscard]] TTransBtnOptions2 Options2() const noexcept { return FOptions2; }
  void SetOptions2(TTransBtnOptions2 v);
  [[nodiscard]] TBtnFrameStyle Style() const noexcept { return FStyle; }
  void SetStyle(TBtnFrameStyle v);
  // top-left, top-right, bottom-right, bottom-left (TBtnCornerStyle).
  [[nodiscard]] uint8_t Corner(int i) const noexcept { return FCorners[size_t(i & 3)]; }
  void SetCorner(int i, uint8_t v);
  void SetAllCorners(uint8_t v);
  [[nodiscard]] TQuickBorderStyleEx BorderStyleEx() const noexcept { return FBorderEx; }
  void SetBorderStyleEx(TQuickBorderStyleEx v);
  [[nodiscard]] TQuickBorderStyle BorderStyle() const noexcept { return BorderStyleFromEx(FBorderEx); }
  void SetBorderStyle(TQuickBorderStyle v) { SetBorderStyleEx(ApplyBorderStyle(FBorderEx, v)); }
  // The face colour; the light and dark pair follow it (contrast 86).
  void SetFaceColor(uint32_t v);
  [[nodiscard]] uint32_t LightColor() const noexcept { return FLight; }
  [[nodiscard]] uint32_t DarkColor() const noexcept { return FDark; }
  [[nodiscard]] uint32_t ExtraColor() const noexcept { return FExtraColor; }
  void SetExtraColor(uint32_t v);
  [[nodiscard]] TTextAlign TextAlign() const noexcept { return FTextAlign; }
  void SetTextAlign(TTextAlign v);
  [[nodiscard]] int32_t Spacing() const noexcept { return FSpacing; }
  void SetSpacing(int32_t v);
  void SetButtonCaption(const std::string& v);

  // --- glyph sources --------------------------------------------------------------
  // The button's own strip of NumGlyphs cells (made on first use).
  [[nodiscard]] TDIBmp& Glyph();
  [[nodiscard]] bool HasOwnGlyph() const noexcept;
  void SetGlyph(const TDIBmp* v);
  [[nodiscard]] int32_t NumGlyphs() const noexcept { return FNumGlyphs; }
  void SetNumGlyphs(int32_t v);
  [[nodiscard]] TDIBmpList* BmpList() const noexcept { return FBmpList; }
  void SetBmpList(TDIBmpList* v);
  [[nodiscard]] int32_t BmpIndex() const noexcept { return FBmpIndex; }
  void SetBmpIndex(int32_t v);
  [[nodiscard]] TCustomQuickBtn* SourceButton() const noexcept { return FSourceButton; }
  // A source that would lead back to this button is refused.
  void SetSourceButton(TCustomQuickBtn* v);
  // Where the glyph comes from: the end of the source chain, then its bitmap
  // list cell or its own strip. Null strip: no glyph.
  struct TGlyphSource {
    const TDIBmp* Strip = nullptr;
    int32_t FirstCell = 0;  // the cell of the normal state
    int32_t CellCount = 0;  // cells this button may use from FirstCell on
  };
  [[nodiscard]] TGlyphSource GlyphSource() const;
  // The cell drawn for the current state (normal, down, disabled, over), relative to FirstCell.
  [[nodiscard]] int32_t GlyphCellForState() const;
  // The glyph's size at the control's pixels per inch (0 x 0 without one).
  [[nodiscard]] TPoint GlyphSize() const;

  // --- highlight ---------------------------------------------------------------------
  [[nodiscard]] TFXType FXType() const noexcept { return FFXType; }
  void SetFXType(TFXType v);
  [[nodiscard]] TFXWhen FXWhen() const noexcept { return FFXWhen; }
  void SetFXWhen(TFXWhen v);
  [[nodiscard]] TFXBlink FXBlink() const noexcept { return FFXBlink; }
  void SetFXBlink(TFXBlink v) noexcept { FFXBlink = v; }
  [[nodiscard]] int32_t FXAttack() const noexcept { return FFXAttack; }
  [[nodiscard]] int32_t FXRelease() const noexcept { return FFXRelease; }
  // 1..12288.
  void SetFXAttack(int32_t v) noexcept;
  void SetFXRelease(int32_t v) noexcept;
  [[nodiscard]] int32_t FXLevel() const noexcept { return FFXLevel; }
  [[nodiscard]] bool FXTarget() const noexcept { return FFXTarget; }
  [[nodiscard]] float BlinkLevel(int i) const noexcept { return FBlink[i & 1]; }
  // FX_OnDemand: the code says when.
  void SetFXDemand(bool on);
  // A flash: the target comes on and turns off again at the top (nothing without an effect type).
  void Flash();
  // The blink levels start at 1 and decay.
  void StartBlink();
  [[nodiscard]] bool HighlightAnimating() const;

  // --- state --------------------------------------------------------------------------
  [[nodiscard]] bool Down() const noexcept { return FDown; }
  virtual void SetDown(bool v);
  [[nodiscard]] bool StayDown() const noexcept { return (FOptions2 & tbStayDown) != 0; }
  void SetStayDown(bool v) { SetOptions2(v ? FOptions2 | tbStayDown : FOptions2 & ~tbStayDown); }
  // What is shown: down, or the opposite while a press is held inside.
  [[nodiscard]] bool ShownDown() const noexcept;
  [[nodiscard]] bool Hot() const noexcept { return FHot; }
  // 0 released, 1 pressed with the button down before, 2 none.
  [[nodiscard]] int32_t PressState() const noexcept { return FPressState; }
  [[nodiscard]] uint8_t AccelKey() const noexcept { return FAccelKey; }
  void SetAccelKey(uint8_t v) noexcept { FAccelKey = v; }
  [[nodiscard]] bool Solid() const noexcept { return (FPaintFlags & qfSolid) != 0; }
  void SetSolid(bool on) { SetPaintFlags(on ? FPaintFlags | qfSolid : FPaintFlags & ~qfSolid); }
  [[nodiscard]] bool PreciseHitTest() const noexcept { return (FPaintFlags & qfPreciseHitTest) != 0; }
  void SetPreciseHitTest(bool on) {
    SetPaintFlags(on ? FPaintFlags | qfPreciseHitTest : FPaintFlags & ~qfPreciseHitTest);
  }
  [[nodiscard]] bool HotMargins() const noexcept { return (FPaintFlags & qfHotMargins) != 0; }
  void SetHotMargins(bool on);

  // --- popup ------------------------------------------------------------------------------
  [[nodiscard]] TPopupAlign PopupAlign() const noexcept { return FPopupAlign; }
  void SetPopupAlign(TPopupAlign v) noexcept { FPopupAlign = v; }
  [[nodiscard]] TMouseButton PopupButton() const noexcept { return FPopupButton; }
  void SetPopupButton(TMouseButton v) noexcept { FPopupButton = v; }
  // The screen point where a menu opens for the alignment (before BeforePopup).
  [[nodiscard]] TPoint PopupPoint(TPopupAlign align, TMenuPopupAlignment menuAlign) const;
  // Places menu beside the button, lets BeforePopup move the point, shows the
  // button down while it is open (unless tbKeepStateOnPopup) and opens it.
  void ShowPopup(TPopupMenu* menu, TPopupAlign align, TMouseButton tracking = mbLeft);
  // The corners drawn now: square where they touch an open menu with tbFlatCornersOnPopup.
  [[nodiscard]] uint8_t DrawnCorner(int i) const noexcept;
  [[nodiscard]] bool PopupOpen() const noexcept { return FPopupOpen; }

  // --- keyboard ---------------------------------------------------------------------------
  // A dialog character (key, whether it is an auto-repeat); answers whether it clicked.
  bool DialogChar(char16_t key, bool repeat);

  // --- selector ---------------------------------------------------------------------------
  void SetValueEx(int32_t value, bool notify) override;

  // --- painting ---------------------------------------------------------------------------
  void Paint() override;
  // The body of the frame into the surface over r (drawing coordinates); the
  // content rectangle that caption and glyph may use is handed back.
  virtual TRect PaintFrame(TDIB& s, const TRect& r);
  // The vector styles through the frame renderer.
  TRect PaintVectorFrame(TDIB& s, const TRect& r);
  void PaintGlyph(TDIB& s, const TRect& content);
  void PaintCaption(TDIB& s, const TRect& content);
  [[nodiscard]] uint32_t FontColor();
  // The amount of the frame's pressed look (0..1) for FXType.
  [[nodiscard]] float FrameAmount() const noexcept;
  // With tbAutoSize, a glyph and no caption: the size of the glyph.
  void AdjustSize();

  // --- clock ---------------------------------------------------------------------------------
  void StepHighlight();

  void DoTouch() override;
  void BeforeDestruction() override;
  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

  TBeforePopupEvent BeforePopup;
  TGetTextEvent OnGetText;
  TNotifyEvent OnPaint;
  TPaintCaptionEvent OnPaintCaption;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Resize() override;
  void CMMouseEnter(TMessage& m);
  void CMMouseLeave(TMessage& m);
  void CMHitTest(TMessage& m);
  void CMEnabledChanged(TMessage& m);
  void UpdateHotRect() override;

  // Whether a press (client point) hits the button: everywhere, or with
  // PreciseHitTest on a vector style only where the frame's outline is.
  [[nodiscard]] virtual bool HitsAt(int32_t x, int32_t y);
  // Whether the button is not shown (the highlight then jumps).
  [[nodiscard]] bool NotShown() const;
  // The highlight target from the state and FXWhen.
  void UpdateFXTarget();
  // qfTransparent from the style and tbTransparent.
  void UpdateTransparency();
  void SetFXTarget(bool on, bool blinkAtTop = false);
  void StartHighlight();
  void DoClick();
  void SetHot(bool on);
  [[nodiscard]] bool IsPopupPress(TMouseButton button) const;
  [[nodiscard]] bool CanPopup() const;

  TTransBtnOptions FOptions = tbHasDownGlyph | tbAutoSize;
  TTransBtnOptions2 FOptions2 = tbStayDown;
  TBtnFrameStyle FStyle = FS_Bitmap;
  uint8_t FCorners[4] = {0, 0, 0, 0};
  TQuickBorderStyleEx FBorderEx = bsxDouble;
  uint32_t FLight = 0, FDark = 0;
  uint32_t FExtraColor = 0;
  TTextAlign FTextAlign = ttaCenter;
  int32_t FSpacing = 2;
  std::unique_ptr<TDIBmp> FGlyph;
  int32_t FNumGlyphs = 1;
  TDIBmpList* FBmpList = nullptr;
  int32_t FBmpIndex = 0;
  TCustomQuickBtn* FSourceButton = nullptr;
  TFXType FFXType = FX_None;
  TFXWhen FFXWhen = FX_OnPress;
  TFXBlink FFXBlink = FX_NoBlink;
  int32_t FFXAttack = 85, FFXRelease = 64;
  uint8_t FAccelKey = kNoAccelKey;
  TPopupAlign FPopupAlign = Popup_Right;
  TMouseButton FPopupButton = mbRight;

  bool FDown = false;
  int32_t FPressState = 2;
  bool FPressInside = false;  // the pointer is inside during a press
  bool FHot = false;
  bool FPendingClick = false;
  int32_t FFXLevel = 0;
  bool FFXTarget = false;
  bool FBlinkAtTop = false;
  bool FDemand = false;
  float FBlink[2] = {0, 0};
  bool FPopupOpen = false;
  TPopupAlign FOpenAlign = Popup_Right;
  bool FTouchDown = false;
  // Set while a popup is open: the destructor marks it.
  bool* FFreedFlag = nullptr;
};

// The published button.
class TQuickBtn : public TCustomQuickBtn {
 public:
  explicit TQuickBtn(TComponent* owner);
};

}  // namespace vb
