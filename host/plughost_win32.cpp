// plughost: the substitute host's command-line front end (Windows).
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/FileOps.h"
#include "host/HostObject.h"
#include "host/PlugHostCommands.h"
#include "host/PlugLibrary.h"
#include "host/Validator.h"

namespace {

using namespace vb;

std::string gJsonPath;  // where validate writes its report, also after a crash
bool gForce = false;    // --force: that report may replace a read-only file

// Runs for an exception nothing else handled. It names the check that was running, saves the
// report as far as it got and ends the process.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  const char* check = CurrentCheck();
  const auto* rec = info ? info->ExceptionRecord : nullptr;
  std::fflush(stdout);
  if (*check)
    std::fprintf(stderr, "plughost: FAIL %s: the plug-in crashed (exception 0x%08lX at %p)\n", check,
                 rec ? rec->ExceptionCode : 0UL, rec ? rec->ExceptionAddress : nullptr);
  else
    std::fprintf(stderr, "plughost: crashed (exception 0x%08lX at %p)\n", rec ? rec->ExceptionCode : 0UL,
                 rec ? rec->ExceptionAddress : nullptr);
  if (const TValidateReport* r = ReportInProgress(); r && !gJsonPath.empty()) {
    // Works on a copy, so the report in progress stays as it was.
    TValidateReport copy = *r;
    copy.Crashed = *check ? check : "(outside any check)";
    // Only a last entry that belongs to the crashed check gets the detail; an earlier, finished
    // check keeps its own.
    if (!copy.Checks.empty() && copy.Checks.back().Name == copy.Crashed)
      copy.Checks.back().Detail = "the plug-in crashed";
    const std::string text = copy.Json();
    // A failed write must not stop the handler from ending the process with its exit code.
    try {
      WriteFileAtomic(gJsonPath, std::vector<uint8_t>(text.begin(), text.end()), gForce);
    } catch (...) {
    }
  }
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  // Keeps Windows from opening error boxes that would wait for a user.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(OnCrash);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(std::wstring(argv[i])));
  // Looks for these options ahead of RunPlugHost, because OnCrash can only read globals. When the
  // path is given twice the last one wins, and a trailing --json without a value is ignored.
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "--json" && i + 1 < args.size())
      gJsonPath = args[i + 1];
    else if (args[i].rfind("--json=", 0) == 0)
      gJsonPath = args[i].substr(7);
    else if (args[i] == "--force")
      gForce = true;
  const auto platform = CreateWin32Platform();
  const int rc = RunPlugHost(args, *platform);
  std::fflush(stdout);
  std::fflush(stderr);
  return rc;
}
