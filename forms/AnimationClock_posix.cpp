// Natively there is no font-cache library to load and no display to ask: the clock is the
// one linked in, and the frame period keeps its default.
#include "forms/AnimationClock.h"

namespace vb {

namespace {
class TLinkedInProvider final : public IAnimTimerProvider {
 public:
  font::TAnimTimerObject* Acquire(const TAnimCallback& requester) override {
    return font::AcquireSharedAnimTimer(const_cast<TAnimCallback*>(&requester), 0);
  }
  void Released() noexcept override {}
};
}  // namespace

IAnimTimerProvider& SystemAnimTimerProvider() {
  static TLinkedInProvider provider;
  return provider;
}

TDisplayRefresh DisplayRefreshFromSystem() { return {}; }

}  // namespace vb
