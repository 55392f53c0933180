#pragma once
// A step routine that throws, and the application exception handler that the framework
// binds, standing in while it lives.
#include <stdexcept>
#include <string>
#include <vector>

#include "forms/AnimationClock.h"
#include "toolkit/Forms.h"

namespace vb {

class TReportingHandler : public TObject {
 public:
  TReportingHandler() : FSaved(Application().OnException) {
    Application().OnException = TExceptionEvent::Bind<TReportingHandler, &TReportingHandler::Report>(this);
  }
  ~TReportingHandler() override { Application().OnException = FSaved; }
  void Report(TObject* sender, const std::exception& e) {
    Senders.push_back(sender);
    Messages.emplace_back(e.what());
  }
  std::vector<std::string> Messages;
  std::vector<TObject*> Senders;

 private:
  TExceptionEvent FSaved;
};

struct TThrowingStep : TObject {
  int Calls = 0;
  bool Unknown = false;  // throws something that is no std::exception
  void Step() {
    ++Calls;
    if (Unknown) throw 42;
    throw std::runtime_error("step failed");
  }
  [[nodiscard]] TAnimCallback Callback() {
    return TAnimCallback::Bind<TThrowingStep, &TThrowingStep::Step>(this);
  }
};

}  // namespace vb
