#pragma once
// TQuickTimer: a timer component whose ticks come from a system timer-queue
// timer (not from window timer messages, so a busy message loop cannot starve
// it) and reach OnTimer on the user-interface thread through one hidden
// message-only window, "TTimerWindow", and its private message 0x8FFC.
//
// Three tick routines, picked when the timer starts:
// - normal: every expiry posts a tick; a slow handler lets them queue up and
//   each one is delivered, late;
// - coalescing (NoOverflow): while a tick is posted and its handler has not
//   finished, expiries are only counted; the next tick carries that count
//   (DeliveredMissed), so at most one tick per timer is ever queued; the
//   timer's followers are signalled the same way on every expiry;
// - video (Mode QT_Video, offered when the compositor reports its refresh
//   period and the counter frequency is known): coalescing, and every tick
//   re-arms the system timer so that the next one lands just after the
//   vertical blank nearest to one interval ahead.
// Stop deletes the system timer, waits for its running callbacks and purges
// the ticks already posted, so a stopped or destroyed timer is never called.
//
// What the system provides (the hidden window and its queue, timer-queue
// timers, the compositor's timing, timer periods) sits behind ITimerSystem:
// QuickTimers_win32.cpp on Windows, the headless tick source natively
// (forms/HeadlessTimers.h), which tests and benchmarks drive by hand.
//
// Threads: [user-interface thread] everything, except what is marked
// [timer thread]. The pending flag and the missed-tick counters are the only
// fields both threads touch (single atomic accesses); a timer's follower list
// is changed and walked under the timer's lock.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "toolkit/Components.h"
#include "toolkit/Events.h"
#include "util/QuickLists.h"
#include "util/TimerPeriod.h"

namespace vb {

class TQuickBaseTimer;

// The hidden window's private tick message: word parameter the timer, long
// parameter the ticks missed before this one.
inline constexpr uint32_t kTimerTickMessage = 0x8FFC;
inline constexpr const char* kTimerWindowClass = "TTimerWindow";

// The compositor's timing, in performance-counter ticks.
struct TVideoTiming {
  int64_t Frequency = 0;      // counter ticks per second
  int64_t LastVBlank = 0;     // counter value of the last vertical blank
  int64_t Now = 0;            // counter value when the timing was read
  int64_t RefreshPeriod = 0;  // counter ticks per displayed frame
};

// Due time and period (ms) for the next video tick: 2 ms after the vertical
// blank nearest to now + videoInterval (counter ticks), 1 when that blank has
// passed, never more than 1.5 x interval; interval itself without a timing
// (null) or without a refresh period.
[[nodiscard]] uint32_t VideoDueTime(int32_t interval, int64_t videoInterval,
                                    const TVideoTiming* timing) noexcept;

// What the timers need from the system.
class ITimerSystem {
 public:
  virtual ~ITimerSystem() = default;
  // The hidden window, made on first use and again after it died; null when
  // the system refuses it.
  virtual void* EnsureWindow() = 0;
  // Destroys the hidden window and forgets its class (unit finalisation).
  virtual void ReleaseWindow() = 0;
  // A periodic system timer calling timer.SystemTick() on the timer thread;
  // null when refused.
  virtual void* CreateTimer(TQuickBaseTimer& timer, uint32_t due, uint32_t period) = 0;
  // [timer thread] New due time and period of a running system timer.
  virtual void ChangeTimer(void* handle, uint32_t due, uint32_t period) = 0;
  // Deletes a system timer; returns once none of its callbacks runs any more.
  virtual void DeleteTimer(void* handle) = 0;
  // [timer thread] Posts the tick message; false when it could not be posted.
  virtual bool PostTick(void* window, TQuickBaseTimer* timer, int32_t missed) = 0;
  // Removes timer's ticks from the window's queue; other messages stay, in order.
  virtual void PurgeTicks(void* window, const TQuickBaseTimer* timer) = 0;
  // [timer thread too] The compositor's timing; false when it cannot be read.
  virtual bool VideoTiming(TVideoTiming& timing) = 0;
  // Where Resolution requests go.
  virtual ITimerPeriodSystem& Periods() = 0;
};

// The build's own: Windows' timer queue and hidden window, natively a
// process-wide headless tick source.
[[nodiscard]] ITimerSystem& PlatformTimerSystem();
// The system new timers use.
[[nodiscard]] ITimerSystem& TimerSystem() noexcept;
// Installs another system for timers made from now on (null: the platform's).
// Tests only, while no timer of the previous system is alive.
void SetTimerSystem(ITimerSystem* system) noexcept;

// The window procedure's part: delivers one tick to the timer if it is still
// alive (a tick taken from the queue can outlive its timer by a moment).
// Exceptions of the handler go to the application's exception handler.
void DeliverTimerTick(TQuickBaseTimer* timer, int32_t missed) noexcept;

enum TQuickTimerMode : uint8_t { QT_Normal, QT_Video };

class TQuickBaseTimer : public TComponent {
 public:
  explicit TQuickBaseTimer(TComponent* owner);
  ~TQuickBaseTimer() override;

  // Starts the system timer; false when it could not be made.
  virtual bool Start() = 0;
  // Deletes the system timer (waiting for its running callbacks) and purges
  // this timer's queued ticks. Harmless when stopped.
  virtual void Stop() = 0;

  // During an OnTimer call: the ticks missed just before this one; 0 outside.
  [[nodiscard]] int32_t DeliveredMissed() const noexcept { return FDeliveredMissed; }
  // A tick is posted and its handler has not finished yet.
  [[nodiscard]] bool Pending() const noexcept { return FPending.load(std::memory_order_acquire) != 0; }
  // Expiries counted while a tick was pending, not yet delivered.
  [[nodiscard]] int32_t MissedTicks() const noexcept { return FMissed.load(std::memory_order_acquire); }
  // The hidden window this timer's ticks go to (null before the first start).
  [[nodiscard]] void* TimerWindow() const noexcept { return FWindow.load(std::memory_order_acquire); }
  // The system timer, null while stopped.
  [[nodiscard]] void* SystemTimer() const noexcept { return FHandle.load(std::memory_order_acquire); }

