/*
 * Draws a caption with an optional background and emboss, and keeps three things in step with it:
 * the text flags, the label's size and the rectangle its ink may reach outside its bounds. Options
 * and alignment are folded into one set of flags by SetOptions, and painting and measuring both
 * use these. Changes of caption, font or scale end in AdjustBounds, which resizes a sizing label
 * and then recomputes the outside rectangle. That rectangle is what gets invalidated in the paint
 * root, so it has to follow each change that moves the text.
 */
#include "controls/CommonQuickControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/QuickFontDIB.h"
#include "graphics/fonts/TextJob.h"
#include "util/ColorOps.h"
#include "util/Utf8.h"

namespace vb {

namespace {

// How far an auto-sized label's text rectangle is opened towards the side it grows to.
constexpr int32_t kOpenEdge = 1048576;

// While the component is loading its properties are still incomplete, so sizing waits until
// Loaded.
bool Loading(const TComponent& c) { return (c.ComponentState() & csLoading) != 0; }

// A toolkit colour (0x00BBGGRR; a non-zero top byte is its alpha) in surface form.
uint32_t SurfaceColour(uint32_t toolkit) {
  // A zero top byte means opaque: 0x00336699 (blue 0x33, green 0x66, red 0x99) becomes 0xFF996633.
  const uint32_t alpha = (toolkit >> 24) ? (toolkit >> 24) : 0xFF;
  return (alpha << 24) | (SwapRedBlue(toolkit) & 0x00FFFFFFu);
}

// Every colour channel of an opaque surface colour moved by delta, kept in 0..255.
uint32_t ShiftChannels(uint32_t colour, int32_t delta) {
  uint32_t out = colour & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    // Worked in signed numbers so that the clamp sees values below 0 and above 255. Moving
    // 0xFFF00810 by 20 gives 0xFFFF1C24: red would be 260 and stops at 255.
    const int32_t c = static_cast<int32_t>((colour >> shift) & 0xFF) + delta;
    out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
  }
  return out;
}

}  // namespace

TQuickLabel::TQuickLabel(TComponent* owner) : TQuickGraphicControl(owner) {
  SetBounds(Left(), Top(), 64, 16);
  SetPaintFlags(PaintFlags() | qfNoFlicker);
  (void)QuickFont();  // a label always has its own font
  FOutside = {0, 0, Width(), Height()};
  FOptions = static_cast<TQuickLabelOptions>(~loAutoSize);  // differs, so the options are applied
  SetOptions(loAutoSize);
}

void TQuickLabel::SetStyle(TQuickLabelStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  InvalidatePaintList(this);  // what the label covers opaquely changes with its corners
  Invalidate();
}

void TQuickLabel::SetLayout(TTextLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Invalidate();
}

void TQuickLabel::SetTextOffset(float value) {
  if (value == FTextOffset) return;
  FTextOffset = value;
  UpdateOutsideRect();
  Invalidate();
}

void TQuickLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  const TQuickLabelOptions o = FOptions;
  // The inverted value only gets past the equality test in SetOptions, which then rebuilds the
  // text flags for the new alignment. With loHCenter set, SetOptions turns the alignment back to
  // centred.
  FOptions = static_cast<TQuickLabelOptions>(~o);
  SetOptions(o);
}

void TQuickLabel::SetOptions(TQuickLabelOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  uint32_t flags = PaintFlags();
  flags = (value & loTransparent) ? flags | qfTransparent : flags & ~qfTransparent;
  const bool solid = !(value & loNoClicks);
  // Clicks need both settings: the solid paint flag and the control style without csNoStdEvents.
  // They are switched together here.
  flags = solid ? flags | qfSolid : flags & ~qfSolid;
  SetPaintFlags(flags);
  SetControlStyle(solid ? ControlStyle() & ~csNoStdEvents : ControlStyle() | csNoStdEvents);
  // Must come before the flags are built, since they are derived from FAlignment.
  if (value & loHCenter) FAlignment = taCenter;

  uint32_t t = kLabelTextFlag;
  if (FAlignment == taRightJustify) t |= font::kTfRight;
  if (FAlignment == taCenter) t |= font::kTfCentre;
  if (value & loWordWrap) t |= font::kTfWordWrap;
  if (value & loEndEllipsis) t |= font::kTfEndEllipsis;
  if (value & loPathEllipsis) t |= font::kTfPathEllipsis;
  if (value & loVCenterUpper)
    t |= font::kTfVCentreUp;
  else if (value & loVCenter)
    t |= font::kTfVCentre;
  if ((value & loKeepInside) && FAlignment != taCenter) t |= font::kTfKeepInside;
  FTextFlags = t;
  UpdateOutsideRect();
  Invalidate();
}

