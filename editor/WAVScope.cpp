#include "editor/WAVScope.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vb {

namespace {

// Round to nearest, halves to even; far-off values are held to a range where
// every pixel position stays an ordinary integer.
int32_t Nearest(double v) noexcept { return static_cast<int32_t>(std::nearbyint(std::clamp(v, -1e9, 1e9))); }

// A hold marker starts falling by this many pixels per tick, 3 % more each tick.
constexpr float kFirstFallStep = 0.03f;
constexpr float kFallGrowth = 1.03f;
// The hold line: a 2-pixel soft line over three rows.
constexpr int32_t kHoldOpacity = 192;

enum : int32_t { kBackgroundCell, kLitCell, kClipCell };

}  // namespace

// Where the strip's cells are and how one channel's part of them lies. Along
// the meter, positions count from the far end (the top when vertical, the
// right end when horizontal) to the base at Length, as the vertical meter
// draws them.
struct TWAVVolumeter::TStripLayout {
  const TDIBmp* Strip = nullptr;
  int32_t Length = 0;     // along the meter
  int32_t Thickness = 0;  // across, per channel
  int32_t CellLeft[3] = {};
  bool Shared = false;  // wvFullImage: channel i takes the i-th part of each cell
  bool Soft = false;    // edges blended (a 32-bit strip)
};

TWAVVolumeter::TWAVVolumeter(TComponent* owner) : TQuickGraphicControl(owner) {
  // It draws only into its root's surface.
  SetPaintFlags(PaintFlags() | qfNoFlicker);
  UpdatePixelScale();
}

TWAVVolumeter::~TWAVVolumeter() = default;

int32_t TWAVVolumeter::Checked(int32_t channel) {
  if (channel < 0 || channel > 1) throw std::out_of_range("TWAVVolumeter: channel must be 0 or 1");
  return channel;
}

float TWAVVolumeter::Peak(int32_t channel) const { return FPeaks[Checked(channel)]; }
float TWAVVolumeter::DisplayedLevel(int32_t channel) const { return FDisplayed[Checked(channel)]; }
float TWAVVolumeter::HoldLevel(int32_t channel) const { return FHoldLevels[Checked(channel)]; }
float TWAVVolumeter::HoldFallStep(int32_t channel) const { return FHoldFallSteps[Checked(channel)]; }
int32_t TWAVVolumeter::HoldCounter(int32_t channel) const { return FHoldCounters[Checked(channel)]; }
int32_t TWAVVolumeter::ClipCounter(int32_t channel) const { return FClipCounters[Checked(channel)]; }

void TWAVVolumeter::SetMax(int32_t value) {
  if (value == FMax) return;
  FMax = value;
  UpdatePixelScale();
}

void TWAVVolumeter::SetOrientation(TTrackBarOrientation value) {
  if (value == FOrientation) return;
  FOrientation = value;
  UpdatePixelScale();
  InvalidatePaintList(this);  // the strip covers another part of the control
  Invalidate();
}

void TWAVVolumeter::SetStereo(bool value) {
  if (value == FStereo) return;
  FStereo = value;
  InvalidatePaintList(this);
  Invalidate();
}

void TWAVVolumeter::SetOptions(TWAVVolumeterOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  InvalidatePaintList(this);
  Invalidate();
}

void TWAVVolumeter::SetBmpList(TDIBmpList* value) {
  if (value == FBmpList) return;
  if (FBmpList) RemoveFreeNotification(FBmpList);
  FBmpList = value;
  if (value) {
    FreeNotification(value);
    // Already scaled: the strip is fitted now, as a later scaling would.
    if (const TDispMetrics* m = QuickCanvas()->DispMetrics(); m && m->PPI() != 96)
      value->SetDesignDPI(m->PPI(), 0);
  }
  InvalidatePaintList(this);
  Invalidate();
}

void TWAVVolumeter::SetOnPaint(const TNotifyEvent& handler) {
  if (handler == FOnPaint) return;
  const bool had = static_cast<bool>(FOnPaint);
  FOnPaint = handler;
  if (had != static_cast<bool>(handler)) InvalidatePaintList(this);  // what it covers changes
  Invalidate();
}

