#pragma once
// TVectorWheel: the rotary knob drawn with antialiased vector graphics.
//
// The control holds the drawing properties (six layer styles, colours, sizes,
// the two angles of its sweep) and maps the knob's geometry to the mouse:
// click-to-set by angle, the precise round hit test widened by the hot sides,
// and the stepping zones of wwIncMode along its height. Its drawing is one
// call with a parameter record (VectorWheelPaint.h) that OnAdjustParams may
// change before each paint; the same call measures how far the knob draws
// beyond its bounds (the pause marks lie outside the rail), which the control
// reports as its outside rectangle.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <vector>

#include "controls/QuickWheel.h"
#include "controls/VectorWheelPaint.h"

namespace vb {

using TOnAdjustParams_VectorWheel = TEvent<TObject* /*Sender*/, TParams_VectorWheel& /*Params*/>;
using TOnGhostVectorCircle =
    TEvent<TObject* /*Sender*/, uint32_t& /*Color*/, float& /*sa*/, float& /*ea*/, float& /*a*/>;

// The indexes of the indexed colour setter.
enum TVectorWheelColorIndex : int32_t {
  vwcFill = 0,
  vwcFillPressed = 1,
  vwcGear = 2,
  vwcCap = 3,
  vwcCapPressed = 4,
};

class TVectorWheel : public TBaseVectorWheel {
 public:
  explicit TVectorWheel(TComponent* owner);
  ~TVectorWheel() override;

  // --- styles -----------------------------------------------------------------------
  [[nodiscard]] uint8_t PauseStepStyle() const noexcept { return FPauseStepStyle; }
  [[nodiscard]] uint8_t RailStyle() const noexcept { return FRailStyle; }
  [[nodiscard]] uint8_t GearStyle() const noexcept { return FGearStyle; }
  [[nodiscard]] uint8_t GearTexture() const noexcept { return FGearTexture; }
  [[nodiscard]] uint8_t CapStyle() const noexcept { return FCapStyle; }
  [[nodiscard]] uint8_t PointerStyle() const noexcept { return FPointerStyle; }
  void SetPauseStepStyle(uint8_t v);
  void SetRailStyle(uint8_t v) { SetStyle(FRailStyle, v); }
  void SetGearStyle(uint8_t v) { SetStyle(FGearStyle, v); }
  void SetGearTexture(uint8_t v) { SetStyle(FGearTexture, v); }
  void SetCapStyle(uint8_t v) { SetStyle(FCapStyle, v); }
  void SetPointerStyle(uint8_t v) { SetStyle(FPointerStyle, v); }

  // --- colours (toolkit form 0x00BBGGRR) ----------------------------------------------------
  [[nodiscard]] uint32_t FillColor() const noexcept { return FColors[vwcFill]; }
  [[nodiscard]] uint32_t FillPressedColor() const noexcept { return FColors[vwcFillPressed]; }
  [[nodiscard]] uint32_t GearColor() const noexcept { return FColors[vwcGear]; }
  [[nodiscard]] uint32_t CapColor() const noexcept { return FColors[vwcCap]; }
  [[nodiscard]] uint32_t CapPressedColor() const noexcept { return FColors[vwcCapPressed]; }
  // Stores and redraws; the gear colour is made opaque and gives a new highlight colour.
  void SetColorIndexed(int32_t index, uint32_t v);
  void SetFillColor(uint32_t v) { SetColorIndexed(vwcFill, v); }
  void SetFillPressedColor(uint32_t v) { SetColorIndexed(vwcFillPressed, v); }
  void SetGearColor(uint32_t v) { SetColorIndexed(vwcGear, v); }
  void SetCapColor(uint32_t v) { SetColorIndexed(vwcCap, v); }
  void SetCapPressedColor(uint32_t v) { SetColorIndexed(vwcCapPressed, v); }
  // Color reads the cap colour; setting it sets the rail, gear and cap colours.
  [[nodiscard]] uint32_t KnobColor() const noexcept { return CapColor(); }
  void SetKnobColor(uint32_t v);
  [[nodiscard]] uint32_t GearOutColor() const noexcept { return FGearOutColor; }
  // Also sets the highlight colour.
  void SetGearOutColor(uint32_t v);
  [[nodiscard]] uint32_t HighlightColor() const noexcept { return FHighlightColor; }
  void SetRailColor(uint32_t v) override;

