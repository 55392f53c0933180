#pragma once
// The loader of the maker's shared libraries (the optimised primitives, the font
// cache, the tools library): the rules that turn a library name into a file
// name, and the system's loading. Which folders hold the libraries is the
// business of the shared-folder settings (plugin/SharedPaths), which install a
// locator when the plug-in library starts; without one a library is loaded by
// its candidate name through the system's normal search.
//
// Threads: user-interface thread (library start-up, editor start-up).

#include <string>

namespace vb {

// sub + name after the name rules: sub gets a trailing backslash when it is not
// empty; name gets ".dll" when it has no extension; with platformSuffix its
// extension becomes "_x64.dll" (unless the name, in any case, already ends so)
// and only its file-name part is kept.
[[nodiscard]] std::string SharedLibraryCandidate(const std::string& name, bool platformSuffix,
                                                 const std::string& sub);

// Where the candidates are.
class ILibraryLocator {
 public:
  virtual ~ILibraryLocator() = default;
  // The file a candidate stands for: the first shared folder that holds it, else
  // the candidate itself.
  [[nodiscard]] virtual std::string Locate(const std::string& candidate) = 0;
  // The shared-libraries folder, empty or ending in a backslash.
  [[nodiscard]] virtual std::string LibrariesFolder() = 0;
};

// Installs the locator (null: none); it must live as long as it is installed.
void SetLibraryLocator(ILibraryLocator* locator) noexcept;

// The file a library name stands for: the candidate through the locator.
[[nodiscard]] std::string LocateSharedLibrary(const std::string& name, bool platformSuffix,
                                              const std::string& sub);
// The locator's shared-libraries folder; empty without a locator.
[[nodiscard]] std::string LocatedLibrariesFolder();

// Loads the located file with its folder (the shared-libraries folder when the
// path has none) as the process's extra library search folder, so that the
// library's own dependencies are found beside it (the setting stays in force),
// and without the system's error dialogs. Null on failure (and always natively,
// where there are no such libraries).
void* LoadSharedLibrary(const std::string& name, bool platformSuffix, const std::string& sub);

}  // namespace vb
