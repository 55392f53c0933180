/*
 * Loads a plug-in DLL, creates and destroys the objects it hands out, and converts the text that
 * passes between them and Windows. Load finds the exported entry point and keeps the module;
 * Create calls that entry with the host's object and a fresh tag, then checks what came back
 * before it returns the wrapper. Calls into an instance run code of the module, so a library has
 * to outlive its instances. Work inside the plug-in is bracketed by watchdog scopes that name the
 * step in progress. Failures are thrown as EHostError.
 */
#include <windows.h>

#include <cstring>

#include "host/HostObject.h"
#include "host/MessageText.h"
#include "host/ParamNames.h"
#include "host/PlugLibrary.h"

namespace vb {

// The first call measures and the second fills. The length is passed explicitly, so no terminator
// is counted and zeros inside the text survive. An empty string returns early because the API
// treats a length of 0 as an error. Bytes that are not valid UTF-8 do not fail: they become
// U+FFFD.
std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::string Narrow(const char16_t* utf16) {
  if (!utf16) return {};
  return Narrow(std::wstring(reinterpret_cast<const wchar_t*>(utf16)));
}

std::string SystemMessage(unsigned long code, const std::vector<std::string>& args) {
  // The template is fetched as it is and its inserts filled here: the system
  // would read each argument by the insert's own printf format, which a
  // caller cannot know for every code.
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // n does not count the terminator. A code the system has no text for gives "error " and the
  // number.
  std::string out =
      n && text ? ExpandMessageInserts(Narrow(std::wstring(text, n)), args) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  // System messages usually end in a full stop and a line break: "Access is denied.\r\n" first
  // gets two spaces for the break and then loses them and the full stop.
  for (auto& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out;
}

int TPlugInstance::ParamCount() const noexcept {
  const auto* d = Descriptor();
  return d ? d->ParamCount : 0;
}

std::string TPlugInstance::QueryName(int32_t section, int32_t index) {
  // The contract leaves the capacity to the host: a generous buffer, cut at
  // its end so that a plug-in without a terminator cannot run us off it.
  char buffer[1024] = {};
  {
    TWatchdog::TScope watched(FWatch, "QueryName");
    FObject->Operations->QueryName(FObject, section, index, 0, buffer);
  }
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

std::vector<std::string> TPlugInstance::BareNames() {
  std::vector<std::string> names;
  for (int i = 0; i < ParamCount(); ++i) names.push_back(StripFormatting(ParamName(i)));
  return names;
}

int32_t TPlugInstance::ParamIndex(const std::string& ref) {
  // A name's position in this list is its parameter index, so FindParam's answer can be returned
  // as it is.
  const auto names = BareNames();
  if (const auto i = FindParam(names, ref)) return *i;
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::to_string(i) + " " + names[i];
  throw EHostError("no parameter \"" + ref + "\" (parameters: " + (list.empty() ? "none" : list) + ")");
}

void TPlugInstance::Destroy() noexcept {
  if (!FObject) return;
  TPlugObjectView* o = FObject;
  // Cleared before the call, so a second Destroy returns at once.
  FObject = nullptr;
  TWatchdog::TScope watched(FWatch, "DestroyInstance");
  o->Operations->DestroyInstance(o);
}

std::unique_ptr<TPlugLibrary> TPlugLibrary::Load(const std::string& path, TWatchdog* watch) {
  const std::wstring wide = Widen(path);
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES)
    throw EHostError(path + ": no such plug-in file");
  // The plug-in's own dependencies are looked for beside it first.
  HMODULE module;
  {
    TWatchdog::TScope watched(watch, "loading the library (DllMain)");
    module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  // Some system texts hold an insert for the file's name, such as "%1 is not a valid Win32
  // application"; the path fills it.
  if (!module) throw EHostError(path + ": cannot load the library: " + SystemMessage(GetLastError(), {path}));
  auto entry = reinterpret_cast<TCreatePlugInstance>(
      reinterpret_cast<void*>(GetProcAddress(module, kCreatePlugInstanceName)));
  // Nothing owns the module yet, so it is released by hand before the throw.
  if (!entry) {
    FreeLibrary(module);
    throw EHostError(path + ": not a plug-in: it does not export " + kCreatePlugInstanceName);
  }
  std::unique_ptr<TPlugLibrary> lib(new TPlugLibrary);
  lib->FModule = module;
  lib->FEntry = entry;
  lib->FPath = path;
  lib->FWatch = watch;
  return lib;
}

TPlugLibrary::~TPlugLibrary() {
  if (!FModule) return;
  TWatchdog::TScope watched(FWatch, "unloading the library (DllMain)");
  FreeLibrary(static_cast<HMODULE>(FModule));
}

std::unique_ptr<TPlugInstance> TPlugLibrary::Create(THost& host) {
  const intptr_t tag = host.NextTag();
  TPlugObjectView* object;
  {
    TWatchdog::TScope watched(FWatch, "CreatePlugInstance");
    object = FEntry(host.Object(), tag);
  }
  if (!object) throw EHostError(FPath + ": CreatePlugInstance answered no object");
  // Without a table the object cannot even be destroyed: it is abandoned.
  if (!object->Operations) throw EHostError(FPath + ": the plug-in object has no operation table");
  auto instance = std::make_unique<TPlugInstance>(object);
  instance->Watch(FWatch);
  if (object->InstanceTag != tag)
    throw EHostError(FPath + ": the plug-in object holds instance tag " +
                     std::to_string(object->InstanceTag) + ", not the " + std::to_string(tag) +
                     " it was given");
  if (!object->PlugInfo)
    throw EHostError(FPath + ": the plug-in object has no descriptor (PlugInfo is null)");
  return instance;
}

}  // namespace vb