  // --- sizes and angles ----------------------------------------------------------------------
  [[nodiscard]] float GearSize() const noexcept { return FGearSize; }
  [[nodiscard]] float CapSize() const noexcept { return FCapSize; }
  [[nodiscard]] float DentSize() const noexcept { return FDentSize; }
  [[nodiscard]] float PointerDentSize() const noexcept { return FPointerDentSize; }
  [[nodiscard]] float DentGap() const noexcept { return FDentGap; }
  [[nodiscard]] float GearShadowSize() const noexcept { return FGearShadowSize; }
  [[nodiscard]] float CapShadowSize() const noexcept { return FCapShadowSize; }
  [[nodiscard]] TVectorWheelDentCount DentCount() const noexcept { return FDentCount; }
  [[nodiscard]] float StartAngle() const noexcept { return FStartAngle; }
  [[nodiscard]] float EndAngle() const noexcept { return FEndAngle; }
  void SetGearSize(float v) { SetSize(FGearSize, v); }
  void SetCapSize(float v) { SetSize(FCapSize, v); }
  void SetDentSize(float v) { SetSize(FDentSize, v); }
  void SetPointerDentSize(float v) { SetSize(FPointerDentSize, v); }
  void SetDentGap(float v) { SetSize(FDentGap, v); }
  void SetGearShadowSize(float v) { SetSize(FGearShadowSize, v); }
  void SetCapShadowSize(float v) { SetSize(FCapShadowSize, v); }
  // 1..28.
  void SetDentCount(int32_t v);
  void SetStartAngle(float v);
  void SetEndAngle(float v);

  // --- painting ---------------------------------------------------------------------------
  // The record of the next paint, before OnAdjustParams.
  [[nodiscard]] TParams_VectorWheel Params() const;
  [[nodiscard]] TRect GetRect_Outside() const override { return FOutside; }
  void Paint() override;
  // Measures the outside rectangle again; a change invalidates the old and the new one.
  void UpdateOutside() override;
  void Randomize() override;

  // --- geometry -----------------------------------------------------------------------------
  bool ValueAt(int32_t x, int32_t y, int32_t& value) override;
  [[nodiscard]] int32_t IncrementZone(int32_t coordinate) override;
  [[nodiscard]] int32_t PauseMarkState() const override;
  void SetPressed(bool on) override;
  void ChangeScale(int32_t m, int32_t d, bool scalePosition = true) override;

  TOnAdjustParams_VectorWheel OnAdjustParams;
  TOnGhostVectorCircle OnGhostVectorCircle;

  static const TMessageMap& ClassMessages();
  [[nodiscard]] const TMessageMap& Messages() const override { return ClassMessages(); }

 protected:
  void Resize() override;
  void CMHitTest(TMessage& m);

 private:
  void SetStyle(uint8_t& field, uint8_t v);
  void SetSize(float& field, float v);

  TRect FOutside{0, 0, 29, 29};
  bool FMeasuring = false;
  // The cached body picture has a slot, but nothing in this system fills it.
  [[maybe_unused]] bool FCaching = false;
  uint8_t FPauseStepStyle = VWPS_Dot;
  uint8_t FRailStyle = VWR_Gauge;
  uint8_t FGearStyle = VWG_None;
  uint8_t FGearTexture = VWGT_Glossy;
  uint8_t FCapStyle = VWC_SoftBump;
  uint8_t FPointerStyle = VWP_Dot;
  uint32_t FColors[5] = {0x30A8FF, 0x30A8FF, 0xFF4D483F, 0x4D483F, kWheelColorNone};
  uint32_t FGearOutColor = GearOutlineFromRail(0x4D483F);
  float FGearSize = 0.9f, FCapSize = 1.0f, FDentSize = 0.1f, FPointerDentSize = 0.0f, FDentGap = 0.0f;
  float FGearShadowSize = 0.1f, FCapShadowSize = 0.2f;
  TVectorWheelDentCount FDentCount = 7;
  float FStartAngle = float((1.5 - 1.0 / 7) * kWheelPi);
  float FEndAngle = float((1.5 + 1.0 / 7) * kWheelPi);
  uint32_t FHighlightColor = HighlightFromGearOutline(GearOutlineFromRail(0x4D483F));
  // The positions of the pauses handed to the painting (kept while a paint runs).
  mutable std::vector<double> FPausePositions;
};

}  // namespace vb
