#pragma once
// A small host written against the binary contract only: it sees the plug-in
// object through offsets and slot numbers (the C-style views of VP_Def.h) and
// offers the plug-in a host object, a path manager, a translator and streams
// built the same way. The same code drives the plug-in linked in natively and
// the real DLL under Wine.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "plugin/VP_Def.h"

namespace vbtest {

using namespace vb;

// The creation function: the linked-in export natively, the DLL's under Windows.
TCreatePlugInstance PlugCreateFunction();
// The file name a stack trace must name for code of the plug-in.
std::string PlugModuleName();

struct TRequest {
  intptr_t Tag;
  int32_t Code;
  intptr_t Index, Value;
};

struct TTestPathManager {
  TPathManagerView View;  // first: the plug-in sees only this
  TPathManagerOperations Ops;
  std::string Answer;
  bool Fail = false;
  int Calls = 0;
  int32_t LastKind = 0, LastA = -1, LastB = -1;
  bool LastSubNull = false;
  TTestPathManager();
};

struct TTestTranslator {
  TTranslatorView View;
  TTranslatorOperations Ops;
  std::map<std::string, std::string> Texts;
  std::vector<std::string> Asked;
  int32_t LastCapacity = 0;
  TTestTranslator();
};

struct TTestMenuEntry {
  std::string Caption;
  uint32_t Flags = 0;  // hmDisabled, hmChecked
};

struct TTestHost {
  THostObjectView View;  // first: offset 0 operations, offset 16 application window
  THostOperations Ops;
  // What hrMenuEntry offers, for every parameter; the answer record is reused at every
  // request, as a host may do (the plug-in must read it at once).
  std::vector<TTestMenuEntry> MenuEntries;
  THostMenuEntry MenuAnswer{};
  std::vector<TRequest> Requests;
  std::vector<std::string> Hints;
  std::vector<std::u16string> ExceptionMessages, ExceptionTraces;
  std::vector<std::pair<int32_t, int32_t>> Edits;
  TTestPathManager* PathManager = nullptr;
  TTestTranslator* Translator = nullptr;
  intptr_t MainWindow = 0x5150;
  TTestHost();
  [[nodiscard]] std::vector<int32_t> Codes() const;
};

// A stream seen through the first five slots of COM's IStream.
struct TTestStream {
  const void* Operations;
  std::vector<uint8_t> Data;
  size_t Position = 0;
  uint32_t DeliverAtMost = 0xFFFFFFFFu;  // a short stream delivers fewer bytes
  bool Fail = false;                     // Read and Write answer a failure
  TTestStream();
  [[nodiscard]] IStream* AsStream() { return reinterpret_cast<IStream*>(this); }
};

// The plug-in object through its operation table.
struct TPlug {
  TPlugObjectView* P = nullptr;
  TPlug() = default;
  explicit TPlug(TPlugObjectView* p) : P(p) {}
  [[nodiscard]] const TPlugOperations& Ops() const { return *P->Operations; }
  intptr_t Command(int32_t c, intptr_t i = 0, intptr_t v = 0) const { return Ops().HostCommand(P, c, i, v); }
  int32_t Param(int32_t i, int32_t v, uint32_t f) const { return Ops().ParamAccess(P, i, v, f); }
  void Render(const TStereoFrame* s, TStereoFrame* d, int32_t n) const { Ops().RenderEffect(P, s, d, n); }
  void State(IStream* s, bool saving) const { Ops().TransferState(P, s, saving ? 1 : 0); }
  void Name(int32_t section, int32_t index, char* text) const { Ops().QueryName(P, section, index, 0, text); }
  void Destroy() {
    if (P) Ops().DestroyInstance(P);
    P = nullptr;
  }
};

}  // namespace vbtest