TRect TQuickLabel::TextRect() const {
  TRect r{0, 0, Width(), Height()};
  if (Sizing()) {
    // The rectangle is opened so widely that the present width does not limit the text being
    // measured or drawn. Centred text grows to both sides and keeps the bounds.
    if (FAlignment == taLeftJustify) r.Right = r.Left + kOpenEdge;
    if (FAlignment == taRightJustify) r.Left = r.Right - kOpenEdge;
  }
  // Leaves a row for the light copy of embossed text, which Paint draws one pixel lower.
  if (FOptions & loShowDisabled) --r.Bottom;
  if (!(FOptions & loNoMoveUp)) --r.Top;
  return r;
}

int32_t TQuickLabel::CornerRadius() const {
  const TDispMetrics* m = QuickCanvas() ? QuickCanvas()->DispMetrics() : nullptr;
  // Without a canvas or metrics a line counts as one pixel. At a line width of 2 the radius is 8,
  // or 4 for the subtle style.
  const int32_t line = m ? m->LineWidth() : 1;
  if (FStyle == QL_Square) return 0;
  return FStyle == QL_RoundedSubtle ? 2 * line : 4 * line;
}

TRect TQuickLabel::GetRect_Opacity() const {
  TRect r = TQuickGraphicControl::GetRect_Opacity();
  if (r.IsEmpty() || FStyle == QL_Square) return r;
  const int32_t radius = CornerRadius();
  // The sides are not inset, only the rows holding rounded corners are given up: a 64 x 16 label
  // with radius 4 is opaque in rows 4 to 11, and with QL_RoundedTop in rows 4 to 15. A label too
  // low for its corners reports an empty rectangle.
  if (FStyle != QL_RoundedBottom) r.Top += radius;
  if (FStyle != QL_RoundedTop) r.Bottom -= radius;
  return r.IsEmpty() ? TRect{} : r;
}

void TQuickLabel::Paint() {
  TDIB* s = QuickCanvas()->Surface();
  if (!s) return;
  const TRect bounds{0, 0, Width(), Height()};
  // Needed even for a transparent label, because the emboss shades are derived from it.
  const uint32_t back = SurfaceColour(Color()) | 0xFF000000u;
  if (!(FOptions & loTransparent)) {
    const int32_t radius = CornerRadius();
    if (radius == 0) {
      s->FillRect(bounds, back);
    } else {
      const bool top = FStyle != QL_RoundedBottom, bottom = FStyle != QL_RoundedTop;
      s->FillRoundRect(bounds, radius, back, 256, top, top, bottom, bottom);
    }
  }
  if (Caption().empty()) return;
  TQuickFont& f = *QuickFont();
  const std::u16string text = Utf8ToUtf16(Caption());
  const TRect t = TextRect();
  double r[4] = {t.Left + static_cast<double>(FTextOffset), static_cast<double>(t.Top),
                 t.Right + static_cast<double>(FTextOffset), static_cast<double>(t.Bottom)};
  uint32_t colour = f.Color() == -1 ? 0xFF000000u : SurfaceColour(static_cast<uint32_t>(f.Color()));
  if (FOptions & loShowDisabled) {
    const uint32_t red = (back >> 16) & 0xFF, green = (back >> 8) & 0xFF, blue = back & 0xFF;
    // The weights add up to 65536, so white gives 255. Mid grey 0x80 gives luma 0.5: the light
    // shade is 128 + 30 = 158 and the dark one 128 - 43 = 85.
    const uint32_t luma8 = (19595 * red + 38470 * green + 7471 * blue) / 65536;  // 0..255
    const double luma = luma8 / 256.0;
    const uint32_t light = ShiftChannels(back, static_cast<int32_t>(std::nearbyint(luma * 60)));
    colour = ShiftChannels(back, -static_cast<int32_t>(std::nearbyint(luma * 86)));
    double lit[4] = {r[0] + 2.0 / 3.0, r[1] + 1, r[2] + 2.0 / 3.0, r[3] + 1};
    // The light copy is drawn first, so the dark text lies over it.
    DrawTextF(*s, f, text.c_str(), lit, FTextFlags, light, 256);
  }
  DrawTextF(*s, f, text.c_str(), r, FTextFlags, colour, FTextOpacity);
}

