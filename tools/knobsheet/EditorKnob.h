#pragma once
// The editor's two knobs as paint records: read from knobs set up as the editor sets them
// up (editor/SynthForm.h), so that what the goldens, the knob sheet and the knob benchmark
// paint is the editor's knob itself.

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

inline const TEditorKnobRecord& EditorKnobRecord(TEditorKnob which) {
  static const TEditorKnobRecord pan(kPanKnob), vol(kVolKnob);
  return which == kPanKnob ? pan : vol;
}

// Where that knob rests by default: its one pause, at its default value.
inline double EditorKnobDefault(TEditorKnob which) {
  return EditorKnobRecord(which).Params.PausePositions[0];
}

// That knob at ppi, at position (0 ... 1), highlighted by fx, pressed or dimmed.
inline TParams_VectorWheel EditorKnob(TEditorKnob which, int ppi, double position, float fx, bool pressed,
                                      bool disabled) {
  TDispMetrics m;
  m.SetPPI(ppi, ppi);
  TParams_VectorWheel p = EditorKnobRecord(which).Params;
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

}  // namespace vb
