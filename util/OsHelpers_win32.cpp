/*
 * Wraps Windows calls behind small functions that take and return UTF-8 text, and reaches newer
 * system functions through a table of names instead of linking to them. The first lookup loads the
 * libraries and fills the table under a lock; later lookups just search it. The compositor and
 * known-folder wrappers fetch their function through that table on each call and fall back to a
 * plain answer when it is absent. Releasing the table returns it to its unbound state, so another
 * lookup would load everything again.
 */
#include "util/OsHelpers_win32.h"

#include <shellapi.h>

#include <cstring>
#include <mutex>

#include "util/SysUtils.h"

namespace vb {

// The first call, without a buffer, only measures; the second converts into a string of exactly
// that size. Passing the byte length instead of -1 keeps a terminator out of the count. A two-byte
// UTF-8 letter such as e-acute becomes one wide character. Empty text returns early because the
// system call rejects a zero length.
std::wstring Utf8ToWide(const std::string& s) {
  if (s.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Measures and converts in two calls like Utf8ToWide, with the same early return for empty text.
std::string WideToUtf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

namespace {

// One wanted function. proc is null before binding, after a release, and when the system lacks the
// library or the function.
struct TOptional {
  const wchar_t* library;
  const char* name;
  FARPROC proc;
};

// To offer another function, add a row here; callers then ask for it by exactly this spelling,
// including an A or W ending where the export has one. A row from a library not yet listed also
// needs a slot in gLibraries.
TOptional gFunctions[] = {
    // desktop window manager
    {L"dwmapi.dll", "DwmEnableBlurBehindWindow", nullptr},
    {L"dwmapi.dll", "DwmEnableComposition", nullptr},
    {L"dwmapi.dll", "DwmEnableMMCSS", nullptr},
    {L"dwmapi.dll", "DwmExtendFrameIntoClientArea", nullptr},
    {L"dwmapi.dll", "DwmGetColorizationColor", nullptr},
    {L"dwmapi.dll", "DwmGetCompositionTimingInfo", nullptr},
    {L"dwmapi.dll", "DwmGetWindowAttribute", nullptr},
    {L"dwmapi.dll", "DwmIsCompositionEnabled", nullptr},
    {L"dwmapi.dll", "DwmModifyPreviousDxFrameDuration", nullptr},
    {L"dwmapi.dll", "DwmQueryThumbnailSourceSize", nullptr},
    {L"dwmapi.dll", "DwmRegisterThumbnail", nullptr},
    {L"dwmapi.dll", "DwmSetDxFrameDuration", nullptr},
    {L"dwmapi.dll", "DwmSetPresentParameters", nullptr},
    {L"dwmapi.dll", "DwmSetWindowAttribute", nullptr},
    {L"dwmapi.dll", "DwmUnregisterThumbnail", nullptr},
    {L"dwmapi.dll", "DwmUpdateThumbnailProperties", nullptr},
    {L"dwmapi.dll", "DwmSetIconicThumbnail", nullptr},
    {L"dwmapi.dll", "DwmSetIconicLivePreviewBitmap", nullptr},
    {L"dwmapi.dll", "DwmInvalidateIconicBitmaps", nullptr},
    {L"dwmapi.dll", "DwmAttachMilContent", nullptr},
    {L"dwmapi.dll", "DwmDetachMilContent", nullptr},
    {L"dwmapi.dll", "DwmFlush", nullptr},
    // user interface
    {L"user32.dll", "SetProcessDPIAware", nullptr},
    {L"user32.dll", "IsProcessDPIAware", nullptr},
    {L"user32.dll", "LogicalToPhysicalPoint", nullptr},
    {L"user32.dll", "PhysicalToLogicalPoint", nullptr},
    {L"user32.dll", "GetPhysicalCursorPos", nullptr},
    {L"user32.dll", "SetPhysicalCursorPos", nullptr},
    {L"user32.dll", "UpdateLayeredWindowIndirect", nullptr},
    {L"user32.dll", "SetThreadDpiAwarenessContext", nullptr},
    {L"user32.dll", "GetThreadDpiAwarenessContext", nullptr},
    {L"user32.dll", "GetWindowDpiAwarenessContext", nullptr},
    {L"user32.dll", "GetAwarenessFromDpiAwarenessContext", nullptr},
    {L"user32.dll", "AreDpiAwarenessContextsEqual", nullptr},
    {L"user32.dll", "EnableNonClientDpiScaling", nullptr},
    {L"user32.dll", "SetThreadDpiHostingBehavior", nullptr},
    {L"user32.dll", "GetThreadDpiHostingBehavior", nullptr},
    {L"user32.dll", "GetWindowDpiHostingBehavior", nullptr},
    {L"user32.dll", "UpdateLayeredWindow", nullptr},
    {L"user32.dll", "GetTouchInputInfo", nullptr},
    {L"user32.dll", "CloseTouchInputHandle", nullptr},
    {L"user32.dll", "RegisterTouchWindow", nullptr},
    {L"user32.dll", "UnregisterTouchWindow", nullptr},
    {L"user32.dll", "IsTouchWindow", nullptr},
    {L"user32.dll", "SetGestureConfig", nullptr},
    {L"user32.dll", "RegisterTouchHitTestingWindow", nullptr},
    {L"user32.dll", "EvaluateProximityToRect", nullptr},
    {L"user32.dll", "PackTouchHitTestingProximityEvaluation", nullptr},
    // multimedia scheduling
    {L"avrt.dll", "AvSetMmMaxThreadCharacteristics", nullptr},
    {L"avrt.dll", "AvSetMmThreadCharacteristicsA", nullptr},
    {L"avrt.dll", "AvSetMmThreadPriority", nullptr},
    {L"avrt.dll", "AvQuerySystemResponsiveness", nullptr},
    {L"avrt.dll", "AvRevertMmThreadCharacteristics", nullptr},
    {L"avrt.dll", "AvRtCreateThreadOrderingGroup", nullptr},
    {L"avrt.dll", "AvRtCreateThreadOrderingGroupEx", nullptr},
    {L"avrt.dll", "AvRtDeleteThreadOrderingGroup", nullptr},
    {L"avrt.dll", "AvRtJoinThreadOrderingGroup", nullptr},
    {L"avrt.dll", "AvRtLeaveThreadOrderingGroup", nullptr},
    {L"avrt.dll", "AvRtWaitOnThreadOrderingGroup", nullptr},
    // kernel
    {L"kernel32.dll", "InitializeSRWLock", nullptr},
    {L"kernel32.dll", "AcquireSRWLockExclusive", nullptr},
    {L"kernel32.dll", "AcquireSRWLockShared", nullptr},
    {L"kernel32.dll", "ReleaseSRWLockExclusive", nullptr},
    {L"kernel32.dll", "ReleaseSRWLockShared", nullptr},
    {L"kernel32.dll", "TryAcquireSRWLockExclusive", nullptr},
    {L"kernel32.dll", "TryAcquireSRWLockShared", nullptr},
    {L"kernel32.dll", "IsWow64Process", nullptr},
    {L"kernel32.dll", "GlobalMemoryStatusEx", nullptr},
    // security and power
    {L"advapi32.dll", "RegCopyTreeW", nullptr},
    {L"advapi32.dll", "CheckTokenMembership", nullptr},
    {L"powrprof.dll", "PowerGetActiveScheme", nullptr},
    {L"powrprof.dll", "PowerSetActiveScheme", nullptr},
    // shell
    {L"shell32.dll", "SHGetKnownFolderPath", nullptr},
    {L"shcore.dll", "GetDpiForMonitor", nullptr},
};

// A library already tried. module stays null when loading failed, so that the failure is
// remembered too.
struct TLoaded {
  const wchar_t* name;
  HMODULE module;
};
// Eight slots match the eight distinct libraries named in gFunctions. A library without a slot
// would be loaded again for each of its rows and not be freed on release.
TLoaded gLibraries[8];
int gLibraryCount = 0;
bool gBound = false;
// Guards the table, the library list and gBound while binding or releasing.
std::mutex gLock;

// Called with gLock held. Rows of the same library share one load, which keeps one reference per
// library for the release to give back.
HMODULE Library(const wchar_t* name) {
  for (int i = 0; i < gLibraryCount; ++i)
    if (std::wcscmp(gLibraries[i].name, name) == 0) return gLibraries[i].module;
  // Only from the system folder: a planted copy beside the host is never used.
  HMODULE m = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (gLibraryCount < 8) gLibraries[gLibraryCount++] = {name, m};
  return m;
}

}  // namespace

// The flag is tested under the lock, so two threads arriving together bind once and the second
// waits for a filled table.
void BindOptionalFunctions() {
  std::lock_guard<std::mutex> lock(gLock);
  if (gBound) return;
  // The error mode belongs to the whole process, so the old value is put back after the loop.
  // Meanwhile a missing library gives a null module rather than a dialog.
  const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  for (TOptional& f : gFunctions) {
    HMODULE m = Library(f.library);
    f.proc = m ? GetProcAddress(m, f.name) : nullptr;
  }
  SetErrorMode(old);
  gBound = true;
}

// Pointers handed out earlier must not be called after this, since their library may be unloaded.
// Clearing gBound is what lets a later lookup bind afresh.
void ReleaseOptionalFunctions() {
  std::lock_guard<std::mutex> lock(gLock);
  for (TOptional& f : gFunctions) f.proc = nullptr;
  for (int i = 0; i < gLibraryCount; ++i)
    if (gLibraries[i].module) FreeLibrary(gLibraries[i].module);
  gLibraryCount = 0;
  gBound = false;
}

// Binds on demand, so no start-up call has to come first. Null covers both a name outside the
// table and a listed function the system lacks; the comparison is case-sensitive.
FARPROC OptionalFunction(const char* name) {
  BindOptionalFunctions();
  if (!name) return nullptr;
  for (const TOptional& f : gFunctions)
    if (std::strcmp(f.name, name) == 0) return f.proc;
  return nullptr;
}

int OptionalFunctionsBound() {
  BindOptionalFunctions();
  int n = 0;
  for (const TOptional& f : gFunctions) n += f.proc != nullptr;
  return n;
}

bool CompositionEnabled() {
  auto fn = OptionalProc<decltype(&::DwmIsCompositionEnabled)>("DwmIsCompositionEnabled");
  BOOL on = FALSE;
  return fn && SUCCEEDED(fn(&on)) && on;
}

HRESULT CompositionTimingInfo(HWND window, DWM_TIMING_INFO* info) {
  auto fn = OptionalProc<decltype(&::DwmGetCompositionTimingInfo)>("DwmGetCompositionTimingInfo");
  return fn ? fn(window, info) : E_NOTIMPL;
}

// Asks the compositor state first, then builds the request.
bool BlurBehind(HWND window, bool enable, HRGN region, bool transitionOnMaximized) {
  if (!CompositionEnabled()) return false;
  auto fn = OptionalProc<decltype(&::DwmEnableBlurBehindWindow)>("DwmEnableBlurBehindWindow");
  if (!fn) return false;
  DWM_BLURBEHIND bb = {};
  // The flags tell the compositor which fields to read. The region bit is set only with a region;
  // without it hRgnBlur is ignored and the blur covers the whole window.
  bb.dwFlags = DWM_BB_ENABLE | DWM_BB_TRANSITIONONMAXIMIZED | (region ? DWM_BB_BLURREGION : 0);
  bb.fEnable = enable;
  bb.hRgnBlur = region;
  bb.fTransitionOnMaximized = transitionOnMaximized;
  return SUCCEEDED(fn(window, &bb));
}

std::string TempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  // On success the result is the length without the terminator; when the buffer is too small it is
  // the size needed instead. Only a length that fits may be used to build the string.
  if (n == 0 || n > MAX_PATH + 1) return "c:\\Temp\\";
  return IncludeTrailingBackslash(WideToUtf8(std::wstring(buf, n)));
}

// The shell allocates the path, so it is freed here with CoTaskMemFree even if the call failed. A
// missing function, a failure and an empty path all end in the temporary folder.
std::string FolderPath(REFKNOWNFOLDERID folder) {
  auto fn = OptionalProc<decltype(&::SHGetKnownFolderPath)>("SHGetKnownFolderPath");
  PWSTR path = nullptr;
  std::string out;
  if (fn && SUCCEEDED(fn(folder, 0, nullptr, &path)) && path) out = WideToUtf8(path);
  if (path) CoTaskMemFree(path);
  return out.empty() ? TempFolder() : IncludeTrailingBackslash(out);
}

// A folder of that name answers false, as does any path whose attributes cannot be read.
bool FileExistsQuiet(const std::string& path) {
  const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const DWORD a = GetFileAttributesW(Utf8ToWide(path).c_str());
  SetErrorMode(old);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FontInstalled(const char* face) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                    KEY_READ, &k) != ERROR_SUCCESS)
    return false;
  // The list's value names look like "Segoe UI (TrueType)". Including the space and bracket keeps
  // "Segoe UI" from matching "Segoe UI Bold (TrueType)".
  const std::wstring prefix = Utf8ToWide(face) + L" (";
  bool found = false;
  wchar_t name[512];
  for (DWORD i = 0; !found; ++i) {
    // The call overwrites len with the length of the name it found, so the full buffer size has to
    // be set again on each pass.
    DWORD len = 512;
    if (RegEnumValueW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    found = _wcsnicmp(name, prefix.c_str(), prefix.size()) == 0;
  }
  RegCloseKey(k);
  return found;
}

// The two tests are independent: with only Calibri present, the interface font stays Tahoma and
// the alternative becomes Calibri.
TDesktopFonts DesktopFontsFor(bool (*installed)(const char* face)) {
  TDesktopFonts f;
  if (installed("Segoe UI")) f.InterfaceFont = "Segoe UI", f.InterfaceFontFile = "segoeui";
  if (installed("Calibri")) f.AlternativeFont = "Calibri";
  return f;
}

// The static is filled on the first call, so fonts installed later go unnoticed until the process
// restarts.
const TDesktopFonts& DesktopFonts() {
  static const TDesktopFonts fonts = DesktopFontsFor(FontInstalled);
  return fonts;
}

// The high bit means down; the low bit is the toggle state and is masked away. The state follows
// the messages this thread has taken from its queue, not the keyboard at this instant.
bool KeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The callback captures nothing, as a system callback must, and receives the address of all
// through its LPARAM. Work areas (0,0)-(1920,1040) and (1920,0)-(3840,1080) give
// (0,0)-(3840,1080), a bounding rectangle that can include space no monitor shows.
RECT DesktopWorkArea() {
  RECT all = {0, 0, 0, 0};
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
        MONITORINFO mi = {};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoW(m, &mi)) {
          RECT& u = *reinterpret_cast<RECT*>(p);
          if (IsRectEmpty(&u))
            u = mi.rcWork;
          else
            UnionRect(&u, &u, &mi.rcWork);
        }
        // Continue with the next monitor, even when this one gave no information.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  // With no monitor reported, take the primary monitor's work area.
  if (IsRectEmpty(&all)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &all, 0);
  return all;
}

