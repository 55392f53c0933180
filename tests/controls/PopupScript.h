#pragma once
// Steps a test runs while a popup menu's own loop has the thread: the loop's idle turns
// call the next step, each of which answers whether it is done (a step that waits for
// something answers false until it holds). After a time limit the script closes a menu
// that is still open and reports it (TimedOut), so that a broken menu fails the test
// instead of hanging it.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "controls/QuickPopup.h"
#include "toolkit/Forms.h"

namespace vb::test {

class TPopupScript : public TObject {
 public:
  using TStep = std::function<bool()>;
  explicit TPopupScript(int limitMs = 5000) : FLimit(std::chrono::milliseconds(limitMs)) {}
  ~TPopupScript() override { Detach(); }

  TPopupScript& Then(TStep step) {
    FSteps.push_back(std::move(step));
    return *this;
  }
  // A step that only acts.
  TPopupScript& Do(std::function<void()> act) {
    return Then([act = std::move(act)] {
      act();
      return true;
    });
  }
  // Waits (in idle turns) for ms milliseconds.
  TPopupScript& Wait(int ms) {
    auto until = std::make_shared<std::chrono::steady_clock::time_point>();
    return Then([ms, until] {
      const auto now = std::chrono::steady_clock::now();
      if (*until == std::chrono::steady_clock::time_point{}) *until = now + std::chrono::milliseconds(ms);
      return now >= *until;
    });
  }

  // Forgets the steps (for the next popup).
  void Reset() {
    FSteps.clear();
    FNext = 0;
    FTimedOut = false;
  }

  // Runs from the application's idle turns until the steps are done.
  void Attach() {
    FStart = std::chrono::steady_clock::now();
    Application().OnIdle = TIdleEvent::Bind<TPopupScript, &TPopupScript::Idle>(this);
  }
  void Detach() { Application().OnIdle = {}; }

  [[nodiscard]] bool Finished() const noexcept { return FNext >= FSteps.size(); }
  [[nodiscard]] bool TimedOut() const noexcept { return FTimedOut; }
  [[nodiscard]] size_t StepsDone() const noexcept { return FNext; }

 private:
  void Idle(TObject*, bool& done) {
    done = true;
    if (std::chrono::steady_clock::now() - FStart > FLimit) {
      FNext = FSteps.size();
      if (CloseOpenPopupMenu()) FTimedOut = true;
      return;
    }
    while (FNext < FSteps.size() && FSteps[FNext]()) ++FNext;
  }

  std::vector<TStep> FSteps;
  size_t FNext = 0;
  bool FTimedOut = false;
  std::chrono::steady_clock::duration FLimit;
  std::chrono::steady_clock::time_point FStart;
};

}  // namespace vb::test
