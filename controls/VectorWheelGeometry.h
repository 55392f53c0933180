#pragma once
// The rotary knob's geometry, shared by its drawing and its mouse handling: where the
// pointer stands for a displayed position, which arc the value fill covers, which value a
// click sets, which points hit the knob, and the ruler with the pauses taken from it.
//
// Angles are radians, counter-clockwise from the positive x axis with y pointing up: a point
// at angle a and radius r lies at (cx + r cos a, cy - r sin a). The sweep runs clockwise on
// screen from the start angle; the gap between end and start is where no value lies.
//
// Pure functions of their arguments; safe on any thread.

#include <cstdint>
#include <vector>

#include "controls/WheelOptions.h"

namespace vb {

inline constexpr double kWheelPi = 3.14159265358979323846;
inline constexpr double kWheelTwoPi = 2 * kWheelPi;
// Half the width of the fill of an endless knob with no gap: 0.075 pi on each side.
inline constexpr double kEndlessFillHalfWidth = 0.2356;

// 2 pi - end + start: a full turn when the two angles are equal.
[[nodiscard]] double WheelSweep(double startAngle, double endAngle) noexcept;
// The pointer for a displayed position p (0..1): start - p * sweep.
[[nodiscard]] double PointerAngle(double position, double startAngle, double endAngle) noexcept;

// The value fill runs from From to To (radians, in that order along the angle axis; a
// span of 2 pi or more is a whole turn).
struct TFillRange {
  double From = 0, To = 0;
  [[nodiscard]] double Span() const noexcept { return To - From; }
};
[[nodiscard]] TFillRange FillRange(double position, double startAngle, double endAngle,
                                   TWheelOptions options) noexcept;

// The displayed position of a value: (v - min) / (max (+1 endless) - min), 0 when that
// range is not positive.
[[nodiscard]] double PositionOf(int32_t value, int32_t min, int32_t max, bool endless) noexcept;

// Click-to-set: the value under (x, y) of a knob of that size, by its angle about
// ((width - 1) / 2, (width - 1) / 2) (the height does not move the centre). A point in the
// gap between the two ends takes the nearer end.
[[nodiscard]] int32_t ValueAtPoint(double x, double y, int32_t width, int32_t height, int32_t min,
                                   int32_t max, double startAngle, double endAngle) noexcept;

// The precise hit test: the disc of the knob (radius r + 1 about ((w - 1) / 2, (w - 1) / 2))
// stretched by the hot margins hotSideX and hotSideY into a rounded rectangle.
[[nodiscard]] bool PreciseHit(double x, double y, int32_t width, int32_t height, int32_t hotSideX,
                              int32_t hotSideY) noexcept;

// One ruler tick: position 0..1 along the sweep; size 1 for a small tick, negative for a big
// one, scaled by the ruler flags.
struct TRulerTick {
  float Position = 0;
  float Size = 1;
  bool operator==(const TRulerTick&) const = default;
};
// Flag 1 grows the ticks from start to end, flag 2 from the middle outwards.
inline constexpr int kRulerGrowing = 1;
inline constexpr int kRulerFromMiddle = 2;
// big < 1 and small < 1: no ruler. Otherwise small * max(1, big) steps, big ticks every
// `small` ticks when big >= 1.
[[nodiscard]] std::vector<TRulerTick> BuildRuler(int32_t big, int32_t small, int32_t flags);
// The pauses the ruler gives with wwRulerPauses (big ticks) or wwRulerPauses_Small (every
// tick; it wins over the first): each tick snapped to a whole value, kept when above min (or
// endless) and below max; ascending, without repeats. Empty without either option.
[[nodiscard]] std::vector<int32_t> RulerPauses(const std::vector<TRulerTick>& ruler, int32_t min, int32_t max,
                                               TWheelOptions options);

}  // namespace vb