namespace {
bool gTaskbarSaved = false;
LPARAM gTaskbarState = 0;
}  // namespace

// The first call records the state before touching it, even when nothing needs changing. Only the
// auto-hide bit is altered: always-on-top (2) with auto-hide becomes 3, and switching it off gives
// 2 again.
void SetTaskbarAutoHide(bool autoHide) {
  APPBARDATA abd = {};
  abd.cbSize = sizeof abd;
  const LPARAM state = static_cast<LPARAM>(SHAppBarMessage(ABM_GETSTATE, &abd));
  if (!gTaskbarSaved) gTaskbarSaved = true, gTaskbarState = state;
  abd.lParam = autoHide ? (state | ABS_AUTOHIDE) : (state & ~LPARAM{ABS_AUTOHIDE});
  if (abd.lParam != state) SHAppBarMessage(ABM_SETSTATE, &abd);
}

// Does nothing unless a state was saved. Clearing the flag makes a second call harmless and lets
// the next SetTaskbarAutoHide save a fresh state.
void RestoreTaskbar() {
  if (!gTaskbarSaved) return;
  APPBARDATA abd = {};
  abd.cbSize = sizeof abd;
  abd.lParam = gTaskbarState;
  SHAppBarMessage(ABM_SETSTATE, &abd);
  gTaskbarSaved = false;
}

void PurgeMouseMoves(HWND window) {
  MSG m;
  while (PeekMessageW(&m, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
  }
}

// Peeking does not take a paint message off the queue; it goes away when the window's update
// region is validated. The loop therefore relies on each window procedure validating, as
// BeginPaint does.
void DispatchPaintMessages(HWND window) {
  MSG m;
  while (PeekMessageW(&m, window, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&m);
}

// One point for the whole process, starting at (0,0). Callers get a reference, so a write through
// it is seen by all the others.
POINT& SharedDragPoint() {
  static POINT p = {0, 0};
  return p;
}

}  // namespace vb
