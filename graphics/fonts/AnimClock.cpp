/*
 * Steps registered animation routines from one frame source and tells each how much time has
 * passed. Add and Remove edit the entry list and let Run start or stop the source, whose callback
 * enters Tick. Outside callers reach a clock through a table of operations: either the
 * reference-counted shared clock, or a caller's own clock wrapped by TAnimTimerOver.
 */
#include "graphics/fonts/AnimClock.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vb::font {

TAnimClock::TAnimClock(TFrameSource* source) : FSource(source) {}

TAnimClock::~TAnimClock() {
  // The source's callback holds a raw pointer to this clock, so it must stop first.
  if (FSource && FRunning) FSource->Stop();
}

void TAnimClock::SetFramePeriod(double ms) {
  // Written as a negation so that NaN is rejected too.
  if (!(ms >= 1 && ms <= 1000)) return;
  FPeriod = ms;
  if (FSource && FRunning)
    FSource->Start(
        FPeriod, [](void* c) { static_cast<TAnimClock*>(c)->Tick(); }, this);
}

size_t TAnimClock::Count() const noexcept {
  return static_cast<size_t>(
      std::count_if(FEntries.begin(), FEntries.end(), [](const TEntry& e) { return e.Alive; }));
}

void TAnimClock::Run() {
  // The source runs only while something is registered, so an idle clock costs nothing.
  const bool want = Count() > 0;
  // Without a source FRunning stays false, and Tick has to be called from outside.
  if (!FSource || want == FRunning) return;
  FRunning = want;
  if (want)
    FSource->Start(
        FPeriod, [](void* c) { static_cast<TAnimClock*>(c)->Tick(); }, this);
  else
    FSource->Stop();
}

// Returns 0 for a null routine, 1 when added and 2 when the same live pair is already registered.
int TAnimClock::Add(TAnimStep code, void* object) {
  if (!code) return 0;
  for (const TEntry& e : FEntries)
    if (e.Alive && e.Code == code && e.Object == object) return 2;
  FEntries.push_back({code, object, FSource ? FSource->NowMs() : 0, true});
  Run();
  return 1;
}

bool TAnimClock::Remove(TAnimStep code, void* object) {
  bool found = false;
  for (TEntry& e : FEntries)
    if (e.Alive && e.Code == code && e.Object == object) e.Alive = false, found = true;
  // During a tick entries are only marked dead, since erasing would shift the indexes Tick is
  // using; it compacts the list at its end.
  if (!FTicking) std::erase_if(FEntries, [](const TEntry& e) { return !e.Alive; });
  Run();
  return found;
}

void TAnimClock::RemoveObject(void* object) {
  for (TEntry& e : FEntries)
    if (e.Alive && e.Object == object) e.Alive = false;
  if (!FTicking) std::erase_if(FEntries, [](const TEntry& e) { return !e.Alive; });
  Run();
}

void TAnimClock::Tick() {
  if (FTicking) return;  // a routine that triggers a frame does not recurse
  FTicking = true;
  // Entries added by a routine lie beyond n and wait for the next tick.
  const size_t n = FEntries.size();
  for (size_t i = 0; i < n; ++i) {
    if (!FEntries[i].Alive) continue;
    // Without a source each tick counts as exactly one period.
    const double now = FSource ? FSource->NowMs() : FEntries[i].Last + FPeriod;
    FElapsed = std::max(0.0, now - FEntries[i].Last);
    // Rounds to whole periods, at least one: with a 16 ms period, 40 ms gives 3 frames and 5 ms
    // gives 1.
    FFrames = std::max(1, static_cast<int>(std::floor(FElapsed / FPeriod + 0.5)));
    FEntries[i].Last = now;
    const TEntry e = FEntries[i];  // the routine may add entries and move the vector
    e.Code(e.Object);
  }
  FTicking = false;
  std::erase_if(FEntries, [](const TEntry& x) { return !x.Alive; });
  Run();
}

TFrameSource* PlatformFrameSource();

namespace {

struct TShared {
  std::unique_ptr<TAnimClock> Clock;
  int Refs = 0;
};
TShared& S() {
  static TShared s;
  return s;
}

struct Object : TAnimTimerObject {};
Object gObject;

// Valid only between the first acquire and the last release, because the clock does not exist
// otherwise.
TAnimClock& C() { return *S().Clock; }
void Release(TAnimTimerObject*) {
  if (--S().Refs <= 0) {
    S().Refs = 0;
    S().Clock.reset();
  }
}
int32_t Frames(TAnimTimerObject*) { return C().FramesElapsed(); }
double Elapsed(TAnimTimerObject*) { return C().ElapsedMs(); }
void Period(TAnimTimerObject*, double ms) { C().SetFramePeriod(ms); }
int32_t AddCb(TAnimTimerObject*, TAnimStep code, void* obj) { return C().Add(code, obj); }
int32_t RemoveCb(TAnimTimerObject*, TAnimStep code, void* obj) { return C().Remove(code, obj) ? 1 : 0; }
void RemoveObj(TAnimTimerObject*, void* obj) { C().RemoveObject(obj); }
void Visible(TAnimTimerObject*) { C().VisibleNotification(); }

constexpr TAnimTimerOperations kOperations = {&Release, &Frames,   &Elapsed,   &Period,
                                              &AddCb,   &RemoveCb, &RemoveObj, &Visible};

}  // namespace

struct TAnimTimerOverTable {
  static TAnimTimerOver& O(TAnimTimerObject* t) { return *static_cast<TAnimTimerOver*>(t); }
  // Only counts the call; the wrapped clock belongs to whoever passed it in.
  static void Release(TAnimTimerObject* t) { ++O(t).FReleases; }
  static int32_t Frames(TAnimTimerObject* t) { return O(t).Clock().FramesElapsed(); }
  static double Elapsed(TAnimTimerObject* t) { return O(t).Clock().ElapsedMs(); }
  static void Period(TAnimTimerObject* t, double ms) { O(t).Clock().SetFramePeriod(ms); }
  static int32_t AddCb(TAnimTimerObject* t, TAnimStep code, void* obj) { return O(t).Clock().Add(code, obj); }
  static int32_t RemoveCb(TAnimTimerObject* t, TAnimStep code, void* obj) {
    return O(t).Clock().Remove(code, obj) ? 1 : 0;
  }
  static void RemoveObj(TAnimTimerObject* t, void* obj) { O(t).Clock().RemoveObject(obj); }
  static void Visible(TAnimTimerObject* t) { O(t).Clock().VisibleNotification(); }
  static constexpr TAnimTimerOperations kTable = {&Release, &Frames,   &Elapsed,   &Period,
                                                  &AddCb,   &RemoveCb, &RemoveObj, &Visible};
};

TAnimTimerOver::TAnimTimerOver(TAnimClock& clock)
    : TAnimTimerObject{&TAnimTimerOverTable::kTable}, FClock(&clock) {}

// Creates the clock on first use and returns the same object every time. Each call needs its own
// Release, and the last one destroys the clock with its entries.
TAnimTimerObject* AcquireSharedAnimTimer(void*, intptr_t) {
  TShared& s = S();
  if (!s.Clock) s.Clock = std::make_unique<TAnimClock>(PlatformFrameSource());
  ++s.Refs;
  gObject.Operations = &kOperations;
  return &gObject;
}

TAnimClock& ClockOf(TAnimTimerObject*) { return C(); }

}  // namespace vb::font
