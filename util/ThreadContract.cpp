/*
 * Holds one process-wide thread id that OnUiThread compares with the caller's, and reports a
 * broken contract before ending the process.
 */
#include "util/ThreadContract.h"

#include <cstdio>
#include <cstdlib>

namespace vb {

namespace {
// A default id stands for "no user-interface thread yet".
std::atomic<std::thread::id> GUiThread{};
}  // namespace

void ThreadContractBroken(const char* what) noexcept {
  std::fprintf(stderr, "Threading contract broken: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// Relaxed order keeps the id itself atomic but publishes no other data written before the store.
void SetUiThread() noexcept { GUiThread.store(std::this_thread::get_id(), std::memory_order_relaxed); }
void ForgetUiThread() noexcept { GUiThread.store(std::thread::id(), std::memory_order_relaxed); }

bool OnUiThread() noexcept {
  const std::thread::id ui = GUiThread.load(std::memory_order_relaxed);
  return ui == std::thread::id() || ui == std::this_thread::get_id();
}

}  // namespace vb
