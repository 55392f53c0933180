/*
 * Carries expiries from the system's timer thread to handlers on the user-interface thread.
 * SystemTick posts a tick to the hidden window, DeliverTimerTick looks the timer up among the live
 * ones, and DeliverTick runs its handler. For coalescing and video timers, FPending and FMissed
 * link the two sides: Signal posts or counts, and the end of DeliverTick lets the next post
 * through. A single shared timer for auto-repeat is built on top.
 */
#include "forms/QuickTimers.h"

#include <memory>
#include <unordered_set>

#include "toolkit/Forms.h"
#include "util/SysUtils.h"

namespace vb {

namespace {
ITimerSystem* GSystem = nullptr;

// The timers alive now: a tick taken from the queue is delivered only to one
// of them. [user-interface thread]
std::unordered_set<const TQuickBaseTimer*>& LiveTimers() {
  static std::unordered_set<const TQuickBaseTimer*> live;
  return live;
}

std::unique_ptr<TQuickTimer>& SharedRepeat() {
  static std::unique_ptr<TQuickTimer> timer;
  return timer;
}
}  // namespace

uint32_t VideoDueTime(int32_t interval, int64_t videoInterval, const TVideoTiming* timing) noexcept {
  if (!timing || timing->RefreshPeriod <= 0 || timing->Frequency <= 0) return static_cast<uint32_t>(interval);
  const int64_t p = timing->RefreshPeriod;
  // From the last blank (usually in the past) forward by whole frames to the
  // blank nearest to one interval from now.
  int64_t b = timing->LastVBlank - timing->Now;
  // Example with 1,000,000 counter ticks per second, p = 16667, videoInterval = 40000 (40 ms) and
  // b = -5000: (40000 + 8333 + 5000) / 16667 gives 3 frames, so b becomes 45001, d is 45 and due
  // is 47, below the cap of 60.
  b += p * ((videoInterval + p / 2 - b) / p);
  const int64_t d = MulDiv64(b, 1000, timing->Frequency);
  // A blank already behind (d negative) means: as soon as possible.
  const uint32_t due = static_cast<uint64_t>(d) < 2147483646u ? static_cast<uint32_t>(d + 2) : 1u;
  const uint32_t cap = (static_cast<uint32_t>(interval) * 3u) >> 1;
  return due < cap ? due : cap;
}

ITimerSystem& TimerSystem() noexcept { return GSystem ? *GSystem : PlatformTimerSystem(); }

void SetTimerSystem(ITimerSystem* system) noexcept { GSystem = system; }

void DeliverTimerTick(TQuickBaseTimer* timer, int32_t missed) noexcept {
  // The pointer is only compared here, not dereferenced, because a queued tick may name a timer
  // already destroyed.
  if (!timer || !LiveTimers().count(timer)) return;
  try {
    timer->DeliverTick(missed);
  } catch (...) {
    Application().HandleException(timer);
  }
}

// ---- TQuickBaseTimer ----------------------------------------------------------

TQuickBaseTimer::TQuickBaseTimer(TComponent* owner) : TComponent(owner), FSystem(TimerSystem()) {
  LiveTimers().insert(this);
}

TQuickBaseTimer::~TQuickBaseTimer() {
  LiveTimers().erase(this);
  if (FFreedFlag) *FFreedFlag = true;
  // Unlinking waits for the leader's lock, so a signalling round in progress ends first. The purge
  // has to follow it, since the leader can post ticks for this timer until then.
  if (FLeader) FLeader->RemoveFollower(this);
  {
    const std::lock_guard lock(FLock);
    for (int32_t i = 0; i < FFollowers.Count(); ++i)
      static_cast<TQuickBaseTimer*>(FFollowers.Item(i))->FLeader = nullptr;
    FFollowers.SetCount(0);
  }
  // Ticks a leader posted for this one.
  PurgeOwnTicks();
}

void TQuickBaseTimer::PurgeOwnTicks() {
  if (void* w = FWindow.load(std::memory_order_acquire)) FSystem.PurgeTicks(w, this);
}

void TQuickBaseTimer::AddFollower(TQuickBaseTimer* follower) {
  if (!follower || follower == this || follower->FLeader == this) return;
  // A chain would signal in circles; a follower follows one timer.
  for (const TQuickBaseTimer* t = FLeader; t; t = t->FLeader)
    if (t == follower) return;
  // Leaves the old leader before this timer's lock is taken, so two follower locks are not held at
  // once.
  if (follower->FLeader) follower->FLeader->RemoveFollower(follower);
  if (!follower->FWindow.load(std::memory_order_acquire)) follower->FWindow.store(FSystem.EnsureWindow());
  const std::lock_guard lock(FLock);
  FFollowers.Add(follower);
  follower->FLeader = this;
}

void TQuickBaseTimer::RemoveFollower(TQuickBaseTimer* follower) {
  if (!follower || follower->FLeader != this) return;
  {
    const std::lock_guard lock(FLock);
    FFollowers.Remove(follower);
    follower->FLeader = nullptr;
  }
}

int32_t TQuickBaseTimer::FollowerCount() const {
  const std::lock_guard lock(FLock);
  return FFollowers.Count();
}

// The first expiry sets FPending and posts; later ones only raise FMissed until the handler ends.
// If three expire meanwhile, the next one posts a tick carrying 3. A failed post adds its count
// back rather than storing it, which keeps misses counted in between.
void TQuickBaseTimer::Signal() noexcept {
  if (FPending.exchange(1, std::memory_order_acq_rel) != 0) {
    FMissed.fetch_add(1, std::memory_order_acq_rel);
    return;
  }
  const int32_t n = FMissed.exchange(0, std::memory_order_acq_rel);
  if (!FSystem.PostTick(FWindow.load(std::memory_order_acquire), this, n)) {
    // Nothing is queued (the window is gone): do not wait for a handler that
    // will never run.
    FMissed.fetch_add(n, std::memory_order_acq_rel);
    FPending.store(0, std::memory_order_release);
  }
}

void TQuickBaseTimer::SignalFollowers() noexcept {
  const std::lock_guard lock(FLock);
  for (int32_t i = FFollowers.Count() - 1; i >= 0; --i)
    static_cast<TQuickBaseTimer*>(FFollowers.Item(i))->Signal();
}

void TQuickBaseTimer::SystemTick() noexcept {
  switch (FRoutine) {
    case TTickRoutine::Normal:
      FSystem.PostTick(FWindow.load(std::memory_order_acquire), this, 0);
      return;
    case TTickRoutine::Coalescing:
      Signal();
      SignalFollowers();
      return;
    case TTickRoutine::Video: {
      Signal();
      SignalFollowers();
      TVideoTiming timing;
      const bool known = FSystem.VideoTiming(timing);
      const uint32_t due = VideoDueTime(FDueInterval, FVideoInterval, known ? &timing : nullptr);
      // The handle is still null if the first callback outruns Start; the timer then keeps its
      // plain interval until the next expiry.
      if (void* h = FHandle.load(std::memory_order_acquire)) FSystem.ChangeTimer(h, due, due);
      return;
    }
  }
}

void TQuickBaseTimer::DeliverTick(int32_t missed) {
  FDeliveredMissed = missed;
  bool freed = false;
  bool* outer = FFreedFlag;
  // The flag lives on the stack, so it can be read after the handler has freed the timer. A
  // handler that pumps messages can nest deliveries; the destructor marks the innermost flag and
  // each guard passes it outwards. The guard also runs when the handler throws, so FPending does
  // not stay set.
  FFreedFlag = &freed;
  struct TAfter {
    TQuickBaseTimer* Timer;
    bool& Freed;
    bool* Outer;
    ~TAfter() {
      if (Freed) {
        // Freed by its own handler: tell an outer delivery of the same timer.
        if (Outer) *Outer = true;
        return;
      }
      Timer->FFreedFlag = Outer;
      Timer->FPending.store(0, std::memory_order_release);
      Timer->FDeliveredMissed = 0;
    }
  } after{this, freed, outer};
  Timer();
}

// ---- TQuickCustomTimer --------------------------------------------------------

TQuickCustomTimer::TQuickCustomTimer(TComponent* owner)
    : TQuickBaseTimer(owner), FPeriod(FSystem.Periods()) {}

TQuickCustomTimer::~TQuickCustomTimer() {
  Stop();
  SetResolution(-1);
}

bool TQuickCustomTimer::Start() {
  if (ComponentState() & csDesigning) return true;
  Stop();
  if (FInterval <= 0) return false;
  void* window = FSystem.EnsureWindow();
  if (!window) return false;
  FWindow.store(window, std::memory_order_release);
  FMissed.store(0, std::memory_order_release);
  // The timer thread reads the routine and both intervals, so they are settled before CreateTimer
  // can start a callback.
  FDueInterval = FInterval;
  FRoutine = FNoOverflow ? TTickRoutine::Coalescing : TTickRoutine::Normal;
  TVideoTiming timing;
  if (FMode == QT_Video && FSystem.VideoTiming(timing) && timing.Frequency > 0 && timing.RefreshPeriod > 0) {
    FRoutine = TTickRoutine::Video;
    FVideoInterval = MulDiv64(FInterval, timing.Frequency, 1000);
  }
  const auto period = static_cast<uint32_t>(FInterval);
  void* handle = FSystem.CreateTimer(*this, period, period);
  // A first callback may already run: it re-arms only once the handle is known.
  FHandle.store(handle, std::memory_order_release);
  return handle != nullptr;
}

void TQuickCustomTimer::Stop() {
  // Clearing the handle first keeps later video callbacks from re-arming. DeleteTimer waits for
  // those still running, and as they may post a last tick, the purge comes after it.
  void* handle = FHandle.exchange(nullptr, std::memory_order_acq_rel);
  if (!handle) return;
  FSystem.DeleteTimer(handle);
  PurgeOwnTicks();
  // A purged tick runs no handler to clear this flag; left set, it would make Signal count
  // forever.
  FPending.store(0, std::memory_order_release);
  FMissed.store(0, std::memory_order_release);
}

void TQuickCustomTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  if (value) {
    FPending.store(0, std::memory_order_release);
    FEnabled = Start();
  } else {
    Stop();
    FEnabled = false;
  }
}

