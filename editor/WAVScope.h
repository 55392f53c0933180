#pragma once
// TWAVVolumeter: a windowless peak meter with one or two channels.
//
// Its owner pushes one peak per channel and tick (SetPeak for each channel,
// then DecayPeaks). The meter turns peaks into pixels (ToPixels), keeps a
// peak-hold marker per channel that stays HoldDuration ticks and then falls
// ever faster, lets the stored peaks fall by DecaySpeed per tick, and
// invalidates itself only when something it shows changed. Nothing here is
// animated by the meter itself: without pushes it stands still.
//
// Drawing: OnPaint is raised first (the Balance editor draws the whole meter
// there); with a BmpList the meter then draws each channel from its image
// strip, cells left to right: background, lit, clipping. The bar's top edge
// and the hold line are blended with sub-pixel precision (this needs a
// 32-bit strip; other depths get hard edges). The strip is copied, not
// blended, so it should be opaque: the meter tells its paint root that it
// hides what lies below the part it draws.
//
// Clipping: nothing upstream reports it, so the meter decides. A push that
// reaches Max has the channel drawn from the clipping cell for ClipDuration
// pushes of that channel, that one included, counted like the hold marker's
// ticks; another push at Max starts the count again (ClipDuration 0: never).
//
// Units: values ("input units") are whatever the owner pushes, Max of them
// filling the meter; levels are pixels along the meter from its base (the
// bottom when vertical, the left end when horizontal).
//
// Threads: the user-interface thread only; the owner brings the peaks over
// from the audio thread.

#include <cstdint>

#include "controls/QuickControls.h"
#include "graphics/BmpLists.h"

namespace vb {

// TWAVVolumeterOptions (bit = 1 shl ordinal).
using TWAVVolumeterOptions = uint8_t;
// Both channels share one image cell, each using half of it (the left and the
// right half when vertical, the upper and the lower half when horizontal).
inline constexpr TWAVVolumeterOptions wvFullImage = 1u << 0;

// Pixel snapping step; below 2 means none.
using TSnap = uint8_t;

class TWAVVolumeter : public TQuickGraphicControl {
 public:
  explicit TWAVVolumeter(TComponent* owner);
  ~TWAVVolumeter() override;

  // --- published ---------------------------------------------------------------
  [[nodiscard]] int32_t Max() const noexcept { return FMax; }
  void SetMax(int32_t value);
  [[nodiscard]] int32_t DecaySpeed() const noexcept { return FDecaySpeed; }
  void SetDecaySpeed(int32_t value) noexcept { FDecaySpeed = value; }
  [[nodiscard]] int32_t HoldDuration() const noexcept { return FHoldDuration; }
  void SetHoldDuration(int32_t value) noexcept { FHoldDuration = value; }
  [[nodiscard]] int32_t ClipDuration() const noexcept { return FClipDuration; }
  void SetClipDuration(int32_t value) noexcept { FClipDuration = value; }
  [[nodiscard]] TDIBmpList* BmpList() const noexcept { return FBmpList; }
  void SetBmpList(TDIBmpList* value);
  [[nodiscard]] TWAVVolumeterOptions Options() const noexcept { return FOptions; }
  void SetOptions(TWAVVolumeterOptions value);
  [[nodiscard]] TTrackBarOrientation Orientation() const noexcept { return FOrientation; }
  void SetOrientation(TTrackBarOrientation value);
  [[nodiscard]] bool Stereo() const noexcept { return FStereo; }
  void SetStereo(bool value);
  [[nodiscard]] TSnap Snap() const noexcept { return FSnap; }
  void SetSnap(TSnap value) noexcept { FSnap = value; }
  // Raised at the start of every paint, with the surface in the canvas.
  [[nodiscard]] const TNotifyEvent& OnPaint() const noexcept { return FOnPaint; }
  void SetOnPaint(const TNotifyEvent& handler);

  // --- per tick ------------------------------------------------------------------
  // Channel 0 or 1 (std::out_of_range otherwise). The channel's peak becomes
  // max(peak, value); then its hold marker and clip counter move on one tick
  // and take the value. A value that is not a number is taken as 0.
  void SetPeak(int32_t channel, float value);
  // Refresh, then both peaks lowered by DecaySpeed.
  void DecayPeaks();
  // Takes the peaks into the displayed levels; invalidates the control once
  // when a shown level, hold marker or clip state changed since the last time.
  void Refresh();
  // 0 for a value of 0 or less; otherwise value x PixelScale, rounded to the
  // nearest multiple of Snap when Snap is 2 or more, and at most kMaxLevel.
  [[nodiscard]] float ToPixels(float value) const noexcept;

  // Levels beyond this many pixels are taken as this many, so that a peak of
  // infinity still leaves a hold marker that falls back in finite time.
  static constexpr float kMaxLevel = 16777216.0f;

  // --- state, for the owner's drawing (channel 0 or 1) -----------------------------
  [[nodiscard]] int32_t Channels() const noexcept { return FStereo ? 2 : 1; }
  // Height when vertical, Width when horizontal.
  [[nodiscard]] int32_t PixelExtent() const noexcept { return FPixelExtent; }
  // Pixels per input unit: PixelExtent / max(Max, 1).
  [[nodiscard]] double PixelScale() const noexcept { return FPixelScale; }
  [[nodiscard]] float Peak(int32_t channel) const;
  [[nodiscard]] float DisplayedLevel(int32_t channel) const;
  [[nodiscard]] float HoldLevel(int32_t channel) const;
  [[nodiscard]] float HoldFallStep(int32_t channel) const;
  [[nodiscard]] int32_t HoldCounter(int32_t channel) const;
  // Positive while the channel is drawn with the clipping cell.
  [[nodiscard]] int32_t ClipCounter(int32_t channel) const;

  // --- control ---------------------------------------------------------------------
  // Opaque where it paints: all of it with an OnPaint handler, else the part the
  // strip covers (nothing without a strip).
  [[nodiscard]] TRect GetRect_Opacity() const override;
  void Paint() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // Scaling also asks the strip for artwork at the canvas' pixels per inch.
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  struct TStripLayout;
  [[nodiscard]] static int32_t Checked(int32_t channel);
  void UpdatePixelScale();
  void MarkChanged(int32_t channel) noexcept;
  void UpdateHold(int32_t channel, float value);
  void UpdateClip(int32_t channel, float value);
  [[nodiscard]] bool StripLayout(TStripLayout& layout) const;
  void DrawChannel(TDIB& surface, const TStripLayout& layout, int32_t channel) const;

  TNotifyEvent FOnPaint;
  int32_t FMax = 32767;
  int32_t FPixelExtent = 0;
  double FPixelScale = 0;
  int32_t FHoldCounters[2] = {};
  int32_t FClipCounters[2] = {};
  int32_t FDecaySpeed = 3276;
  int32_t FHoldDuration = 0;
  int32_t FClipDuration = 0;
  TDIBmpList* FBmpList = nullptr;
  TWAVVolumeterOptions FOptions = 0;
  TTrackBarOrientation FOrientation = trHorizontal;
  bool FStereo = true;
  TSnap FSnap = 3;
  float FPeaks[2] = {};
  float FDisplayed[2] = {};
  float FHoldLevels[2] = {};
  float FHoldFallSteps[2] = {};
  bool FChanged = false;
};

}  // namespace vb
