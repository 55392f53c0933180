/*
 * Keeps one process-wide record of the animation clock and answers the framework's timing
 * questions from it. StartAnimation obtains the clock through a provider on first use, and
 * registrations then go through the clock's Operations table. The frame period and smoothing
 * factor live in the record itself, so they can be set before a clock exists and outlast its
 * release. Elapsed values come from the clock, except during a run-now step, which counts as
 * exactly one frame.
 */
#include "forms/AnimationClock.h"

#include <cmath>

#include "forms/QuickDispMetrics.h"
#include "toolkit/Forms.h"

namespace vb {

namespace {

// The process-wide clock: the reference obtained from the provider, and the values derived
// from the frame period.
struct TAnimationClock {
  font::TAnimTimerObject* Timer = nullptr;
  IAnimTimerProvider* Holder = nullptr;  // the provider that gave Timer
  IAnimTimerProvider* Chosen = nullptr;  // null: the platform's
  double Period = 16;
  double Factor = SmoothingFactorFor(16, kDefaultSmoothing);
  bool InRunNow = false;
};

// Built on first use, so callers need no start-up order.
TAnimationClock& Clock() {
  static TAnimationClock clock;
  return clock;
}

font::TAnimTimerObject* Obtain(const TAnimCallback& requester) {
  TAnimationClock& c = Clock();
  // A clock already held wins over a provider chosen later.
  if (c.Timer) return c.Timer;
  IAnimTimerProvider& provider = c.Chosen ? *c.Chosen : SystemAnimTimerProvider();
  // A failure stores nothing, so the next StartAnimation asks the provider again.
  font::TAnimTimerObject* t = provider.Acquire(requester);
  if (!t) return nullptr;
  if (!t->Operations) {  // a clock without its table cannot even be released
    provider.Released();
    return nullptr;
  }
  c.Timer = t;
  c.Holder = &provider;
  // A period set while there was no clock reaches it here.
  t->Operations->SetFramePeriod(t, c.Period);
  return t;
}

// The step that StartAnimation runs at once counts as one frame.
class TRunNowScope {
 public:
  // Keeping the outer value lets a run-now step start another one: the inner scope then restores
  // true, not false.
  TRunNowScope() : FOuter(Clock().InRunNow) { Clock().InRunNow = true; }
  ~TRunNowScope() { Clock().InRunNow = FOuter; }
  TRunNowScope(const TRunNowScope&) = delete;
  TRunNowScope& operator=(const TRunNowScope&) = delete;