void TWAVVolumeter::Notification(TComponent* component, TOperation operation) {
  TQuickGraphicControl::Notification(component, operation);
  if (operation != TOperation::opRemove || component != FBmpList) return;
  FBmpList = nullptr;
  // While the form goes, its tree is going too and needs no news.
  const bool going =
      (ComponentState() & csDestroying) || (Owner() && (Owner()->ComponentState() & csDestroying));
  if (!going) {
    InvalidatePaintList(this);
    Invalidate();
  }
}

void TWAVVolumeter::UpdatePixelScale() {
  FPixelExtent = FOrientation == trVertical ? Height() : Width();
  FPixelScale = static_cast<double>(FPixelExtent) / std::max(FMax, 1);
}

void TWAVVolumeter::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TQuickGraphicControl::SetBounds(left, top, width, height);
  UpdatePixelScale();
}

void TWAVVolumeter::ChangeScale(int32_t m, int32_t d, bool scalePosition) {
  TQuickGraphicControl::ChangeScale(m, d, scalePosition);
  UpdatePixelScale();
  if (m == d || d == 0 || !FBmpList) return;
  FBmpList->SetDesignDPI(QuickCanvas()->DispMetrics()->PPI(), 0);
  InvalidatePaintList(this);
}

float TWAVVolumeter::ToPixels(float value) const noexcept {
  if (!(value > 0)) return 0;  // also a value that is not a number
  double p = static_cast<double>(value) * FPixelScale;
  if (FSnap >= 2) p = std::nearbyint(p / FSnap) * FSnap;
  return static_cast<float>(std::min(p, static_cast<double>(kMaxLevel)));
}

void TWAVVolumeter::MarkChanged(int32_t channel) noexcept {
  if (channel < Channels()) FChanged = true;  // a channel that is not shown changes nothing
}

void TWAVVolumeter::UpdateHold(int32_t channel, float value) {
  float& level = FHoldLevels[channel];
  if (level > 0) {
    if (--FHoldCounters[channel] <= 0) {
      level -= FHoldFallSteps[channel];
      FHoldFallSteps[channel] *= kFallGrowth;
      MarkChanged(channel);
    }
  } else {
    level = 0;
  }
  const float p = ToPixels(value);
  if (p > 0 && p >= level) {
    // Taking the level it already shows again only restarts the wait.
    if (p != level) MarkChanged(channel);
    level = p;
    FHoldCounters[channel] = FHoldDuration;
    FHoldFallSteps[channel] = kFirstFallStep;
  }
}

void TWAVVolumeter::UpdateClip(int32_t channel, float value) {
  int32_t& left = FClipCounters[channel];
  if (left > 0 && --left == 0) MarkChanged(channel);
  if (FClipDuration > 0 && value >= static_cast<float>(std::max(FMax, 1))) {
    if (left <= 0) MarkChanged(channel);
    left = FClipDuration;
  }
}

void TWAVVolumeter::SetPeak(int32_t channel, float value) {
  channel = Checked(channel);
  if (std::isnan(value)) value = 0;
  FPeaks[channel] = std::max(FPeaks[channel], value);
  UpdateHold(channel, value);
  UpdateClip(channel, value);
}

void TWAVVolumeter::Refresh() {
  for (int32_t c = 0; c < 2; ++c) {
    const float level = ToPixels(FPeaks[c]);
    if (level == FDisplayed[c]) continue;
    FDisplayed[c] = level;
    MarkChanged(c);
  }
  if (!FChanged) return;
  FChanged = false;
  Invalidate();
}

void TWAVVolumeter::DecayPeaks() {
  Refresh();
  const float fall = static_cast<float>(FDecaySpeed);
  for (float& peak : FPeaks) peak -= fall;
}

// --- drawing ------------------------------------------------------------------------

