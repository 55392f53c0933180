#pragma once
// A contact sheet of the editor's two knobs (their paint records, EditorKnob) in the states
// the goldens hold: minimum, centre, default and maximum at rest, highlighted, pressed and
// dimmed.

#include <string>
#include <vector>

#include "tools/knobsheet/EditorKnob.h"

namespace vb {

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
      const double position = s.Position < 0 ? EditorKnobDefault(which) : s.Position;
      const TParams_VectorWheel p = EditorKnob(which, ppi, position, s.FX, s.Pressed, s.Disabled);
      const int x = col * cell + margin, y = row * cell + margin;
      sheet.MoveOrigin(x, y, 1);
      sheet.SetClipRect({-margin, -margin, p.Width + margin, p.Height + margin}, 1);
      PaintVectorWheel(sheet, p);
      sheet.MoveOrigin(-x, -y, 1);
      sheet.ResetClipRect();
    }
}

}  // namespace vb
