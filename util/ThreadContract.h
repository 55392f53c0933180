#pragma once
// The threading contract, checked in debug builds: the render call is never entered
// twice at once (from two threads, or from itself), and the operations that belong to
// the user interface run on the user-interface thread. Release builds (NDEBUG) keep the
// types, so that layouts do not change, but check nothing.

#include <atomic>
#include <thread>

namespace vb {

// Writes "Threading contract broken: <what>" to the standard error stream and aborts.
[[noreturn]] void ThreadContractBroken(const char* what) noexcept;

#ifdef NDEBUG
#define VB_THREAD_CONTRACT(condition, what) ((void)0)
#else
#define VB_THREAD_CONTRACT(condition, what) ((condition) ? (void)0 : ::vb::ThreadContractBroken(what))
#endif

// The user-interface thread: the thread that started the library (the first instance's
// creation). Until then every thread counts as it.
void SetUiThread() noexcept;
void ForgetUiThread() noexcept;
[[nodiscard]] bool OnUiThread() noexcept;

// One entry at a time into an operation that must never overlap itself.
class TEntryCheck {
 public:
  [[nodiscard]] bool Enter() noexcept { return !FInside.exchange(true, std::memory_order_acquire); }
  void Leave() noexcept { FInside.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> FInside{false};
};

// Marks the operation entered for the scope; a second entry breaks the contract.
class TSingleEntry {
 public:
  TSingleEntry(TEntryCheck& check, const char* what) noexcept : FCheck(check) {
#ifdef NDEBUG
    (void)what;
#else
    VB_THREAD_CONTRACT(FCheck.Enter(), what);
#endif
  }
  ~TSingleEntry() {
#ifndef NDEBUG
    FCheck.Leave();
#endif
  }
  TSingleEntry(const TSingleEntry&) = delete;
  TSingleEntry& operator=(const TSingleEntry&) = delete;

 private:
  [[maybe_unused]] TEntryCheck& FCheck;
};

}  // namespace vb