  // Followers are signalled like a coalescing timer on every tick of this one
  // (normal timers signal none): each gets its own tick with its own missed
  // count. A follower follows one timer at a time; either side may be freed
  // first.
  void AddFollower(TQuickBaseTimer* follower);
  void RemoveFollower(TQuickBaseTimer* follower);
  [[nodiscard]] int32_t FollowerCount() const;
  [[nodiscard]] TQuickBaseTimer* Leader() const noexcept { return FLeader; }

  // [timer thread] One expiry of the system timer.
  void SystemTick() noexcept;
  // [window procedure] One delivered tick: DeliveredMissed, Timer(), then
  // the pending flag and the delivered count are cleared.
  void DeliverTick(int32_t missed);

 protected:
  enum class TTickRoutine : uint8_t { Normal, Coalescing, Video };

  // The handler of a delivered tick.
  virtual void Timer() {}
  // [timer thread] The coalescing step for this timer alone.
  void Signal() noexcept;
  void SignalFollowers() noexcept;
  void PurgeOwnTicks();

  ITimerSystem& FSystem;
  std::atomic<void*> FWindow{nullptr};
  std::atomic<void*> FHandle{nullptr};
  std::atomic<int32_t> FMissed{0};
  std::atomic<int32_t> FPending{0};
  int32_t FDeliveredMissed = 0;
  // Read by the timer thread; written only while no system timer exists.
  TTickRoutine FRoutine = TTickRoutine::Normal;
  int32_t FDueInterval = 100;
  int64_t FVideoInterval = 0;

 private:
  mutable std::mutex FLock;  // guards FFollowers
  TQuickList FFollowers;
  TQuickBaseTimer* FLeader = nullptr;
  // Set while a tick is delivered: the destructor marks it, so the delivery
  // touches nothing of a timer its own handler freed.
  bool* FFreedFlag = nullptr;
};

class TQuickCustomTimer : public TQuickBaseTimer {
 public:
  explicit TQuickCustomTimer(TComponent* owner);
  // Stops, and gives a requested timer period back.
  ~TQuickCustomTimer() override;

  // At design time true without a system timer. Otherwise stops, makes sure
  // the hidden window exists, picks the tick routine and makes a system
  // timer with due time and period Interval; false when the window or the
  // timer cannot be made, or Interval is not positive (a zero period would
  // fire once, a negative one in 49 days).
  bool Start() override;
  void Stop() override;

  // Milliseconds, 100 by default. A change restarts a running timer.
  [[nodiscard]] int32_t Interval() const noexcept { return FInterval; }
  void SetInterval(int32_t value);
  // The system timer period to hold while this timer exists: below 0 none,
  // otherwise clamped into the system's range. -1 at construction.
  [[nodiscard]] int32_t Resolution() const noexcept { return FPeriod.Period(); }
  void SetResolution(int32_t value) { FPeriod.SetPeriod(value); }
  // The period actually held from the system, -1 when none.
  [[nodiscard]] int32_t RequestedPeriod() const noexcept { return FPeriod.Requested(); }
  // NoOverflow and Mode take effect at the next start.
  [[nodiscard]] bool NoOverflow() const noexcept { return FNoOverflow; }
  void SetNoOverflow(bool value) noexcept { FNoOverflow = value; }
  [[nodiscard]] TQuickTimerMode Mode() const noexcept { return FMode; }
  void SetMode(TQuickTimerMode value) noexcept { FMode = value; }
  // The routine the running timer uses (tests).
  [[nodiscard]] bool VideoAligned() const noexcept {
    return FRoutine == TTickRoutine::Video && SystemTimer();
  }

 protected:
  // True while the system timer exists (or at design time, after a start).
  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool value);
  [[nodiscard]] const TNotifyEvent& OnTimer() const noexcept { return FOnTimer; }
  void SetOnTimer(TNotifyEvent value) noexcept { FOnTimer = value; }
  void Timer() override { FOnTimer(this); }

 private:
  int32_t FInterval = 100;
  bool FEnabled = false;
  bool FNoOverflow = false;
  TQuickTimerMode FMode = QT_Normal;
  TTimerPeriod FPeriod;
  TNotifyEvent FOnTimer;
};

class TQuickTimer : public TQuickCustomTimer {
 public:
  using TQuickCustomTimer::Enabled;
  using TQuickCustomTimer::OnTimer;
  using TQuickCustomTimer::SetEnabled;
  using TQuickCustomTimer::SetOnTimer;
  using TQuickCustomTimer::TQuickCustomTimer;
};

// ---- the shared repeat timer ----------------------------------------------
// One process-wide TQuickTimer (NoOverflow) lent to one user at a time for
// auto-repeat; whoever starts it next takes it over, and the previous method
// is silently no longer called.

void StartSharedRepeat(int32_t interval, TNotifyEvent method);
// Disables it when its OnTimer is exactly this method; false otherwise.
bool StopSharedRepeat(TNotifyEvent method);
// Disables it when its OnTimer belongs to this object (controls being freed).
bool StopSharedRepeatFor(const void* object);
// The shared timer, null before its first use.
[[nodiscard]] TQuickTimer* SharedRepeatTimer() noexcept;

// Unit finalisation: frees the shared repeat timer, destroys the hidden window
// and unregisters its class. Timers may start again afterwards.
void FinalizeQuickTimers() noexcept;

}  // namespace vb
