#pragma once
// A watchdog over calls that may never return (calls into a plug-in).
//
// Arm before the call with its name, Disarm after it. A call that is still
// armed once the time limit has passed is reported to the expiry action, on
// the watchdog's own thread, while the calling thread is still stuck inside
// it; plughost's action names the call and ends the process with exit code 3.
// When the action returns (tests), the call counts as reported and the
// watchdog waits for the next one.
//
// Threads: Arm, Disarm and TScope belong to one calling thread at a time and
// are cheap (a clock read and two atomic stores, no lock, no allocation).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vb {

class TWatchdog {
 public:
  using TExpired = std::function<void(const char* what, double seconds)>;

  // seconds <= 0 turns the watchdog off: nothing is ever reported, no thread runs.
  TWatchdog(double seconds, TExpired onExpired);
  ~TWatchdog();
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

  // what names the call and must outlive it (a string literal or a check's name).
  void Arm(const char* what) noexcept;
  void Disarm() noexcept;
  [[nodiscard]] double Seconds() const noexcept { return FSeconds; }
  [[nodiscard]] bool Enabled() const noexcept { return FSeconds > 0; }

  // Arms for the lifetime of the scope; a null watchdog watches nothing.
  class TScope {
   public:
    TScope(TWatchdog* w, const char* what) noexcept : FWatch(w) {
      if (FWatch) FWatch->Arm(what);
    }
    ~TScope() {
      if (FWatch) FWatch->Disarm();
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TWatchdog* FWatch;
  };

 private:
  void Watch();

  const double FSeconds;
  const int64_t FLimit;  // in steady-clock ticks
  TExpired FExpired;
  std::atomic<int64_t> FDeadline;
  std::atomic<const char*> FWhat{""};
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStop = false;
  std::thread FThread;
};

}  // namespace vb
