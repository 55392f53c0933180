#pragma once
// The editor's two knobs as their paint records (their exact property sets), and a contact
// sheet of both in the states the goldens hold: minimum, centre, default and maximum at
// rest, highlighted, pressed and dimmed.

#include <string>
#include <vector>

#include "controls/VectorWheelPaint.h"
#include "forms/QuickDispMetrics.h"

namespace vb {

enum TEditorKnob { kPanKnob, kVolKnob };

inline TParams_VectorWheel EditorKnob(TEditorKnob which, int ppi, double position, float fx, bool pressed,
                                      bool disabled) {
  static const std::vector<TRulerTick> ruler = BuildRuler(8, 0, 0);  // RulerBigSteps 8, RulerSmallSteps 0
  static const double panPause[] = {0.5};                            // DefaultValue 0 of -128..128
  static const double volPause[] = {256.0 / 320};                    // DefaultValue 256 of 0..320
  TDispMetrics m;
  m.SetPPI(ppi, ppi);
  TParams_VectorWheel p;
  p.Width = p.Height = m.Scale(56);
  p.PauseStepStyle = VWPS_Dot;
  p.RailStyle = VWR_FlatGauge;
  p.GearStyle = VWG_Dented;
  p.GearTexture = VWGT_SmoothGlossy;
  p.CapStyle = VWC_SoftBump2;
  p.PointerStyle = VWP_LongLine;
  p.RailColor = 0x38342E;
  p.RailRingColor = kWheelColorNone;
  p.GearOutColor = GearOutlineFromRail(p.RailColor);
  p.HighlightColor = HighlightFromGearOutline(p.GearOutColor);
  p.GearColor = 0xFF4D483F;
  p.CapColor = 0x6A6762;
  p.CapPressedColor = kWheelColorNone;
  p.GearSize = 0.9f;
  p.CapSize = 0.85f;
  p.GearShadowSize = 0.2f;
  p.CapShadowSize = -1;
  p.DentSize = 0.07f;
  p.DentGap = -0.3f;
  p.DentCount = 5;
  p.StartAngle = p.EndAngle = 4.712388992309571f;
  const bool pan = which == kPanKnob;
  p.FillColor = pan ? 0xEE5C82 : 0xFFCC4E;
  p.FillPressedColor = pan ? 0xFF5273 : 0xDEA840;
  p.Options = WheelBit(wwAutoSize) | WheelBit(wwPause) | WheelBit(wwSmoothing) |
              (pan ? WheelBit(wwCentered) : 0) | (disabled ? WheelBit(wwShowDisabled) : 0);
  p.PausePositions = pan ? std::span<const double>(panPause) : std::span<const double>(volPause);
  p.PauseMarkState = PauseMarkStateOf(true, p.PauseStepStyle, false);
  p.RestingPause = position == p.PausePositions[0] ? 0 : -1;
  p.Ruler = ruler;
  p.DisplayPos = position;
  p.FXLevel = fx;
  p.Pressed = pressed;
  p.LineWidth = float(m.LineWidth());
  p.ThinLineWidth = float(m.ThinLineWidth());
  p.HalfLine = m.HalfLineScale();
  p.Scale = m.GuiScale();
  return p;
}

struct TEditorKnobState {
  const char* Name;
  double Position;  // < 0: the knob's default
  float FX;
  bool Pressed, Disabled;
};
inline constexpr TEditorKnobState kEditorKnobStates[] = {
    {"minimum", 0, 0, false, false},
    {"centre", 0.5, 0, false, false},
    {"default", -1, 0, false, false},
    {"maximum", 1, 0, false, false},
    {"default, highlight", -1, 1, false, false},
    {"maximum, highlight", 1, 1, false, false},
    {"pressed", 0.3, 1, true, false},
    {"disabled", 0.3, 0, false, true},
};

// One row per knob (balance, volume), one column per state, on the editor's panel colour.
inline void DrawEditorKnobSheet(TDIBmp& sheet, int ppi) {
  TParams_VectorWheel probe = EditorKnob(kPanKnob, ppi, 0.5, 0, false, false);
  TRect outside{0, 0, probe.Width, probe.Height};
  PaintVectorWheel(sheet, probe, &outside);
  const int margin = std::max(-outside.Left, -outside.Top) + 2;
  const int cell = probe.Width + 2 * margin;
  const int columns = int(std::size(kEditorKnobStates));
  sheet.SetFormat(columns * cell, 2 * cell, 32);
  sheet.FillRect(sheet.BoundsRect(), 0xFF7B8489);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < columns; ++col) {
      const TEditorKnobState& s = kEditorKnobStates[col];
      const TEditorKnob which = row == 0 ? kPanKnob : kVolKnob;
      const double def = which == kPanKnob ? 0.5 : 256.0 / 320;
      const TParams_VectorWheel p =
          EditorKnob(which, ppi, s.Position < 0 ? def : s.Position, s.FX, s.Pressed, s.Disabled);
      const int x = col * cell + margin, y = row * cell + margin;
      sheet.MoveOrigin(x, y, 1);
      sheet.SetClipRect({-margin, -margin, p.Width + margin, p.Height + margin}, 1);
      PaintVectorWheel(sheet, p);
      sheet.MoveOrigin(-x, -y, 1);
      sheet.ResetClipRect();
    }
}

}  // namespace vb
