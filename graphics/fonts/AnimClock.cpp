#include "graphics/fonts/AnimClock.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vb::font {

TAnimClock::TAnimClock(IFrameSource* source) : src_(source) {}

TAnimClock::~TAnimClock() {
  if (src_ && running_) src_->Stop();
}

void TAnimClock::SetFramePeriod(double ms) {
  if (!(ms >= 1 && ms <= 1000)) return;
  period_ = ms;
  if (src_ && running_)
    src_->Start(
        period_, [](void* c) { static_cast<TAnimClock*>(c)->Tick(); }, this);
}

size_t TAnimClock::Count() const noexcept {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.alive; }));
}

void TAnimClock::Run() {
  // The source runs only while something is registered, so an idle clock costs nothing.
  const bool want = Count() > 0;
  if (!src_ || want == running_) return;
  running_ = want;
  if (want)
    src_->Start(
        period_, [](void* c) { static_cast<TAnimClock*>(c)->Tick(); }, this);
  else
    src_->Stop();
}

int TAnimClock::Add(TAnimStep code, void* object) {
  if (!code) return 0;
  for (const Entry& e : entries_)
    if (e.alive && e.code == code && e.object == object) return 2;
  entries_.push_back({code, object, src_ ? src_->NowMs() : 0, true});
  Run();
  return 1;
}

bool TAnimClock::Remove(TAnimStep code, void* object) {
  bool found = false;
  for (Entry& e : entries_)
    if (e.alive && e.code == code && e.object == object) e.alive = false, found = true;
  if (!ticking_) std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
  Run();
  return found;
}

void TAnimClock::RemoveObject(void* object) {
  for (Entry& e : entries_)
    if (e.alive && e.object == object) e.alive = false;
  if (!ticking_) std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
  Run();
}

void TAnimClock::Tick() {
  if (ticking_) return;  // a routine that triggers a frame does not recurse
  ticking_ = true;
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!entries_[i].alive) continue;
    const double now = src_ ? src_->NowMs() : entries_[i].last + period_;
    elapsed_ = std::max(0.0, now - entries_[i].last);
    frames_ = std::max(1, static_cast<int>(std::floor(elapsed_ / period_ + 0.5)));
    entries_[i].last = now;
    const Entry e = entries_[i];  // the routine may add entries and move the vector
    e.code(e.object);
  }
  ticking_ = false;
  std::erase_if(entries_, [](const Entry& x) { return !x.alive; });
  Run();
}

IFrameSource* PlatformFrameSource();

namespace {

struct Shared {
  std::unique_ptr<TAnimClock> clock;
  int refs = 0;
};
Shared& S() {
  static Shared s;
  return s;
}

struct Object : TAnimTimerObject {};
Object gObject;

TAnimClock& C() { return *S().clock; }
void Release(TAnimTimerObject*) {
  if (--S().refs <= 0) {
    S().refs = 0;
    S().clock.reset();
  }
}
int32_t Frames(TAnimTimerObject*) { return C().FramesElapsed(); }
double Elapsed(TAnimTimerObject*) { return C().ElapsedMs(); }
void Period(TAnimTimerObject*, double ms) { C().SetFramePeriod(ms); }
int32_t AddCb(TAnimTimerObject*, TAnimStep code, void* obj) { return C().Add(code, obj); }
int32_t RemoveCb(TAnimTimerObject*, TAnimStep code, void* obj) { return C().Remove(code, obj) ? 1 : 0; }
void RemoveObj(TAnimTimerObject*, void* obj) { C().RemoveObject(obj); }
void Visible(TAnimTimerObject*) { C().VisibleNotification(); }

template <class F>
void* P(F f) {
  return reinterpret_cast<void*>(f);
}
void* const kTable[8] = {P(&Release), P(&Frames),   P(&Elapsed),   P(&Period),
                         P(&AddCb),   P(&RemoveCb), P(&RemoveObj), P(&Visible)};

}  // namespace

TAnimTimerObject* AcquireSharedAnimTimer(void*, intptr_t) {
  Shared& s = S();
  if (!s.clock) s.clock = std::make_unique<TAnimClock>(PlatformFrameSource());
  ++s.refs;
  gObject.vtbl = kTable;
  return &gObject;
}

TAnimClock& ClockOf(TAnimTimerObject*) { return C(); }

}  // namespace vb::font
