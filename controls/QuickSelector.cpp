/*
 * Selectors that hold one integer value and show it as the chosen cell of a grid. Presses, drags
 * and wheel steps end in SetValueEx, which wraps or clamps the value, notifies, and either
 * switches the cell highlights at once or lets StepHighlight fade them frame by frame. UpdateCells
 * caches each cell's rectangle and highlight, so it has to run again after a change of size,
 * columns, rows or options. Hit testing, repainting and painting read that cache and fall back on
 * the grid arithmetic when it is empty.
 */
#include "controls/QuickSelector.h"

#include <algorithm>
#include <cmath>

#include "forms/AnimationClock.h"
#include "forms/QuickDispMetrics.h"
#include "toolkit/Forms.h"

namespace vb {

namespace {

bool GHighVisibility = false;

int32_t Nearest(double x) { return int32_t(std::nearbyint(x)); }

// Announces a text as the application's hint at once, for whoever listens
// now, and leaves the stored hint as it was.
void DirectHint(const std::string& text) {
  TApplication& app = Application();
  const std::string saved = app.Hint();
  app.SetHint(GetLongHint(text));
  const TNotifyEvent listener = app.OnHint;
  // The listener is detached while the saved hint goes back, so it keeps showing the announced
  // text.
  app.OnHint = {};
  app.SetHint(saved);
  app.OnHint = listener;
}

}  // namespace

bool HighVisibilitySetting() noexcept { return GHighVisibility; }

void ReadHighVisibilitySetting(ISettingsSource& settings) {
  // A missing setting leaves the current value alone.
  if (const std::optional<int> v = settings.ReadInteger("High Visibility")) GHighVisibility = *v != 0;
}

// --- TCustomSelector ----------------------------------------------------------------

TCustomSelector::TCustomSelector(TComponent* owner) : TQuickGraphicControl(owner) {}

TCustomSelector::~TCustomSelector() = default;

// Looks one parent up, no further. SetValueEx uses it to skip the fade when nothing would be seen.
bool TCustomSelector::IsHidden() const {
  const TWinControl* p = Parent();
  return (ComponentState() & csLoading) || !p || !Visible() || !p->HandleAllocated() || !p->Visible();
}

void TCustomSelector::SetDefaultValue(int32_t v) { FDefaultValue = v; }

void TCustomSelector::SetMinMax(int32_t index, int32_t v) {
  if (index == 0)
    FMin = v;
  else
    FMax = v;
  // The subtraction is done in doubles because the difference of two int32 values can overflow. An
  // empty or reversed range gives 0 instead of a division by zero.
  FRangeRecip = FMax > FMin ? 1.0 / (double(FMax) - double(FMin)) : 0.0;
}

void TCustomSelector::SetHighVisibility(THighVisibilityMode v) {
  if (v == FHighVisibility) return;
  FHighVisibility = v;
  Invalidate();
}

void TCustomSelector::ResetToDefault() {
  if (!HasDefaultValue()) return;
  // Value first, then Released, so a reset ends like a completed gesture.
  SetValueEx(FDefaultValue, true);
  Released();
}

// --- TNoPaintSelector ----------------------------------------------------------------

TNoPaintSelector::TNoPaintSelector(TComponent* owner) : TCustomSelector(owner) { UpdateCells(); }

TNoPaintSelector::~TNoPaintSelector() {
  // The callback is bound to this object and must not outlive it.
  StopAnimation(TAnimCallback::Bind<TNoPaintSelector, &TNoPaintSelector::StepHighlight>(this));
}

void TNoPaintSelector::SetNumCols(int32_t v) {
  v = std::max(1, v);
  if (v == FNumCols) return;
  FNumCols = v;
  UpdateCells();
  Invalidate();
}

void TNoPaintSelector::SetNumRows(int32_t v) {
  v = std::max(1, v);
  if (v == FNumRows) return;
  FNumRows = v;
  UpdateCells();
  Invalidate();
}

void TNoPaintSelector::SetOptions(TSelectorOptions v) {
  if (v == FOptions) return;
  FOptions = v;
  UpdateCells();
  Invalidate();
}

void TNoPaintSelector::UpdateCells() {
  // Unless seNoAutoMax is set, the grid decides the maximum: 4 columns by 3 rows give 11. The
  // product is taken in 64 bits and capped.
  if (!(FOptions & seNoAutoMax))
    SetMinMax(1, int32_t(std::min<int64_t>(int64_t(FNumCols) * FNumRows - 1, INT32_MAX)));
  // At least 1, since CellAt divides by these sizes even when the control is narrower than its
  // column count.
  FCellWidth = std::max(1, Width() / FNumCols);
  FCellHeight = std::max(1, Height() / FNumRows);
  FCells.clear();
  if (!HasCache() || FMax < 0) return;
  FCells.resize(size_t(FMax) + 1);
  for (int32_t i = 0; i <= FMax; ++i) {
    FCells[size_t(i)].Rect = GridRect(i);
    // Rebuilding puts every highlight at its final value, which cuts short a running fade.
    FCells[size_t(i)].Highlight = i == FValue ? 1.0f : 0.0f;
  }
}

void TNoPaintSelector::Resize() {
  // The cells come first, so that code run by the inherited Resize finds rectangles for the new
  // size.
  UpdateCells();
  TCustomSelector::Resize();
}

TRect TNoPaintSelector::GridRect(int32_t i) const {
  // Turns an index that counts down the columns into one that counts along the rows. With 3
  // columns and 2 rows, 3 becomes 1 + 1 * 3 = 4: column 1, row 1. CellAt does the inverse.
  if (FOptions & seAltOrder) i = (i / FNumRows) + (i % FNumRows) * FNumCols;
  const int32_t col = i % FNumCols, row = i / FNumCols;
  if (FOptions & seMustFit) {
    const double w = Width(), h = Height();
    // Each edge is rounded from the full size, so neighbours share it and no pixel is left over:
    // width 100 in 3 columns gives 0, 33, 67, 100. The fixed cell width below would stop at 99.
    return {Nearest(col * w / FNumCols), Nearest(row * h / FNumRows), Nearest((col + 1) * w / FNumCols),
            Nearest((row + 1) * h / FNumRows)};
  }
  const int32_t l = col * FCellWidth, t = row * FCellHeight;
  return {l, t, l + FCellWidth, t + FCellHeight};
}

TRect TNoPaintSelector::CellRect(int32_t i) const {
  if (i >= 0 && size_t(i) < FCells.size()) return FCells[size_t(i)].Rect;
  return GridRect(i);
}

float TNoPaintSelector::CellHighlight(int32_t i) const {
  if (i >= 0 && size_t(i) < FCells.size()) return FCells[size_t(i)].Highlight;
  return i == FValue ? 1.0f : 0.0f;
}

int32_t TNoPaintSelector::CellAt(int32_t x, int32_t y) const {
  if (!FCells.empty()) {
    x = std::clamp(x, 0, std::max(0, Width() - 1));
    y = std::clamp(y, 0, std::max(0, Height() - 1));
    for (size_t i = 0; i < FCells.size(); ++i) {
      const TRect& r = FCells[i].Rect;
      if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return int32_t(i);
    }
    // Reached on pixels that no cached cell covers, such as the remainder right of the last
    // column.
    return kNoCell;
  }
  int32_t col, row;
  if ((FOptions & seMustFit) && Width() > 0 && Height() > 0) {
    // Taking off almost a half turns rounding into truncation: x = 40 of 100 pixels in 3 columns
    // gives 1.2, then 0.7, so column 1.
    col = Nearest(double(x) * FNumCols / Width() - 0.49999999999999994);
    row = Nearest(double(y) * FNumRows / Height() - 0.49999999999999994);
  } else {
    col = x / FCellWidth;
    row = y / FCellHeight;
  }
  col = std::clamp(col, 0, FNumCols - 1);
  row = std::clamp(row, 0, FNumRows - 1);
  int32_t index = col + row * FNumCols;
  if (FOptions & seAltOrder) index = (index / FNumCols) + (index % FNumCols) * FNumRows;
  return index;
}

void TNoPaintSelector::RepaintCell(int32_t i) {
  if (FOptions & seMultiImage)
    Invalidate();
  else
    InvalidateInRoot(CellRect(i));
}

void TNoPaintSelector::SetCellHighlight(int32_t i, float h) {
  if (i >= 0 && size_t(i) < FCells.size()) FCells[size_t(i)].Highlight = h;
}

void TNoPaintSelector::SetValueEx(int32_t value, bool notify) {
  if (FOptions & seEndless) {
    const int64_t range = int64_t(FMax) - FMin + 1;
    if (range > 0) {
      // The remainder keeps the sign of the dividend, hence the correction: in 0 .. 11, a value of
      // -1 leaves -1 and becomes 11. 64 bits keep the differences from overflowing.
      int64_t v = (int64_t(value) - FMin) % range;
      if (v < 0) v += range;
      value = int32_t(v + FMin);
    }
  } else {
    // std::clamp needs its bounds in order, so a reversed range collapses to FMin.
    value = std::clamp(value, FMin, std::max(FMin, FMax));
  }
  if (value == FValue) return;
  const bool animated =
      (FOptions & seAnimate) && !FCells.empty() && !IsHidden() && CurrentAnimationLevel() >= 1;
  if (!animated) {
    // The old cell is cleared while FValue still names it.
    SetCellHighlight(FValue, 0);
    RepaintCell(FValue);
  }
  FValue = value;
  // The handler already reads the new value. It may set another one, so the code below uses FValue
  // again and not the local value.
  if (notify) Changed();
  if (animated) {
    StartAnimation(TAnimCallback::Bind<TNoPaintSelector, &TNoPaintSelector::StepHighlight>(this), true);
  } else {
    SetCellHighlight(FValue, 1);
    RepaintCell(FValue);
  }
}

void TNoPaintSelector::StepHighlight() {
  // The chosen cell rises with a shorter time constant than the others fall, leaving a trail
  // behind a moving selection.
  const double up = Decay(150), down = Decay(450);
  bool changed = false;
  for (size_t i = 0; i < FCells.size(); ++i) {
    float& h = FCells[i].Highlight;
    if (int32_t(i) == FValue) {
      if (h == 1.0f) continue;
      // The distance to 1 shrinks by the factor at each step: with 0.8, h goes 0, 0.2, 0.36. It
      // would approach 1 only slowly, so the last 1/2048 is skipped, and likewise near 0.
      h = float((h - 1.0) * up + 1.0);
      if (h >= 0.99951171875f) h = 1.0f;
    } else {
      if (h == 0.0f) continue;
      h = float(h * down);
      if (h <= 0.00048828125f) h = 0.0f;
    }
    changed = true;
    RepaintCell(int32_t(i));
  }
  // The animation ends on the first step that finds every cell at rest.
  if (!changed) StopAnimation(TAnimCallback::Bind<TNoPaintSelector, &TNoPaintSelector::StepHighlight>(this));
}

void TNoPaintSelector::ClickAt(int32_t x, int32_t y, bool select) {
  const int32_t cell = CellAt(x, y);
  if (cell == kNoCell) return;
  if (cell >= 0 && size_t(cell) < FHints.size()) {
    std::string text = Hint();
    if (!text.empty()) text += ": ";
    const int32_t at = std::clamp(cell, FMin, std::max(FMin, FMax));
    if (at >= 0 && size_t(at) < FHints.size()) text += FHints[size_t(at)];
    DirectHint(text);
  }
  if (!select) return;
  int32_t target = cell;
  // With just two values and no sliding, a click anywhere flips the value, whichever cell was hit.
  if (int64_t(FMax) == int64_t(FMin) + 1 && !(FOptions & seCanSlide)) target = FValue == FMin ? FMax : FMin;
  // A cell outside the range is ignored; SetValueEx would otherwise clamp or wrap it to a
  // different cell.
  if (target >= FMin && target <= FMax) SetValueEx(target, true);
}

void TNoPaintSelector::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomSelector::MouseDown(button, shift, x, y);
  if (button == mbRight && PopupMenu()) return;
  if ((button == mbMiddle || (shift & ssAlt)) && HasDefaultValue()) {
    ResetToDefault();
    // The press is finished here and capture dropped, so the rest of the gesture cannot select a
    // cell over the default.
    MouseUp(button, shift, x, y);
    SetMouseCapture(false);
    return;
  }
  ClickAt(x, y, true);
  if (button != mbLeft) SetCaptureControl(this);
}

