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

LRESULT CALLBACK FrameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}

// The window the editor is shown in; closing it ends `show`.
HWND CreateFrame() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = FrameProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VbPlugHostFrame";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"plughost", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                         CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, wc.hInstance, nullptr);
}

class TWin32Platform final : public TPlugHostPlatform {
 public:
  bool StderrIsTerminal() override { return _isatty(_fileno(stderr)) != 0; }

  void ShowEditor(THost& host, TPlugInstance& p) override {
    (void)host;
    HWND frame = CreateFrame();
    if (!frame) return;
    p.Command(hcEditor, 0, reinterpret_cast<intptr_t>(frame));
    if (p.Object()->EditorWindow) {
      // Fit the frame to the editor, then run until the user closes it.
      int32_t size4[4] = {}, size2[2] = {};
      p.Command(hcEditorSize, reinterpret_cast<intptr_t>(size4), reinterpret_cast<intptr_t>(size2));
      if (size4[0] > 0 && size4[1] > 0) {
        RECT r = {0, 0, size4[0], size4[1]};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(frame, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
      }
      ShowWindow(frame, SW_SHOW);
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
      p.Command(hcEditor, 0, 0);
    }
    if (IsWindow(frame)) DestroyWindow(frame);
  }

  bool SnapshotEditor(THost& host, TPlugInstance& p, std::vector<uint8_t>& pixels, int& width,
                      int& height) override {
    if (!host.MainWindow()) return false;
    p.Command(hcEditor, 0, host.MainWindow());
    bool ok = false;
    if (p.Object()->EditorWindow) {
      int32_t size4[4] = {}, size2[2] = {};
      p.Command(hcEditorSize, reinterpret_cast<intptr_t>(size4), reinterpret_cast<intptr_t>(size2));
      if (size4[0] > 0 && size4[1] > 0 && size4[0] <= 8192 && size4[1] <= 8192) {
        pixels.assign(static_cast<size_t>(size4[0]) * size4[1] * 3, 0);
        TEditorSnapshot snap{pixels.data(), size4[0], size4[1], 0, 0, 0};
        p.Command(hcSnapshot, 0, reinterpret_cast<intptr_t>(&snap));
        if (snap.WidthWritten > 0 && snap.HeightWritten > 0 && snap.WidthWritten <= size4[0] &&
            snap.HeightWritten <= size4[1]) {
          width = snap.WidthWritten;
          height = snap.HeightWritten;
          pixels.resize(static_cast<size_t>(width) * height * 3);
          ok = true;
        }
      }
      p.Command(hcEditor, 0, 0);
    }
    return ok;
  }
};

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
    TValidateReport copy = *r;
    copy.Crashed = *check ? check : "(outside any check)";
    if (!copy.Checks.empty() && copy.Checks.back().Name == copy.Crashed)
      copy.Checks.back().Detail = "the plug-in crashed";
    const std::string text = copy.Json();
    try {
      WriteFileAtomic(gJsonPath, std::vector<uint8_t>(text.begin(), text.end()));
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
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(OnCrash);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(std::wstring(argv[i])));
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--json")
      gJsonPath = args[i + 1];
    else if (args[i].rfind("--json=", 0) == 0)
      gJsonPath = args[i].substr(7);
  TWin32Platform platform;
  const int rc = RunPlugHost(args, platform);
  std::fflush(stdout);
  std::fflush(stderr);
  return rc;
}
