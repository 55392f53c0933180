#pragma once
// Every style member of the vector knob, family by family, for a person to look at: one
// row (or two) per family in ordinal order, each cell one knob that differs from the
// family's base knob in that one style. Families, top to bottom: pause marks (pauses at
// a quarter and three quarters, the value resting on the second), rails (a gap at the
// bottom, a ruler of 4 x 3 steps), gears, gear textures, caps, pointers on the gear and
// pointers on the cap (vwPointerOnCap). The highlight is at 0.6 so that the dents show;
// gears and textures have a smaller cap, which leaves more of them in view.
// The sheet is what tools/knobsheet writes and what the golden
// tests/controls/golden/knobsheet.png holds.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "controls/VectorWheelPaint.h"
#include "tools/knobsheet/EditorKnob.h"

namespace vb {

inline constexpr int32_t kKnobSheetPPI = 144;
inline constexpr int32_t kKnobSheetColumns = 9;

enum TKnobFamily { kfPause, kfRail, kfGear, kfTexture, kfCap, kfPointerOnGear, kfPointerOnCap };
struct TKnobFamilyInfo {
  TKnobFamily Family;
  int Members;
};
inline constexpr TKnobFamilyInfo kKnobFamilies[] = {
    {kfPause, kPauseStepStyleCount},      {kfRail, kRailStyleCount}, {kfGear, kGearStyleCount},
    {kfTexture, kGearTextureCount},       {kfCap, kCapStyleCount},   {kfPointerOnGear, kPointerStyleCount},
    {kfPointerOnCap, kPointerStyleCount},
};

// The editor's knob at ppi as far as its look goes: its size and line widths, its gear,
// cap and pointer, their colours and proportions, taken from the editor's volume knob
// (EditorKnob). Rail, gear size, shadow of the cap, angles, options, pauses, ruler and
// position are the caller's (the sheet's families start from it).
inline TParams_VectorWheel EditorKnobLook(int32_t ppi) {
  const TParams_VectorWheel e = EditorKnob(kVolKnob, ppi, 0, 0, false, false);
  TParams_VectorWheel p;
  p.Width = e.Width;
  p.Height = e.Height;
  p.LineWidth = e.LineWidth;
  p.ThinLineWidth = e.ThinLineWidth;
  p.HalfLine = e.HalfLine;
  p.Scale = e.Scale;
  p.GearStyle = e.GearStyle;
  p.GearTexture = e.GearTexture;
  p.CapStyle = e.CapStyle;
  p.PointerStyle = e.PointerStyle;
  p.RailColor = e.RailColor;
  p.GearOutColor = e.GearOutColor;
  p.HighlightColor = e.HighlightColor;
  p.GearColor = e.GearColor;
  p.CapColor = e.CapColor;
  p.FillColor = e.FillColor;
  p.FillPressedColor = e.FillPressedColor;
  p.CapSize = e.CapSize;
  p.GearShadowSize = e.GearShadowSize;
  p.DentSize = e.DentSize;
  p.DentGap = e.DentGap;
  p.DentCount = e.DentCount;
  return p;
}

// The knob of one cell: the family's base with `member` in the family's style.
inline TParams_VectorWheel KnobSheetKnob(TKnobFamily family, int member) {
  static const std::vector<TRulerTick> ruler = BuildRuler(4, 3, 0);
  static const double pauses[] = {0.25, 0.75};
  TParams_VectorWheel p = EditorKnobLook(kKnobSheetPPI);
  p.RailStyle = VWR_Gauge;
  p.GearSize = 0.9f;
  p.CapShadowSize = 0.2f;
  p.DisplayPos = 0.62;
  p.FXLevel = 0.6f;
  p.Ruler = ruler;
  p.VectorOptions = VectorBit(vwFillRuler);
  switch (family) {
    case kfPause:
      p.PauseStepStyle = uint8_t(member);
      p.RailStyle = VWR_RulerIn;
      p.PausePositions = pauses;
      p.DisplayPos = 0.75;
      p.PauseMarkState = PauseMarkStateOf(true, p.PauseStepStyle, false);
      p.RestingPause = 1;
      break;
    case kfRail:
      p.RailStyle = uint8_t(member);
      break;
    case kfGear:  // a smaller cap leaves more of the gear in view
      p.GearStyle = uint8_t(member);
      p.CapSize = 0.55f;
      break;
    case kfTexture:
      p.GearTexture = uint8_t(member);
      p.CapSize = 0.55f;
      break;
    case kfCap:
      p.CapStyle = uint8_t(member);
      break;
    case kfPointerOnGear:
      p.PointerStyle = uint8_t(member);
      break;
    case kfPointerOnCap:
      p.PointerStyle = uint8_t(member);
      p.VectorOptions |= VectorBit(vwPointerOnCap);
      break;
  }
  return p;
}

// The margin a cell keeps around its knob: what the widest-reaching member measures.
inline int32_t KnobSheetMargin() {
  int32_t margin = 0;
  TDIB none;
  for (const TKnobFamilyInfo& f : kKnobFamilies)
    for (int i = 0; i < f.Members; ++i) {
      const TParams_VectorWheel p = KnobSheetKnob(f.Family, i);
      TRect outside{0, 0, p.Width, p.Height};
      PaintVectorWheel(none, p, &outside);
      margin =
          std::max({margin, -outside.Left, -outside.Top, outside.Right - p.Width, outside.Bottom - p.Height});
    }
  return margin + 3;
}

// Answers the number of knobs drawn.
inline int DrawKnobSheet(TDIBmp& sheet) {
  const TParams_VectorWheel probe = KnobSheetKnob(kfRail, 0);
  const int32_t margin = KnobSheetMargin();
  const int32_t cell = probe.Width + 2 * margin;
  int rows = 0;
  for (const TKnobFamilyInfo& f : kKnobFamilies)
    rows += (f.Members + kKnobSheetColumns - 1) / kKnobSheetColumns;
  sheet.SetFormat(kKnobSheetColumns * cell, rows * cell, 32);
  sheet.ResetClipRect();
  int row = 0, drawn = 0, family = 0;
  for (const TKnobFamilyInfo& f : kKnobFamilies) {
    const int familyRows = (f.Members + kKnobSheetColumns - 1) / kKnobSheetColumns;
    // Families alternate between two panel shades so that their rows read as groups.
    sheet.FillRect({0, row * cell, kKnobSheetColumns * cell, (row + familyRows) * cell},
                   family % 2 ? 0xFF6E767B : 0xFF7B8489);
    for (int i = 0; i < f.Members; ++i) {
      const TParams_VectorWheel p = KnobSheetKnob(f.Family, i);
      const int32_t x = (i % kKnobSheetColumns) * cell + margin,
                    y = (row + i / kKnobSheetColumns) * cell + margin;
      sheet.MoveOrigin(x, y, 1);
      sheet.SetClipRect({-margin, -margin, p.Width + margin, p.Height + margin}, 1);
      PaintVectorWheel(sheet, p);
      sheet.MoveOrigin(-x, -y, 1);
      sheet.ResetClipRect();
      ++drawn;
    }
    row += familyRows;
    ++family;
  }
  return drawn;
}

}  // namespace vb