 private:
  bool FOuter;
};

}  // namespace

void AnimationStepFailed(TObject* sender) noexcept {
  TApplication* app = TApplication::Current();
  (app ? *app : Application()).HandleException(sender);
}

bool StartAnimation(const TAnimCallback& callback, bool runNow) {
  if (!callback.Code) return false;
  font::TAnimTimerObject* t = Obtain(callback);
  if (!t) return false;
  // An answer of 0 means not registered; 2 means it was registered already, so the immediate step
  // is skipped.
  const int32_t added = t->Operations->AddCallback(t, callback.Code, callback.Object);
  if (added == 0) return false;
  if (runNow && added != 2) {
    const TRunNowScope scope;
    callback.Code(callback.Object);
  }
  return true;
}

bool StopAnimation(const TAnimCallback& callback) {
  font::TAnimTimerObject* t = Clock().Timer;
  if (!t || !callback.Code) return false;
  return t->Operations->RemoveCallback(t, callback.Code, callback.Object) != 0;
}

void StopAnimationsOf(const void* object) {
  font::TAnimTimerObject* t = Clock().Timer;
  if (!t || !object) return;
  t->Operations->RemoveObject(t, const_cast<void*>(object));
}

double FramePeriod() { return Clock().Period; }

bool SetFramePeriod(double ms) {
  // Written as a negated range so that NaN, which fails every comparison, is rejected too.
  if (!(ms >= 1 && ms <= 1000)) return false;
  TAnimationClock& c = Clock();
  c.Period = ms;
  c.Factor = SmoothingFactorFor(ms, CurrentSmoothing());
  if (c.Timer) c.Timer->Operations->SetFramePeriod(c.Timer, ms);
  return true;
}

double SmoothingFactorFor(double framePeriodMs, int smoothing) noexcept {
  if (smoothing <= 0) return 1;
  // With P = 16 and S = 128 the divisor is 137.5, so F = 1 - 0.01^0.1164, about 0.415; repeated
  // each frame, this leaves 1 % of the distance after 137.5 ms.
  return 1 - std::pow(0.01, framePeriodMs / (smoothing * 1.07421875));
}

double SmoothingFactor() { return Clock().Factor; }

void AnimationSmoothingApplied(int smoothing) {
  TAnimationClock& c = Clock();
  c.Factor = SmoothingFactorFor(c.Period, smoothing);
}

int32_t AnimFramesElapsed() {
  const TAnimationClock& c = Clock();
  if (!c.Timer || c.InRunNow) return 1;
  const int32_t frames = c.Timer->Operations->FramesElapsed(c.Timer);
  return frames < 1 ? 1 : frames;
}

double AnimElapsedMs() {
  const TAnimationClock& c = Clock();
  if (!c.Timer || c.InRunNow) return c.Period;
  return c.Timer->Operations->ElapsedMs(c.Timer);
}

double Decay(double timeMs) {
  if (!(timeMs >= 1)) return 0;
  // For T = 200 and 100 ms elapsed this is 0.01^0.5 = 0.1, so a tenth of the distance remains.
  return std::pow(0.01, AnimElapsedMs() / timeMs);
}

void AnimationVisible() {
  TAnimationClock& c = Clock();
  if (!c.Timer) return;
  // The frame's routines read the clock's values, also when a run-now step asked for it.
  const bool outer = c.InRunNow;
  c.InRunNow = false;
  c.Timer->Operations->VisibleNotification(c.Timer);
  c.InRunNow = outer;
}

bool AnimationClockAcquired() noexcept { return Clock().Timer != nullptr; }

void ReleaseAnimationClock() noexcept {
  TAnimationClock& c = Clock();
  font::TAnimTimerObject* t = c.Timer;
  IAnimTimerProvider* holder = c.Holder;
  if (!t) return;
  // Cleared before the release, so that a call arriving during it finds no clock rather than a
  // dying one.
  c.Timer = nullptr;
  c.Holder = nullptr;
  t->Operations->Release(t);
  // Comes last because the provider may unload the library that holds the clock's code.
  holder->Released();
}

void SetAnimTimerProvider(IAnimTimerProvider* provider) noexcept {
  TAnimationClock& c = Clock();
  // Holder is never null while a clock is held, so passing null also releases a clock that came
  // from the platform's provider.
  if (c.Timer && provider != c.Holder) ReleaseAnimationClock();
  c.Chosen = provider;
}

TInitialFramePeriod InitialFramePeriod(const TDisplayRefresh& r) noexcept {
  if (r.CompositorAnswered && r.RateNumerator > 0) {
    // 60000/1001 gives 1001000 / 60000 = 16; 144/1 gives 6, doubled to 12; 30/1 gives 33, which is
    // over 20 and leaves the choice to the display mode.
    int64_t ms = int64_t{1000} * r.RateDenominator / r.RateNumerator;
    // A rate above 1000 Hz gives 0, which no doubling would lift: rejected like any
    // period that is not positive.
    if (ms > 0) {
      while (ms < 8) ms *= 2;
      if (ms <= 20) return {static_cast<int32_t>(ms), true};
    }
  }
  if (r.ModeFrequency >= 50) {
    // 144 Hz is halved to 72 and gives 13 ms; 240 Hz is halved twice to 60 and gives 16 ms.
    double f = r.ModeFrequency;
    while (f >= 120) f /= 2;
    return {static_cast<int32_t>(1000 / f), false};
  }
  return {};
}

// The rule yields 8 to 20 ms, within what SetFramePeriod accepts, so its answer needs no check.
void SetInitialFramePeriod() { SetFramePeriod(InitialFramePeriod(DisplayRefreshFromSystem()).Ms); }

}  // namespace vb
