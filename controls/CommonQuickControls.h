#pragma once
// The common quick controls: the caption label.
//
// TQuickLabel draws one caption with its quick font into the paint root's
// surface, on a square or rounded background or on whatever lies below it,
// optionally embossed, and can size itself to its text, growing away from the
// edge its text is aligned to.
//
// Threads: the user-interface thread only.

#include <cstdint>

#include "controls/QuickControls.h"

namespace vb {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
enum TQuickLabelStyle : uint8_t { QL_Square, QL_Rounded, QL_RoundedTop, QL_RoundedBottom, QL_RoundedSubtle };

// TQuickLabelOptions (bit = 1 shl ordinal).
using TQuickLabelOptions = uint16_t;
inline constexpr TQuickLabelOptions loAutoSize = 1u << 0;    // width and height follow the text
inline constexpr TQuickLabelOptions loAutoWidth = 1u << 1;   // width follows the text
inline constexpr TQuickLabelOptions loKeepInside = 1u << 2;  // the text stays inside (not when centred)
inline constexpr TQuickLabelOptions loVCenter = 1u << 3;     // centred vertically
inline constexpr TQuickLabelOptions loVCenterUpper = 1u
                                                     << 4;  // centred, biased upwards (wins over loVCenter)
inline constexpr TQuickLabelOptions loWordWrap = 1u << 5;
inline constexpr TQuickLabelOptions loEndEllipsis = 1u << 6;   // cut with an ellipsis at the end
inline constexpr TQuickLabelOptions loPathEllipsis = 1u << 7;  // cut with an ellipsis inside a path
inline constexpr TQuickLabelOptions loTransparent = 1u << 8;   // no background: what lies below shows
inline constexpr TQuickLabelOptions loNoFlicker = 1u << 9;
inline constexpr TQuickLabelOptions loNoClicks = 1u << 10;      // clicks go to what lies below
inline constexpr TQuickLabelOptions loShowDisabled = 1u << 11;  // embossed text
inline constexpr TQuickLabelOptions loNoMoveUp = 1u << 12;      // the text is not raised by a pixel
inline constexpr TQuickLabelOptions loHCenter = 1u << 13;       // forces taCenter

// The text flags a label adds to its alignment.
inline constexpr uint32_t kLabelTextFlag = 0x8000;

class TQuickLabel : public TQuickGraphicControl {
 public:
  explicit TQuickLabel(TComponent* owner);

  [[nodiscard]] TQuickLabelStyle Style() const noexcept { return FStyle; }
  void SetStyle(TQuickLabelStyle value);
  [[nodiscard]] TQuickLabelOptions Options() const noexcept { return FOptions; }
  void SetOptions(TQuickLabelOptions value);
  [[nodiscard]] TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment value);
  [[nodiscard]] TTextLayout Layout() const noexcept { return FLayout; }
  void SetLayout(TTextLayout value);
  // Added to the left and the right of the text rectangle.
  [[nodiscard]] float TextOffset() const noexcept { return FTextOffset; }
  void SetTextOffset(float value);
  // The flags the caption is drawn with, from the options and the alignment.
  [[nodiscard]] uint32_t TextFlags() const noexcept { return FTextFlags; }
  [[nodiscard]] int32_t TextOpacity() const noexcept { return FTextOpacity; }

  [[nodiscard]] TRect GetRect_Outside() const override { return FOutside; }
  // Rounded corners show what lies below: only the band between them is opaque.
  [[nodiscard]] TRect GetRect_Opacity() const override;
  void Paint() override;
  void Loaded() override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;

  // Sizes the label to its caption (with loAutoSize or loAutoWidth), then
  // recomputes the outside rectangle.
  void AdjustBounds();

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void Resize() override;
  void CMTextChanged(TMessage& m);
  void CMFontChanged(TMessage& m);
  void CMColorChanged(TMessage& m);

 private:
  [[nodiscard]] bool Sizing() const noexcept { return (FOptions & (loAutoSize | loAutoWidth)) != 0; }
  // (0, 0, Width, Height) opened towards the side the text grows to when sizing.
  [[nodiscard]] TRect TextRect() const;
  [[nodiscard]] int32_t CornerRadius() const;
  void UpdateOutsideRect();
  void RepaintIfChanged(bool changed);

  TQuickLabelStyle FStyle = QL_Square;
  uint32_t FTextFlags = 0;
  int32_t FTextOpacity = 272;
  TRect FOutside;
  float FTextOffset = 0;
  TQuickLabelOptions FOptions = 0;
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
};

}  // namespace vb