bool TWAVVolumeter::StripLayout(TStripLayout& layout) const {
  if (!FBmpList) return false;
  const TDIBmp& strip = FBmpList->Glyph();
  if (strip.Empty()) return false;
  const int32_t cellWidth = strip.CellWidth(), cells = strip.CellCount();
  if (cellWidth <= 0 || cells <= 0) return false;
  layout.Strip = &strip;
  layout.Shared = (FOptions & wvFullImage) != 0;
  const int32_t across = FOrientation == trVertical ? cellWidth : strip.Height();
  layout.Length = FOrientation == trVertical ? strip.Height() : cellWidth;
  layout.Thickness = layout.Shared ? across / 2 : across;
  // A strip with fewer cells lends its last one to the missing states.
  for (int32_t k = 0; k < 3; ++k) layout.CellLeft[k] = strip.CellRect(std::min(k, cells - 1)).Left;
  layout.Soft = strip.BitCount() == 32;
  return layout.Length > 0 && layout.Thickness > 0;
}

TRect TWAVVolumeter::GetRect_Opacity() const {
  const TRect r = TQuickGraphicControl::GetRect_Opacity();
  if (r.IsEmpty() || FOnPaint) return r;
  TStripLayout l;
  if (!StripLayout(l)) return {};
  const int32_t across = l.Thickness * Channels();
  const TRect drawn =
      FOrientation == trVertical ? TRect{0, 0, across, l.Length} : TRect{0, 0, l.Length, across};
  const TRect part = r.Intersect(drawn);
  return part.IsEmpty() ? TRect{} : part;
}

void TWAVVolumeter::DrawChannel(TDIB& surface, const TStripLayout& l, int32_t channel) const {
  const TDIBmp& strip = *l.Strip;
  const bool vertical = FOrientation == trVertical;
  const int32_t length = l.Length, across = channel * l.Thickness;
  const int32_t sourceAcross = l.Shared ? across : 0;
  // Positions [from, to) along the meter of one cell, copied (alpha 256) or
  // cross-faded over what is there.
  const auto span = [&](int32_t cell, int32_t from, int32_t to, int32_t alpha) {
    from = std::max(from, 0);
    to = std::min(to, length);
    if (from >= to || alpha <= 0) return;
    const int32_t left = l.CellLeft[cell];
    TRect source;
    TPoint at;
    if (vertical) {
      source = {left + sourceAcross, from, left + sourceAcross + l.Thickness, to};
      at = {across, from};
    } else {
      source = {left + length - to, sourceAcross, left + length - from, sourceAcross + l.Thickness};
      at = {length - to, across};
    }
    if (alpha >= 256)
      strip.CopyTo(surface, at.X, at.Y, source);
    else if (l.Soft)
      strip.BlendTo(surface, at.X, at.Y, source, -alpha);
  };
  const int32_t lit = FClipCounters[channel] > 0 ? kClipCell : kLitCell;
  const double bar = length - static_cast<double>(FDisplayed[channel]);  // where the bar's top is
  const int32_t top = std::clamp(Nearest(bar + 0.5), 0, length);
  span(kBackgroundCell, 0, top, 256);
  span(lit, top, length, 256);
  // The row above the bar, lit as far as the bar reaches into it.
  span(lit, top - 1, top, std::clamp(Nearest((top - bar) * 256), 0, 256));
  const double hold = FHoldLevels[channel];
  if (!(hold > 0)) return;
  const double line = length - hold;
  const int32_t e = Nearest(line - 0.5);
  const double f = line - e;
  const double weights[3] = {1 - f, 1, f};
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t row = e + k;
    if (row >= top) break;  // the rest lies on the bar
    span(kLitCell, row, row + 1, std::clamp(Nearest(kHoldOpacity * weights[k]), 0, 256));
  }
}

void TWAVVolumeter::Paint() {
  FOnPaint(this);
  TDIB* surface = QuickCanvas()->Surface();
  TStripLayout layout;
  if (!surface || !StripLayout(layout)) return;
  for (int32_t c = 0; c < Channels(); ++c) DrawChannel(*surface, layout, c);
}

}  // namespace vb
