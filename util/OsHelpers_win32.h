#pragma once
// Operating-system helpers of the Windows build: optional system functions
// bound by name at start-up, compositor wrappers, folders and files, desktop
// settings and a few input and message helpers. Windows code only.
//
// Threads: binding and release run at library load and unload; the other
// helpers are for the user-interface thread unless they say otherwise.

#include <windows.h>

#include <dwmapi.h>
#include <shlobj.h>

#include <string>

namespace vb {

std::wstring Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::wstring& w);

// ---- optional system functions ------------------------------------------
//
// Looked up once, by name, in the desktop window manager, user interface,
// multimedia scheduling, kernel, security/power and shell libraries; a
// function the system lacks is simply absent (null) and every caller checks:
//
//   if (auto flush = OptionalProc<decltype(&::DwmFlush)>("DwmFlush")) flush();

// Binds every function (again after a release); cheap when already bound.
void BindOptionalFunctions();
// Frees the libraries; every function is absent afterwards.
void ReleaseOptionalFunctions();
// The bound function of that name, null when absent or not in the list.
[[nodiscard]] FARPROC OptionalFunction(const char* name);
// How many of the listed functions are present.
[[nodiscard]] int OptionalFunctionsBound();

template <class F>
[[nodiscard]] F OptionalProc(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(OptionalFunction(name)));
}

// ---- compositor ----------------------------------------------------------

// False when the function is missing or fails.
[[nodiscard]] bool CompositionEnabled();
// E_NOTIMPL when the function is missing.
HRESULT CompositionTimingInfo(HWND window, DWM_TIMING_INFO* info);
// Blur behind the window (optionally only inside region); does nothing
// without composition. Answers whether the compositor accepted it.
bool BlurBehind(HWND window, bool enable, HRGN region = nullptr, bool transitionOnMaximized = false);

// ---- folders and files ---------------------------------------------------

// The shell's folder with a trailing backslash; the temporary folder when the
// shell cannot tell.
[[nodiscard]] std::string FolderPath(REFKNOWNFOLDERID folder);
// The system's temporary folder with a trailing backslash, "c:\Temp\" when
// the system cannot tell.
[[nodiscard]] std::string TempFolder();
// Whether a file exists, without letting the system show error dialogs
// (for example for an empty removable drive).
[[nodiscard]] bool FileExistsQuiet(const std::string& path);

// ---- desktop settings ----------------------------------------------------

struct TDesktopFonts {
  std::string InterfaceFont = "Tahoma";
  std::string InterfaceFontFile = "tahoma";
  std::string AlternativeFont = "Arial";
};
// "Segoe UI" (file "segoeui") when installed, "Calibri" as the alternative
// when installed; read once.
[[nodiscard]] const TDesktopFonts& DesktopFonts();
// The same rule with a given test for an installed font (by face name).
[[nodiscard]] TDesktopFonts DesktopFontsFor(bool (*installed)(const char* face));
// Whether the system's font list names the face (any of its file types).
[[nodiscard]] bool FontInstalled(const char* face);

// ---- input and messages --------------------------------------------------

[[nodiscard]] bool KeyDown(int virtualKey);
// The union of every monitor's work area.
[[nodiscard]] RECT DesktopWorkArea();
// Sets the taskbar's auto-hide state; the first change saves the state that
// RestoreTaskbar (at the end) puts back.
void SetTaskbarAutoHide(bool autoHide);
void RestoreTaskbar();
// Removes the mouse-move messages waiting for the window.
void PurgeMouseMoves(HWND window);
// Dispatches the paint messages waiting for the window (null: for the thread).
void DispatchPaintMessages(HWND window);
// The popup menu's drag start, shared by its windows.
[[nodiscard]] POINT& SharedDragPoint();

}  // namespace vb
