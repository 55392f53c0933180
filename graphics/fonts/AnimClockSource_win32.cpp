// Frames on Windows: a thread timer of the user-interface thread (its WM_TIMER messages are
// dispatched by that thread's message loop, so steps run there), timed by the performance
// counter.
#include <windows.h>

#include "graphics/fonts/AnimClock.h"

namespace vb::font {

namespace {
class TThreadTimerSource : public TFrameSource {
 public:
  double NowMs() override {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
  }
  void Start(double periodMs, void (*tick)(void*), void* ctx) override {
    FTick = tick;
    FContext = ctx;
    const UINT ms = static_cast<UINT>(periodMs < 1 ? 1 : periodMs);
    FId = SetTimer(nullptr, FId, ms, &Proc);
  }
  void Stop() override {
    if (FId) KillTimer(nullptr, FId);
    FId = 0;
  }
  static void CALLBACK Proc(HWND, UINT, UINT_PTR, DWORD) {
    if (gSelf && gSelf->FTick) gSelf->FTick(gSelf->FContext);
  }
  static TThreadTimerSource* gSelf;

 private:
  UINT_PTR FId = 0;
  void (*FTick)(void*) = nullptr;
  void* FContext = nullptr;
};
TThreadTimerSource* TThreadTimerSource::gSelf = nullptr;
}  // namespace

TFrameSource* PlatformFrameSource() {
  static TThreadTimerSource source;
  TThreadTimerSource::gSelf = &source;
  return &source;
}

}  // namespace vb::font
