/*
 * Turns values into positions and angles and back, with plain arithmetic and no shared state.
 * WheelSweep is the base: the pointer, the fill and a click are measured clockwise from the start
 * angle as a share of that sweep. PositionOf and PointerAngle lead from a value to the drawing,
 * and ValueAtPoint goes the other way. BuildRuler yields evenly spaced ticks, from which
 * RulerPauses picks values.
 */
#include "controls/VectorWheelGeometry.h"

#include <algorithm>
#include <cmath>

namespace vb {

double WheelSweep(double startAngle, double endAngle) noexcept { return kWheelTwoPi - endAngle + startAngle; }

double PointerAngle(double position, double startAngle, double endAngle) noexcept {
  return startAngle - position * WheelSweep(startAngle, endAngle);
}

TFillRange FillRange(double position, double startAngle, double endAngle, TWheelOptions options) noexcept {
  const double sweep = WheelSweep(startAngle, endAngle);
  const double pointer = startAngle - position * sweep;
  // Angles run counter-clockwise and the sweep clockwise, so every range is stated from its
  // lower angle to its higher one.
  if (HasWheelOption(options, wwEndless) && startAngle == endAngle)
    return {pointer - kEndlessFillHalfWidth, pointer + kEndlessFillHalfWidth};
  if (HasWheelOption(options, wwCentered)) {
    const double middle = startAngle - sweep / 2;
    return pointer < middle ? TFillRange{pointer, middle} : TFillRange{middle, pointer};
  }
  // The lower end, end - 2 pi, is the pointer's angle at position 1, so this fill is empty at the
  // maximum.
  if (HasWheelOption(options, wwRight)) return {endAngle - kWheelTwoPi, pointer};
  return {pointer, startAngle};
}

double PositionOf(int32_t value, int32_t min, int32_t max, bool endless) noexcept {
  // Widened to double first, so a full int32 range cannot overflow. An endless 0..9 has 10 steps,
  // as the step from 9 back to 0 needs room: value 5 gives 0.5.
  const double range = double(max) + (endless ? 1 : 0) - double(min);
  return range > 0 ? (double(value) - min) / range : 0.0;
}

int32_t ValueAtPoint(double x, double y, int32_t width, int32_t /*height*/, int32_t min, int32_t max,
                     double startAngle, double endAngle) noexcept {
  const double cx = (width - 1) / 2.0, cy = cx;
  // The swapped atan2 arguments plus 1.5 pi give the counter-clockwise angle: a point straight
  // above yields 2.5 pi, folded to pi / 2. With start 1.25 pi and end 1.75 pi that is 0.75 pi into
  // a sweep of 1.5 pi, so 0..100 gives 50.
  double theta = std::atan2(x - cx, y - cy) + 1.5 * kWheelPi;
  if (theta > kWheelTwoPi) theta -= kWheelTwoPi;
  double g = startAngle - theta;
  if (g < 0) g += kWheelTwoPi;
  const double sweep = WheelSweep(startAngle, endAngle);
  double fraction = sweep > 0 ? g / sweep : 0.0;
  if (fraction > 1) {
    // In the gap: past the end by (g - sweep), before the start by (2 pi - g).
    fraction = (g - sweep) <= (kWheelTwoPi - g) ? 1.0 : 0.0;
  }
  fraction = std::clamp(fraction, 0.0, 1.0);
  return min + int32_t(std::nearbyint(fraction * (double(max) - min)));
}

bool PreciseHit(double x, double y, int32_t width, int32_t height, int32_t hotSideX,
                int32_t hotSideY) noexcept {
  const double cx = (width - 1) / 2.0, cy = cx;
  const double r = std::min(cx, (height - 1) / 2.0);
  const double dx = std::max(0.0, std::fabs(x - cx) - hotSideX);
  const double dy = std::max(0.0, std::fabs(y - cy) - hotSideY);
  return r + 1 >= std::sqrt(dx * dx + dy * dy);
}

std::vector<TRulerTick> BuildRuler(int32_t big, int32_t small, int32_t flags) {
  std::vector<TRulerTick> ticks;
  if (big < 1 && small < 1) return ticks;
  small = std::max(1, small);
  const int32_t n = small * (big >= 1 ? big : 1);
  ticks.reserve(size_t(n) + 1);
  for (int32_t i = 0; i <= n; ++i) {
    TRulerTick t;
    t.Position = float(i) / float(n);
    // With big 2 and small 5 there are 11 ticks, and 0, 5 and 10 are big. The flag factors below
    // are positive, so the sign survives them.
    t.Size = (big >= 1 && i % small == 0) ? -1.0f : 1.0f;
    if (flags & kRulerGrowing) t.Size *= std::fabs(t.Position) * 0.9f + 0.1f;
    if (flags & kRulerFromMiddle) t.Size *= std::fabs(2 * t.Position - 1) * 0.9f + 0.1f;
    ticks.push_back(t);
  }
  return ticks;
}

std::vector<int32_t> RulerPauses(const std::vector<TRulerTick>& ruler, int32_t min, int32_t max,
                                 TWheelOptions options) {
  std::vector<int32_t> pauses;
  const bool all = HasWheelOption(options, wwRulerPauses_Small);
  if (!all && !HasWheelOption(options, wwRulerPauses)) return pauses;
  const bool endless = HasWheelOption(options, wwEndless);
  const double range = double(max) + (endless ? 1 : 0) - double(min);
  for (const TRulerTick& t : ruler) {
    if (!all && !(t.Size < 0)) continue;
    const int32_t v = min + int32_t(std::nearbyint(double(t.Position) * range));
    // For an endless 0..9 the positions 0, 0.5 and 1 give 0, 5 and 10, and 10 is dropped.
    if ((v > min || endless) && v < max && (pauses.empty() || v > pauses.back())) pauses.push_back(v);
  }
  return pauses;
}

}  // namespace vb
