// Frames on Windows: a thread timer of the user-interface thread (its WM_TIMER messages are
// dispatched by that thread's message loop, so steps run there), timed by the performance
// counter.
#include <windows.h>

#include "graphics/fonts/AnimClock.h"

namespace vb::font {

namespace {
class TThreadTimerSource : public IFrameSource {
 public:
  double NowMs() override {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
  }
  void Start(double periodMs, void (*tick)(void*), void* ctx) override {
    tick_ = tick;
    ctx_ = ctx;
    const UINT ms = static_cast<UINT>(periodMs < 1 ? 1 : periodMs);
    id_ = SetTimer(nullptr, id_, ms, &Proc);
  }
  void Stop() override {
    if (id_) KillTimer(nullptr, id_);
    id_ = 0;
  }
  static void CALLBACK Proc(HWND, UINT, UINT_PTR, DWORD) {
    if (gSelf && gSelf->tick_) gSelf->tick_(gSelf->ctx_);
  }
  static TThreadTimerSource* gSelf;

 private:
  UINT_PTR id_ = 0;
  void (*tick_)(void*) = nullptr;
  void* ctx_ = nullptr;
};
TThreadTimerSource* TThreadTimerSource::gSelf = nullptr;
}  // namespace

IFrameSource* PlatformFrameSource() {
  static TThreadTimerSource source;
  TThreadTimerSource::gSelf = &source;
  return &source;
}

}  // namespace vb::font
