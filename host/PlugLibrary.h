#pragma once
// Loading a plug-in library and driving its instances through the operation
// table of the host contract (plugin/VP_Def.h).
//
// Threads: Render may be called on any thread; the other operations belong to
// the thread that plays the host's user-interface thread. The wrapper adds no
// lock of its own: concurrency is the caller's choice (the validator uses it
// on purpose).
//
// Hangs: with a watchdog (Watch), every operation is armed under its name for
// the time of the call; a watchdog serves one calling thread, so an instance
// that is watched is driven from one thread.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Watchdog.h"
#include "plugin/VP_Def.h"

namespace vb {

class EHostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class THost;

class TPlugInstance {
 public:
  TPlugInstance(TPlugObjectView* object) noexcept : FObject(object) {}
  ~TPlugInstance() { Destroy(); }
  TPlugInstance(const TPlugInstance&) = delete;
  TPlugInstance& operator=(const TPlugInstance&) = delete;

  [[nodiscard]] TPlugObjectView* Object() const noexcept { return FObject; }
  [[nodiscard]] intptr_t Tag() const noexcept { return FObject->InstanceTag; }
  [[nodiscard]] const TPluginDescriptor* Descriptor() const noexcept { return FObject->PlugInfo; }
  [[nodiscard]] int ParamCount() const noexcept;

  // Every later call, and DestroyInstance, is watched by w (null: none); w must outlive them.
  void Watch(TWatchdog* w) noexcept { FWatch = w; }

  intptr_t Command(int32_t command, intptr_t index = 0, intptr_t value = 0) {
    TWatchdog::TScope watched(FWatch, "HostCommand");
    return FObject->Operations->HostCommand(FObject, command, index, value);
  }
  int32_t Param(int32_t index, int32_t value, uint32_t flags) {
    TWatchdog::TScope watched(FWatch, "ParamAccess");
    return FObject->Operations->ParamAccess(FObject, index, value, flags);
  }
  [[nodiscard]] int32_t Get(int32_t index) { return Param(index, 0, paGet); }
  void Render(const TStereoFrame* source, TStereoFrame* destination, int32_t frames) {
    TWatchdog::TScope watched(FWatch, "RenderEffect");
    FObject->Operations->RenderEffect(FObject, source, destination, frames);
  }
  void TransferState(IStream* stream, bool saving) {
    TWatchdog::TScope watched(FWatch, "TransferState");
    FObject->Operations->TransferState(FObject, stream, saving ? 1 : 0);
  }
  intptr_t Event(int32_t event, int32_t value) {
    TWatchdog::TScope watched(FWatch, "HostEvent");
    return FObject->Operations->HostEvent(FObject, event, value);
  }
  void Poll() {
    TWatchdog::TScope watched(FWatch, "HostPoll");
    FObject->Operations->HostPoll(FObject);
  }
  // Section 0: the parameter's name as reported (formatting codes included).
  [[nodiscard]] std::string QueryName(int32_t section, int32_t index);
  [[nodiscard]] std::string ParamName(int32_t index) { return QueryName(qnParamName, index); }
  // Names without formatting codes, for matching what people type.
  [[nodiscard]] std::vector<std::string> BareNames();
  // Resolves a name or index; throws EHostError listing the names.
  [[nodiscard]] int32_t ParamIndex(const std::string& ref);
  // The parameter's range, found through paScaled (0 and 2^30), which changes nothing.
  [[nodiscard]] int32_t Minimum(int32_t index) { return Param(index, 0, paScaled); }
  [[nodiscard]] int32_t Maximum(int32_t index) { return Param(index, kScaledOne, paScaled); }

  void Destroy() noexcept;

 private:
  TPlugObjectView* FObject;
  TWatchdog* FWatch = nullptr;
};

class TPlugLibrary {
 public:
  // Loads the library (UTF-8 path) and finds CreatePlugInstance; throws EHostError.
  // A watchdog watches loading and unloading (the library's DllMain) and
  // CreatePlugInstance, and is handed to the instances Create makes.
  static std::unique_ptr<TPlugLibrary> Load(const std::string& path, TWatchdog* watch = nullptr);
  ~TPlugLibrary();
  TPlugLibrary(const TPlugLibrary&) = delete;
  TPlugLibrary& operator=(const TPlugLibrary&) = delete;

  // Creates an instance talking to host; throws EHostError when the plug-in
  // answers null or leaves PlugInfo unset.
  [[nodiscard]] std::unique_ptr<TPlugInstance> Create(THost& host);
  [[nodiscard]] TCreatePlugInstance Entry() const noexcept { return FEntry; }
  [[nodiscard]] void* Module() const noexcept { return FModule; }
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }

 private:
  TPlugLibrary() = default;
  void* FModule = nullptr;
  TCreatePlugInstance FEntry = nullptr;
  std::string FPath;
  TWatchdog* FWatch = nullptr;
};

// Windows texts: UTF-8 <-> UTF-16 and the system's message for an error code,
// one line, its inserts (%1 ...) filled with args (see ExpandMessageInserts).
[[nodiscard]] std::wstring Widen(const std::string& utf8);
[[nodiscard]] std::string Narrow(const std::wstring& utf16);
[[nodiscard]] std::string Narrow(const char16_t* utf16);
[[nodiscard]] std::string SystemMessage(unsigned long code, const std::vector<std::string>& args = {});

}  // namespace vb