void TNoPaintSelector::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomSelector::MouseMove(shift, x, y);
  // A two-value selector without seCanSlide ignores moves, since ClickAt would flip it on each
  // one. Otherwise a move without a drag still announces the cell's hint.
  if (int64_t(FMax) - FMin > 1 || (FOptions & seCanSlide))
    ClickAt(x, y, MouseCapture() && ((shift & ssRight) || (FOptions & seCanSlide)));
}

void TNoPaintSelector::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomSelector::MouseUp(button, shift, x, y);
  ReleaseCaptureControl(this);
}

bool TNoPaintSelector::DoMouseWheel(TShiftState shift, int32_t delta, TPoint) {
  // While a window holds the mouse capture the wheel is swallowed, so it cannot change the value
  // during a drag.
  if (WindowSystem().CaptureWindow()) return true;
  int32_t step = delta < 0 ? -1 : 1;
  if (shift & ssShift) step *= 2;
  // Turning the wheel up lowers the value. The step is computed in 64 bits and saturated before
  // SetValueEx applies the range.
  SetValueEx(int32_t(std::clamp<int64_t>(int64_t(FValue) - step, INT32_MIN, INT32_MAX)), true);
  Released();
  return true;
}

// --- TPaintBoxSelector ---------------------------------------------------------------

TPaintBoxSelector::TPaintBoxSelector(TComponent* owner) : TNoPaintSelector(owner) {
  SetPaintFlags(PaintFlags() | qfNoFlicker | qfRegionPaint | qfKeepHandle);
  (void)QuickFont();
}

void TPaintBoxSelector::Paint() {
  if (!QuickCanvas() || !QuickCanvas()->Surface()) return;
  OnPaint(this);
  if (!OnPaintCell) return;
  for (int32_t i = FMin; i <= FMax; ++i) {
    if (i != FValue) OnPaintCell(this, i, CellHighlight(i), CellRect(i));
    // Leaves before ++i could overflow when FMax is the largest int32.
    if (i == INT32_MAX) break;
  }
  // The chosen cell is painted last, so that drawing beyond its rectangle lies over its
  // neighbours.
  if (FValue >= FMin && FValue <= FMax) OnPaintCell(this, FValue, CellHighlight(FValue), CellRect(FValue));
}

}  // namespace vb