void TQuickLabel::AdjustBounds() {
  // Without a named font there is nothing to measure with.
  if (Loading(*this) || QuickFont()->Name().empty()) return;
  if (Sizing()) {
    const std::u16string text = Utf8ToUtf16(Caption());
    int w = 0, h = 0;
    QuickFont()->Measure(text.c_str(), w, h, 0x300000u | (FTextFlags & font::kTfKeepInside));
    if (!(FOptions & loAutoSize))
      h = Height();
    else if (FOptions & loShowDisabled)
      ++h;
    int32_t left = Left();
    // Keeps the edge the text is aligned to: with Left 100 and Width 64, a text 40 wide moves Left
    // to 124 and the right edge stays at 164. Centred, Left becomes 112.
    if (FAlignment == taRightJustify) left = Left() + Width() - w;
    if (FAlignment == taCenter) left = Left() + (Width() - w) / 2;
    if (left != Left() || w != Width() || h != Height()) SetBoundsAligning(*this, left, Top(), w, h);
  }
  UpdateOutsideRect();
}

void TQuickLabel::UpdateOutsideRect() {
  TRect r{0, 0, Width(), Height()};
  if (Sizing() && !Caption().empty() && !QuickFont()->Name().empty()) {
    const std::u16string text = Utf8ToUtf16(Caption());
    const TRect t = TextRect();
    double ink[4] = {t.Left + static_cast<double>(FTextOffset), static_cast<double>(t.Top),
                     t.Right + static_cast<double>(FTextOffset), static_cast<double>(t.Bottom)};
    TTextSurface none;  // measuring only: no target
    // Measures through the drawing routine itself, which writes the ink's extent back into the
    // rectangle. Rounding then goes outwards, so that 1.3 to 40.2 covers pixels 1 to 41.
    DrawTextF(none, *QuickFont(), text.c_str(), ink, FTextFlags | 0x80000u | 0x200000u, 0, 0);
    r = {static_cast<int32_t>(std::floor(ink[0])), static_cast<int32_t>(std::floor(ink[1])),
         static_cast<int32_t>(std::ceil(ink[2])), static_cast<int32_t>(std::ceil(ink[3]))};
    if (FOptions & loShowDisabled) ++r.Bottom;
  }
  if (!(FOptions & loTransparent))
    r = {std::min(r.Left, 0), std::min(r.Top, 0), std::max(r.Right, Width()), std::max(r.Bottom, Height())};
  if (r == FOutside) return;
  // The old area is invalidated before FOutside changes and the new one after, so text that moved
  // leaves no remains.
  InvalidateInRoot(FOutside);
  FOutside = r;
  InvalidatePaintList(this);
  InvalidateInRoot(FOutside);
}

void TQuickLabel::Loaded() {
  TQuickGraphicControl::Loaded();
  AdjustBounds();
}

void TQuickLabel::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  // The sizing bits are taken out directly, not through SetOptions, so bounds and font changes
  // during scaling do not resize the label in between. They come back even when scaling throws,
  // and the label is then fitted once.
  const TQuickLabelOptions sizing = FOptions & (loAutoSize | loAutoWidth);
  FOptions = static_cast<TQuickLabelOptions>(FOptions & ~sizing);
  try {
    TQuickGraphicControl::ChangeScale(m, d, scalePosition);
  } catch (...) {
    FOptions |= sizing;
    throw;
  }
  FOptions |= sizing;
  AdjustBounds();
}

void TQuickLabel::Resize() {
  UpdateOutsideRect();
  TQuickGraphicControl::Resize();
}

void TQuickLabel::CMTextChanged(TMessage&) {
  AdjustBounds();
  Invalidate();
}

void TQuickLabel::CMFontChanged(TMessage& m) {
  // The inherited handler runs first, so the new font is dealt with before the text is measured.
  Inherited(ClassMessages(), m);
  AdjustBounds();
}

void TQuickLabel::CMColorChanged(TMessage& m) {
  Inherited(ClassMessages(), m);
  Invalidate();
}

const TMessageMap& TQuickLabel::ClassMessages() {
  static const TMessageEntry entries[] = {
      On<&TQuickLabel::CMTextChanged>(CM_TEXTCHANGED),
      On<&TQuickLabel::CMFontChanged>(CM_FONTCHANGED),
      On<&TQuickLabel::CMColorChanged>(CM_COLORCHANGED),
  };
  static const TMessageMap map{&TQuickGraphicControl::ClassMessages(), entries, std::size(entries)};
  return map;
}

}  // namespace vb
