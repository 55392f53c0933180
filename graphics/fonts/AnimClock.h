#pragma once
// The shared animation clock handed out by the font-cache library ("AcquireSharedAnimTimer"):
// step routines registered as (code, object) run once per display frame on the
// user-interface thread.
//
// The clock is a table of operations called by slot, the object first:
//   0 release                        4 add callback (code, object) -> 0 not added,
//   1 frames elapsed -> int32           2 already registered, 1 newly added
//   2 elapsed milliseconds -> double 5 remove callback (code, object) -> 1 if it was there
//   3 set frame period (double ms)   6 remove every callback of an object
//                                    7 visible notification (a frame is run at once)
// Frames and milliseconds elapsed refer to the step routine that is running: the time
// since its previous call (or since it was added), in frames of the current period, at
// least 1. [user-interface thread] every operation; the frames come from the thread's
// message loop.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vb::font {

using TAnimStep = void (*)(void* object);

// Where frames come from: a periodic source on the user-interface thread.
class TFrameSource {
 public:
  virtual ~TFrameSource() = default;
  [[nodiscard]] virtual double NowMs() = 0;
  // Calls tick(ctx) about every periodMs until Stop; a new Start replaces the period.
  virtual void Start(double periodMs, void (*tick)(void*), void* ctx) = 0;
  virtual void Stop() = 0;
};

class TAnimClock {
 public:
  explicit TAnimClock(TFrameSource* source);  // not owned; null: frames only through Tick
  ~TAnimClock();
  TAnimClock(const TAnimClock&) = delete;
  TAnimClock& operator=(const TAnimClock&) = delete;

  [[nodiscard]] int FramesElapsed() const noexcept { return FFrames; }
  [[nodiscard]] double ElapsedMs() const noexcept { return FElapsed; }
  void SetFramePeriod(double ms);
  [[nodiscard]] double FramePeriod() const noexcept { return FPeriod; }
  int Add(TAnimStep code, void* object);
  bool Remove(TAnimStep code, void* object);
  void RemoveObject(void* object);
  void VisibleNotification() { Tick(); }
  // One frame: every routine registered before it began runs once (routines may add or
  // remove routines, themselves included, while it runs).
  void Tick();
  [[nodiscard]] size_t Count() const noexcept;

 private:
  struct TEntry {
    TAnimStep Code;
    void* Object;
    double Last;
    bool Alive;
  };
  void Run();
  TFrameSource* FSource;
  std::vector<TEntry> FEntries;
  double FPeriod = 16;
  int FFrames = 1;
  double FElapsed = 0;
  bool FRunning = false, FTicking = false;
};

struct TAnimTimerObject;
// The table in slot order (see the top of this file).
struct TAnimTimerOperations {
  void (*Release)(TAnimTimerObject* self);                                          // 0
  int32_t (*FramesElapsed)(TAnimTimerObject* self);                                 // 1
  double (*ElapsedMs)(TAnimTimerObject* self);                                      // 2
  void (*SetFramePeriod)(TAnimTimerObject* self, double ms);                        // 3
  int32_t (*AddCallback)(TAnimTimerObject* self, TAnimStep code, void* object);     // 4
  int32_t (*RemoveCallback)(TAnimTimerObject* self, TAnimStep code, void* object);  // 5
  void (*RemoveObject)(TAnimTimerObject* self, void* object);                       // 6
  void (*VisibleNotification)(TAnimTimerObject* self);                              // 7
};
static_assert(sizeof(TAnimTimerOperations) == 8 * sizeof(void*));

struct TAnimTimerObject {
  const TAnimTimerOperations* Operations;
};

// A timer object over a clock of one's own, with the same table: for a clock with a chosen
// frame source (tests, benchmarks). Release only counts; the owner keeps the clock.
class TAnimTimerOver : public TAnimTimerObject {
 public:
  explicit TAnimTimerOver(TAnimClock& clock);
  [[nodiscard]] TAnimClock& Clock() const noexcept { return *FClock; }
  [[nodiscard]] int Releases() const noexcept { return FReleases; }

 private:
  friend struct TAnimTimerOverTable;
  TAnimClock* FClock;
  int FReleases = 0;
};

// The process-wide clock, created on the first request and counted; slot 0 releases one
// reference. The source is the platform's (Windows: a thread timer on the requesting
// user-interface thread; natively none).
[[nodiscard]] TAnimTimerObject* AcquireSharedAnimTimer(void* requester, intptr_t value);
// The clock behind a timer object, for the tests and the built-in fall-back.
[[nodiscard]] TAnimClock& ClockOf(TAnimTimerObject* t);

}  // namespace vb::font
