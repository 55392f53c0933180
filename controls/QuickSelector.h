#pragma once
// The selectors: windowless controls that hold one integer value in Min..Max.
//
// TCustomSelector owns the value model (range, value, optional default, the
// change and release notifications, the reset to the default) and is the base
// of the knobs and buttons. TNoPaintSelector lays a grid of cells over the
// control, one per value, picked by clicking, sliding or the wheel, with a
// hint per cell and an optional fading highlight; it paints nothing itself.
// TPaintBoxSelector leaves its painting to two events: the background and
// each cell (the selected one last, on top).
//
// OnChange is raised by user action and by notifying sets only; setting Value
// from code is silent. OnRelease marks the end of a user gesture and always
// comes after the OnChange of that gesture.
//
// Threads: the user-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/QuickControls.h"

namespace vb {

class ISettingsSource;

// DefaultValue when a selector has none.
inline constexpr int32_t kNoDefaultValue = 2147483647;
// A cell index that names no cell.
inline constexpr int32_t kNoCell = 2147483647;

enum THighVisibilityMode : uint8_t { HV_Off, HV_Always, HV_OnDown };

// The process-wide high-visibility setting ("High Visibility" under the shared
// general settings), read once at start-up; off until then and when absent.
[[nodiscard]] bool HighVisibilitySetting() noexcept;
void ReadHighVisibilitySetting(ISettingsSource& settings);
#if defined(_WIN32)
// From the current user's registry (library start-up).
void ReadHighVisibilityFromSystem();
#endif

class TCustomSelector : public TQuickGraphicControl {
 public:
  explicit TCustomSelector(TComponent* owner);
  ~TCustomSelector() override;

  [[nodiscard]] int32_t Min() const noexcept { return FMin; }
  [[nodiscard]] int32_t Max() const noexcept { return FMax; }
  void SetMin(int32_t v) { SetMinMax(0, v); }
  void SetMax(int32_t v) { SetMinMax(1, v); }
  [[nodiscard]] int32_t Value() const noexcept { return FValue; }
  // Silent: no OnChange.
  void SetValue(int32_t v) { SetValueEx(v, false); }
  [[nodiscard]] int32_t DefaultValue() const noexcept { return FDefaultValue; }
  [[nodiscard]] bool HasDefaultValue() const noexcept { return FDefaultValue != kNoDefaultValue; }
  [[nodiscard]] THighVisibilityMode HighVisibility() const noexcept { return FHighVisibility; }
  [[nodiscard]] intptr_t TagEx() const noexcept { return FTagEx; }
  void SetTagEx(intptr_t v) noexcept { FTagEx = v; }
  // 1 / (Max - Min), 0 for an empty range.
  [[nodiscard]] double RangeReciprocal() const noexcept { return FRangeRecip; }

  // Loading, no parent, invisible, or a parent without a visible window:
  // animations are not started then.
  [[nodiscard]] bool IsHidden() const;

  // New virtual operations.
  virtual void SetDefaultValue(int32_t v);
  // index 0 = Min, 1 = Max.
  virtual void SetMinMax(int32_t index, int32_t v);
  virtual void SetHighVisibility(THighVisibilityMode v);
  // Clamps (or wraps), stores, and raises OnChange when notify is set and the value changed.
  virtual void SetValueEx(int32_t value, bool notify) = 0;
  // Without a default value nothing; otherwise the default with notify, then OnRelease.
  virtual void ResetToDefault();

  TNotifyEvent OnChange, OnRelease;

 protected:
  // A mouse message made from touch that a touch-aware control (csTouch) handles itself.
  [[nodiscard]] bool IgnoredTouchMouse(TShiftState shift) const noexcept {
    return (FControlStyle & csTouch) && (shift & ssTouch) && !(shift & ssCommand);
  }
  void Changed() { OnChange(this); }
  void Released() { OnRelease(this); }

