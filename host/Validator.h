#pragma once
// `plughost validate`: a battery of checks of a plug-in against the host
// contract, in the spirit of the audio world's plug-in validators.
//
// Every check is reproducible from the seed (each check draws from its own
// generator, derived from the seed and its name), so a failure can be
// replayed with --seed. A crash inside the plug-in is reported with the name
// of the check that was running (see CurrentCheck).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/HostObject.h"

namespace vb {

class TPlugLibrary;

struct TMeasurement {
  std::string Name;
  double Value = 0;
  std::string Unit;
};

struct TCheckResult {
  std::string Name;   // "no_clicks"
  std::string Title;  // what it checks, for people
  bool Passed = false;
  std::string Detail;  // the first failure, or a short note
  double Seconds = 0;
  std::vector<TMeasurement> Measurements;
};

struct TValidateReport {
  std::string Plugin;
  uint64_t Seed = 0;
  std::vector<TCheckResult> Checks;
  std::string Crashed;  // the check during which the plug-in crashed, if any

  [[nodiscard]] bool AllPassed() const noexcept;
  [[nodiscard]] size_t PassedCount() const noexcept;
  [[nodiscard]] std::string Json() const;
};

struct TValidateOptions {
  uint64_t Seed = 1;
  THostConfig Host;
  std::vector<std::string> Only;                     // run only these checks (all when empty)
  std::function<void(const TCheckResult&)> OnCheck;  // called after each check
  double CheckTimeoutSeconds = 300;                  // a check that hangs longer ends the run; 0: never
  std::function<void(const TValidateReport&)>
      OnHang;  // last words before that exit (code 3): the report so far
};

// Names and titles of every check, in the order they run.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ValidatorChecks();

[[nodiscard]] TValidateReport Validate(TPlugLibrary& library, const TValidateOptions& options);

// The check running now ("" between checks) and the report so far, for a
// crash handler that must say where the plug-in failed.
[[nodiscard]] const char* CurrentCheck() noexcept;
[[nodiscard]] const TValidateReport* ReportInProgress() noexcept;

}  // namespace vb
