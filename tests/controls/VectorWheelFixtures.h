#pragma once
// The editor's two knobs as their paint records (the editor's own set-up, editor/SynthForm.h),
// and a contact sheet of both in the states the goldens hold: minimum, centre, default and
// maximum at rest, highlighted, pressed and dimmed.

#include <string>
#include <vector>

#include "controls/VectorWheel.h"
#include "controls/VectorWheelPaint.h"
#include "editor/SynthForm.h"
#include "forms/QuickDispMetrics.h"

namespace vb {

enum TEditorKnob { kPanKnob, kVolKnob };

// The paint record of a knob set up as the editor sets it up, read from such a knob without
// a parent, with the pause positions and the ruler its spans point into.
class TEditorKnobRecord {
 public:
  explicit TEditorKnobRecord(TEditorKnob which) {
    auto* w = new TVectorWheel(nullptr);
    SetUpEditorKnob(*w);
    if (which == kPanKnob)
      SetUpBalanceKnob(*w);
    else
      SetUpVolumeKnob(*w);
    Params = w->Params();
    FPauses.assign(Params.PausePositions.begin(), Params.PausePositions.end());
    FRuler.assign(Params.Ruler.begin(), Params.Ruler.end());
    Params.PausePositions = FPauses;
    Params.Ruler = FRuler;
    Free(w);
  }
  TEditorKnobRecord(const TEditorKnobRecord&) = delete;
  TEditorKnobRecord& operator=(const TEditorKnobRecord&) = delete;

  TParams_VectorWheel Params;

 private:
  std::vector<double> FPauses;
  std::vector<TRulerTick> FRuler;
};

// That knob at ppi, at position (0 ... 1), highlighted by fx, pressed or dimmed.
inline TParams_VectorWheel EditorKnob(TEditorKnob which, int ppi, double position, float fx, bool pressed,
                                      bool disabled) {
  static const TEditorKnobRecord pan(kPanKnob), vol(kVolKnob);
  TDispMetrics m;
  m.SetPPI(ppi, ppi);
  TParams_VectorWheel p = (which == kPanKnob ? pan : vol).Params;
  p.Width = p.Height = m.Scale(56);
  if (disabled) p.Options |= WheelBit(wwShowDisabled);
  p.PauseMarkState = PauseMarkStateOf(true, p.PauseStepStyle, false);
  p.RestingPause = position == p.PausePositions[0] ? 0 : -1;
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
      const double def = EditorKnob(which, ppi, 0, 0, false, false).PausePositions[0];  // its one pause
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