  int32_t FMin = 0;
  int32_t FMax = 0;
  int32_t FValue = 0;
  int32_t FDefaultValue = kNoDefaultValue;
  THighVisibilityMode FHighVisibility = HV_OnDown;
  intptr_t FTagEx = 0;
  double FRangeRecip = 0;
};

// TSelectorOptions.
using TSelectorOptions = uint8_t;
inline constexpr TSelectorOptions seCanSlide = 0x01;       // dragging selects; two values do not toggle
inline constexpr TSelectorOptions seNoAutoMax = 0x02;      // Max is not derived from the grid
inline constexpr TSelectorOptions seAnimate = 0x04;        // the selected cell's highlight fades in
inline constexpr TSelectorOptions seEndless = 0x08;        // values wrap from Max to Min and back
inline constexpr TSelectorOptions seAltOrder = 0x10;       // cells numbered column by column
inline constexpr TSelectorOptions seMustFit = 0x20;        // cells divide the control exactly
inline constexpr TSelectorOptions seCacheCellRect = 0x40;  // keep the cell cache without animation
inline constexpr TSelectorOptions seMultiImage = 0x80;     // any cell change repaints everything

class TNoPaintSelector : public TCustomSelector {
 public:
  struct TCell {
    TRect Rect;
    float Highlight = 0;  // 0..1
  };

  explicit TNoPaintSelector(TComponent* owner);
  ~TNoPaintSelector() override;

  [[nodiscard]] TSelectorOptions Options() const noexcept { return FOptions; }
  [[nodiscard]] int32_t NumCols() const noexcept { return FNumCols; }
  [[nodiscard]] int32_t NumRows() const noexcept { return FNumRows; }
  // At least 1.
  void SetNumCols(int32_t v);
  void SetNumRows(int32_t v);
  [[nodiscard]] int32_t CellWidth() const noexcept { return FCellWidth; }
  [[nodiscard]] int32_t CellHeight() const noexcept { return FCellHeight; }
  // One hint per value; owned by the control.
  [[nodiscard]] std::vector<std::string>& Hints() noexcept { return FHints; }
  [[nodiscard]] const std::vector<TCell>& CellCache() const noexcept { return FCells; }

  // The rectangle of the cell of value i.
  [[nodiscard]] TRect CellRect(int32_t i) const;
  // The cell under a point (control coordinates), or kNoCell.
  [[nodiscard]] int32_t CellAt(int32_t x, int32_t y) const;
  // The highlight of the cell of value i (1 for the value when there is no cache).
  [[nodiscard]] float CellHighlight(int32_t i) const;
  // Shows the hint of the cell under the point and, with select, picks it
  // (a two-value selector without seCanSlide toggles instead).
  void ClickAt(int32_t x, int32_t y, bool select);

  void SetValueEx(int32_t value, bool notify) override;
  bool DoMouseWheel(TShiftState shift, int32_t delta, TPoint mousePos) override;

  // New virtual operations.
  virtual void UpdateCells();
  virtual void SetOptions(TSelectorOptions v);

  // One frame of the highlight animation.
  void StepHighlight();

  TNotifyEvent OnPaint;  // declared here, raised only by TPaintBoxSelector

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void Resize() override;
  void RepaintCell(int32_t i);

 private:
  [[nodiscard]] bool HasCache() const noexcept { return FOptions & (seAnimate | seCacheCellRect); }
  [[nodiscard]] TRect GridRect(int32_t i) const;
  void SetCellHighlight(int32_t i, float h);

  int32_t FCellWidth = 1, FCellHeight = 1;
  TSelectorOptions FOptions = 0;
  std::vector<std::string> FHints;
  int32_t FNumCols = 3, FNumRows = 3;
  std::vector<TCell> FCells;
};

using TOnPaintCell_PaintBoxSelector =
    TEvent<TObject* /*Sender*/, int32_t /*CellNum*/, float /*CellValue*/, const TRect& /*R*/>;

class TPaintBoxSelector : public TNoPaintSelector {
 public:
  explicit TPaintBoxSelector(TComponent* owner);

  // Only into a surface: OnPaint (the background), then OnPaintCell for every
  // value but the current one, in increasing order, and the current one last.
  void Paint() override;

  TNotifyEvent OnPaint;
  TOnPaintCell_PaintBoxSelector OnPaintCell;
};

}  // namespace vb
