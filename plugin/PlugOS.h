#pragma once
// The few operating-system services the plug-in core needs, behind a small
// interface: PlugOS_win32.cpp on Windows, PlugOS_posix.cpp in the native
// test build (where the registry is absent and message boxes go to stderr).

#include <cstdint>
#include <optional>
#include <string>

namespace vb::os {

// HKCU "Software\Ovrintek\Shared\Language": a string or integer value.
[[nodiscard]] std::optional<std::string> LanguageString(const char* valueName);
[[nodiscard]] std::optional<int32_t> LanguageInteger(const char* valueName);
// The user's locale as language_COUNTRY ("de_DE"), empty when unknown.
[[nodiscard]] std::string UserLocaleName();
// A modal message box with an OK button [user-interface thread].
void ShowMessage(const std::string& title, const std::string& text);
// Frees the system libraries that the optional functions were bound from (they are
// bound again on their next use); at library shut-down, so that nothing the plug-in
// loaded outlives it in the host.
void ReleaseSystemFunctions() noexcept;
// Client size of a window; false (nothing written) when the handle is no window.
bool WindowClientSize(intptr_t window, int32_t& width, int32_t& height);
// The path separator of file names on this system.
inline constexpr char kPathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

}  // namespace vb::os
