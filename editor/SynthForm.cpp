#include "editor/SynthForm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "forms/QuickDispMetrics.h"
#include "graphics/QuickFontDIB.h"
#include "util/ColorOps.h"
#include "util/SysUtils.h"

namespace vb {

namespace {

// Round to nearest, halves to even, held inside the 32-bit range.
int32_t Nearest(double v) noexcept {
  const double r = std::nearbyint(EnsureRangeF(v, -2147483648.0, 2147483647.0));
  return static_cast<int32_t>(r);
}

// r(x) = nearest(x - 0.49999997): the GUI scale's rounding of designed lengths.
int32_t R(double v) noexcept { return RoundDown(v); }

}  // namespace

// ---- geometry and values ---------------------------------------------------------------

TMeterGeometry TMeterGeometry::FromDesign(int32_t height, double scale) noexcept {
  TMeterGeometry g;
  const double step = double(std::max(height, 2) - 1) / 7.0;  // pixels per 6 dB
  g.PixelsPerDB = float(step / 6.0);
  g.Range = std::max(1, height - 2 * R(3.0 * scale));
  g.ZeroDBHeight = g.Range - Nearest(step);
  g.MinusSixDBLine = Nearest(2.0 * step);
  g.ZeroDBValue = int32_t(int64_t(g.ZeroDBHeight) * kMeterMax / g.Range);
  return g;
}

int32_t MeterValue(const TMeterGeometry& g, float peak) noexcept {
  if (!(peak > 0)) return 0;
  const double k = double(g.PixelsPerDB) * 20.0 * kMeterMax / double(g.Range);
  // An infinite or huge peak (a broken input signal) must still give a number: a full bar.
  const double v = EnsureRangeF(std::log10(double(peak)) * k, -1073741824.0, 1073741824.0);
  return Nearest(v) + g.ZeroDBValue;
}

std::optional<std::string> ParamValueText(int32_t index, int32_t value, TTranslateText translate) {
  switch (index) {
    case 0:
      return PanText(double(value) / 128.0, translate);
    case 1:
      return VolumeText(value);
    default:
      return std::nullopt;
  }
}

// ---- the background ----------------------------------------------------------------------

std::unique_ptr<TQuickFont> CreateScaleFont() {
  auto f = std::make_unique<TQuickFont>();
  f->SetName("Arial");
  f->SetHeight(9);
  f->SetFlags(f->Flags() | 0x100);
  return f;
}

void DrawTwoColourLine(TDIB& s, int32_t x1, int32_t x2, int32_t y, uint32_t c1, uint32_t c2) {
  for (int32_t x = x1; x < x2; ++x) {
    const uint32_t c = ((x - x1) & 1) ? c2 : c1;
    const int32_t a = int32_t(c >> 24);
    s.FillRect({x, y, x + 1, y + 1}, c | 0xFF000000u, a == 255 ? 256 : a);
  }
}

TMeterLines PaintSynthBackground(TDIBmp& wallpaper, const TSynthBackgroundLayout& layout,
                                 TQuickFont& scaleFont, TMeterLines lines) {
  const double s = layout.Scale;
  const int32_t s1 = R(s);
  wallpaper.SetFormat(std::max(layout.Width, 1), std::max(layout.Height, 1), 32);
  wallpaper.ResetClipRect();
  const TRect all = wallpaper.BoundsRect();
  wallpaper.FillRect(all, 0xFF7B8489);

  // A soft light from the top middle, reaching the bottom corners.
  const double w = std::max(1.0, double(layout.Width) / 2.0);
  wallpaper.FillHaloEllipse(float(w), 0.0f, float(w * kSqrt2), float(double(layout.Height) / w), 0xFFA0A0A0,
                            0.6f, 0.0f);

  // The scale's ground.
  const TRect& m = layout.Meter;
  wallpaper.FillRect(m, 0xFF000000);
  wallpaper.FillGradientV({m.Left + s1, m.Top + s1, m.Right - s1, m.Bottom - s1}, 0xFF464C50, 0xFF2D3134, 256,
                          0);

  // Ticks every 3 dB from +3 dB down to -39 dB, on the printed (not linear) dB curve,
  // numbered where there is room.
  const double range = double(std::max(layout.Range, 1));
  const double ln42 = std::log(42.0);
  const int32_t f = Nearest(0.2 * m.Width());
  const int32_t centre = m.Left + m.Width() / 2;
  const int32_t numberDrop = s1 + Nearest(layout.CaptionFontHeight * 0.125);
  const int32_t labelRoom = R(8.0 * s);
  bool labelDrawn = false;
  int32_t lastLabelY = 0, lastTickY = 0;
  for (int32_t i = -1; i <= 13; ++i) {
    const double a = std::pow(10.0, -3.0 * i / 20.0);
    const int32_t fromTop = Nearest(range - 0.85 * range * std::log(1.0 + 41.0 * a) / ln42);
    const int32_t y = R(fromTop * s) + m.Top;
    if (i >= 0 && (!labelDrawn || y - lastLabelY > labelRoom)) {
      const int32_t gap = y - lastTickY;
      const int32_t height =
          EnsureRange(std::min(R((i < 4 ? 12 : 10) * s), std::max(R(9.0 * s), Nearest(gap / 2.0))), 1, 1000);
      scaleFont.SetHeight(height);
      const std::u16string text = [&] {
        const std::string n = std::to_string(std::abs(i) * 3);
        return std::u16string(n.begin(), n.end());
      }();
      const int32_t left = m.Left + R(s / 2.0), top = y + numberDrop;
      TRect box{left, top, left + m.Width(), top + height};
      DrawText(wallpaper, scaleFont, text.c_str(), box, 10, 0xFFFFFFFF, i == 0 ? 184 : 120);
      labelDrawn = true;
      lastLabelY = y;
      if (i == 0) lines.ZeroDB = y - s1 - m.Top;
      if (i == 2) lines.MinusSixDB = y - m.Top;
    }
    const uint32_t c1 = i == 0 ? 0x80C0C0C0 : 0x80919191, c2 = 0x80808080;
    DrawTwoColourLine(wallpaper, m.Left + f, centre - f, y, c1, c2);
    DrawTwoColourLine(wallpaper, centre + f, m.Right - f, y, c1, c2);
    lastTickY = y;
  }
  return lines;
}

// ---- the meter -------------------------------------------------------------------------------

void CopyWallpaperUnder(const TDIB& wallpaper, const TRect& meterInPanel, TDIB& target) {
  if (wallpaper.BitCount() == 32 && target.BitCount() == 32)
    wallpaper.BlendTo(target, 0, 0, meterInPanel, 256);
  else
    wallpaper.CopyTo(target, 0, 0, meterInPanel);
}

void PaintMeterBars(TDIB& target, const TMeterBarsInput& in) {
  static constexpr int32_t kHoldProfile[4] = {0, 192, 192, 0};
  const uint32_t holdColour = 0xFF000000u | AddToChannels(0xF0C44D, -40);
  const double s = in.Scale;
  const int32_t H = in.Height, s1 = R(s);
  const int32_t cw = (in.Width - s1) / 2;
  const int32_t sideInset = R(3.0 * s) + s1, endInset = R(2.0 * s);
  for (int32_t c = 0; c < 2; ++c) {
    TRect bar{(cw + s1) * c, 0, (c + 1) * cw + c * s1, H};
    bar.Left += sideInset;
    bar.Right -= sideInset;
    bar.Top += endInset;
    bar.Bottom -= endInset;
    if (c == 0) bar = bar.Offset(s1, 0);

    int32_t top = std::min(H, std::max(0, Nearest(double(H) - in.Displayed[c] + 0.5)));
    // The hold marker: a two-pixel line, soft by the fraction of its level.
    const double above = double(H) - in.Hold[c];
    const int32_t e = R(above);
    const double v = above - e;
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t y = e + k;
      if (y < s1 || y >= top) continue;
      if (Nearest(kHoldProfile[k] * v + kHoldProfile[k + 1] * (1.0 - v)) > 0)
        target.FillRect({bar.Left, y + bar.Top, bar.Right, y + bar.Top + 1}, holdColour, 160);
    }

    top = std::max(top, 2 * s1);
    target.FillRect({bar.Left, top, bar.Right, bar.Bottom}, kMeterGreen);
    if (top < in.Lines.MinusSixDB)
      target.FillRect({bar.Left, top, bar.Right, in.Lines.MinusSixDB}, kMeterAmber);
    if (top < in.Lines.ZeroDB) target.FillRect({bar.Left, top, bar.Right, in.Lines.ZeroDB}, kMeterRed);
  }
}

bool TFadeLevel::Step() noexcept {
  if (!FRunning) return false;
  FLevel += 20;
  if (FLevel > 256) {
    FLevel = 256;
    FRunning = false;
  }
  return FRunning;
}

}  // namespace vb
