#pragma once
// The barrier at every entry from outside: the host's operations on the plug-in object,
// the export of the plug-in and the exports of the shared libraries. Nothing thrown
// inside gets out. The caught exception is handed to a report (which must not throw,
// and whose own exceptions are swallowed), and the operation gives its neutral answer:
// 0, the value it was given, or nothing written.
//
// The barrier costs nothing until something is thrown (the unwind tables are static),
// so it also guards the real-time render call.

#include <exception>
#include <utility>

namespace vb {

// What the report receives for an exception that is not a std::exception.
inline constexpr char kUnknownExceptionText[] = "Unknown exception";

// Calls report(message) for the exception being handled. Only inside a catch handler.
template <class Report>
void ReportCurrentException(Report& report) noexcept {
  try {
    try {
      throw;  // a rethrow: the stack captured at the original throw stays in place
    } catch (const std::exception& e) {
      report(e.what());
    } catch (...) {
      report(kUnknownExceptionText);
    }
  } catch (...) {
    // The report failed too; there is no one left to tell.
  }
}

// An operation with an answer: the body's answer, or neutral when it threw.
template <class R, class Body, class Report>
R HostBarrier(R neutral, Body&& body, Report&& report) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    ReportCurrentException(report);
    return neutral;
  }
}

// An operation without an answer.
template <class Body, class Report>
void HostBarrier(Body&& body, Report&& report) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    ReportCurrentException(report);
  }
}

// A report for the shared libraries, which have no host to tell: the text goes to the
// system's debugger channel (Windows) or to the standard error stream (natively).
void ReportToDebugger(const char* message) noexcept;

}  // namespace vb