void TQuickCustomTimer::SetInterval(int32_t value) {
  if (value == FInterval) return;
  Stop();
  FInterval = value;
  // A failed restart, such as with interval 0, leaves the timer disabled, and a later valid
  // interval does not revive it.
  if (FEnabled) FEnabled = Start();
}

// ---- the shared repeat timer ----------------------------------------------------

void StartSharedRepeat(int32_t interval, TNotifyEvent method) {
  auto& timer = SharedRepeat();
  if (!timer) {
    timer = std::make_unique<TQuickTimer>(nullptr);
    timer->SetNoOverflow(true);
  }
  // With an unchanged interval a running timer is not restarted, so the new method's first tick
  // may come early.
  timer->SetInterval(interval);
  timer->SetOnTimer(method);
  timer->SetEnabled(true);
}

bool StopSharedRepeat(TNotifyEvent method) {
  TQuickTimer* timer = SharedRepeat().get();
  // The comparison keeps a former user from stopping the timer after another has taken it over.
  if (!timer || !(timer->OnTimer() == method)) return false;
  timer->SetEnabled(false);
  return true;
}

bool StopSharedRepeatFor(const void* object) {
  TQuickTimer* timer = SharedRepeat().get();
  if (!timer || !object || timer->OnTimer().Object() != object) return false;
  timer->SetEnabled(false);
  return true;
}

TQuickTimer* SharedRepeatTimer() noexcept { return SharedRepeat().get(); }

void FinalizeQuickTimers() noexcept {
  try {
    // The timer goes first, because its destructor still purges ticks from the window released
    // next.
    SharedRepeat().reset();
    TimerSystem().ReleaseWindow();
  } catch (...) {
  }
}

}  // namespace vb
