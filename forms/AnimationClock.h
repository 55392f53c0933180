#pragma once
// The animation clock as the framework drives it: step routines started and stopped on the
// one process-wide clock, the frame period P with the smoothing factor F derived from it,
// the common exponential approach Decay, and the rule for the initial frame period.
//
// The clock itself belongs to the font-cache library (GlyphCache_x64.dll's
// "AcquireSharedAnimTimer", graphics/fonts/AnimClock.h); without the library the same code
// linked in serves. It is obtained on the first StartAnimation and released at library
// shut-down (ReleaseAnimationClock); nothing else ever obtains it, so stopping a routine
// while there is no clock does nothing.
//
// A step routine is a method (code and object) bound with TAnimCallback::Bind. The code that
// the clock calls is a guard around the method: an exception thrown in a step goes to the
// application's exception handler (TApplication::HandleException) and never into the
// clock, which goes on running the other routines.
//
// [user-interface thread] Everything here; the clock calls the routines on that thread.

#include <cstdint>
#include <type_traits>

#include "graphics/fonts/AnimClock.h"
#include "toolkit/Classes.h"

namespace vb {

// Hands the exception in flight to the application's exception handler; call it only
// inside a catch block.
void AnimationStepFailed(TObject* sender) noexcept;

// A step routine: code and object. Two callbacks are the same routine exactly when both
// parts are equal.
struct TAnimCallback {
  font::TAnimStep Code = nullptr;
  void* Object = nullptr;

  // The callback that runs object->Method() once per frame.
  template <class T, void (T::*Method)()>
  [[nodiscard]] static TAnimCallback Bind(T* object) noexcept {
    TAnimCallback c;
    c.Object = object;
    c.Code = [](void* o) noexcept {
      try {
        (static_cast<T*>(o)->*Method)();
      } catch (...) {
        if constexpr (std::is_base_of_v<TObject, T>)
          AnimationStepFailed(static_cast<TObject*>(static_cast<T*>(o)));
        else
          AnimationStepFailed(nullptr);
      }
    };
    return c;
  }

  bool operator==(const TAnimCallback&) const noexcept = default;
};

// Registers the routine, obtaining the clock first when there is none yet. With runNow, a
// routine that was not registered already is called once at once (as one frame of the
// frame period: Decay and the elapsed values below answer for one frame during that call).
// Answers whether the routine is registered: false for a callback without code or when no
// clock can be had. Exceptions from obtaining the clock (out of memory) pass to the caller.
bool StartAnimation(const TAnimCallback& callback, bool runNow);
// Unregisters the routine; answers whether it was registered. Never obtains the clock.
bool StopAnimation(const TAnimCallback& callback);
// Unregisters every routine bound to the object (every animated object calls it when it is
// destroyed). Nothing for a null object or without a clock.
void StopAnimationsOf(const void* object);

// The frame period P in milliseconds (16 until set).
[[nodiscard]] double FramePeriod();
// Stores P, tells the clock and recomputes F. A period that is not a number from 1 to 1000
// is no display frame and changes nothing; the answer says whether it was taken.
bool SetFramePeriod(double ms);
// F = 1 - 0.01^(P / (S x 1.07421875)) for the smoothing setting S > 0, 1 for S <= 0.
[[nodiscard]] double SmoothingFactorFor(double framePeriodMs, int smoothing) noexcept;
// F for the current P and the display settings' smoothing (128 before they exist).
[[nodiscard]] double SmoothingFactor();
// The smoothing setting's applier hook (TDispMetricsHooks::SmoothingApplied): recomputes F.
void AnimationSmoothingApplied(int smoothing);

// Of the routine that is running: display frames since its previous call (at least 1) and
// the milliseconds since then. Between frames the values of the last routine that ran;
// without a clock one frame, P.
[[nodiscard]] int32_t AnimFramesElapsed();
[[nodiscard]] double AnimElapsedMs();
// 0.01^(elapsed milliseconds / T): 99 % of the way after T milliseconds; 0 when T < 1.
[[nodiscard]] double Decay(double timeMs);
// A vector form became visible: the clock runs a frame at once. Nothing without a clock.
void AnimationVisible();

// Whether the clock has been obtained (and not released since).
[[nodiscard]] bool AnimationClockAcquired() noexcept;
// Library shut-down: releases the clock (its routines with it) and whatever held it. The
// next StartAnimation obtains a new one. Nothing when there is no clock. Not from a step.
void ReleaseAnimationClock() noexcept;

// Where the clock comes from.
class IAnimTimerProvider {
 public:
  virtual ~IAnimTimerProvider() = default;
  // One reference to a clock, or null when there is none to be had. requester: the
  // callback record of the first StartAnimation.
  virtual font::TAnimTimerObject* Acquire(const TAnimCallback& requester) = 0;
  // The reference from Acquire has been released: what stood behind it may go.
  virtual void Released() noexcept = 0;
};
// The platform's: the font-cache library through the shared-library loader, else the clock
// linked in.
[[nodiscard]] IAnimTimerProvider& SystemAnimTimerProvider();
// Replaces the provider (null: the platform's again). Only while no clock is held.
void SetAnimTimerProvider(IAnimTimerProvider* provider) noexcept;

// ---- the initial frame period ------------------------------------------------------

// What the system says about the display's refresh.
struct TDisplayRefresh {
  // The desktop compositor is running and answered its timing query with this rate.
  bool CompositorAnswered = false;
  uint32_t RateNumerator = 0, RateDenominator = 0;
  // The current display mode's refresh frequency in Hz (0 or 1: the hardware's default).
  uint32_t ModeFrequency = 0;
};

struct TInitialFramePeriod {
  int32_t Ms = 16;
  // The compositor gave it (the video timers align to the compositor only then).
  bool FromCompositor = false;
};

// Whole milliseconds: from the compositor 1000 x denominator / numerator rounded down,
// doubled while below 8, taken when positive and at most 20; else from the display mode's
// frequency f when at least 50 Hz, halved while 120 Hz or more, 1000 / f rounded down;
// else 16.
[[nodiscard]] TInitialFramePeriod InitialFramePeriod(const TDisplayRefresh& refresh) noexcept;
// The system's answers (natively: neither compositor nor display mode).
[[nodiscard]] TDisplayRefresh DisplayRefreshFromSystem();
// Library start-up: P from the system's display refresh by the rule above.
void SetInitialFramePeriod();

}  // namespace vb
