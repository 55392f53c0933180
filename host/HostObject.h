#pragma once
// The host object a plug-in talks back to: it answers every request of the
// host contract, keeps a record of what it was asked, and hands out the path
// manager (folder kind 1039 -> the catalogue folder it was given) and the
// translator.
//
// Threads: a plug-in may call the host from any thread (hints from the
// user-interface thread, requests during construction); the record is kept
// under a lock. The host's answers never block otherwise.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plugin/VP_Def.h"

namespace vb {

struct THostMenuItem {
  std::string Caption;  // UTF-8
  uint32_t Flags = 0;   // hmDisabled, hmChecked
};

struct THostConfig {
  std::string CatalogueFolder;  // answer to LookupPath (1039); empty: the lookup fails
  std::vector<THostMenuItem> MenuEntries = {{"Automate", 0}, {"Learn controller", 0}};
  bool OfferTranslator = true;  // hrTranslator answers the translator, else 0
  std::map<std::string, std::string>
      Translations;  // the translator's table; other texts translate to themselves
  std::string TextQueryAnswer = "plughost";
  bool CreateWindows = true;   // a hidden main window (needs a display under Wine)
  bool EchoExceptions = true;  // hrException is also written to stderr
};

enum class TRecordKind { Request, ParamEdited, Hint, LookupPath, Translate, Unexpected };

struct THostRecord {
  TRecordKind Kind = TRecordKind::Request;
  intptr_t Tag = 0;
  int32_t Code =
      0;  // request code; parameter index for ParamEdited; kind for LookupPath; slot for Unexpected
  intptr_t Index = 0;
  intptr_t Value = 0;
  std::string Text;   // hint, looked-up path, translated source, exception message
  std::string Trace;  // hrException: the stack trace
};

class THost {
 public:
  explicit THost(THostConfig config = {});
  ~THost();
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  // What CreatePlugInstance receives.
  [[nodiscard]] THostObjectView* Object() noexcept;
  [[nodiscard]] intptr_t MainWindow() const noexcept { return FMainWindow; }
  [[nodiscard]] intptr_t NextTag() noexcept;
  [[nodiscard]] const THostConfig& Config() const noexcept { return FConfig; }
  [[nodiscard]] TPathManagerView* PathManager() noexcept;
  [[nodiscard]] TTranslatorView* Translator() noexcept;

  [[nodiscard]] std::vector<THostRecord> Records() const;
  [[nodiscard]] size_t RecordCount() const;
  [[nodiscard]] size_t Count(TRecordKind kind, int32_t code = -1, intptr_t tag = 0) const;
  void ClearRecords();
  [[nodiscard]] std::string LastHint() const;
  // How many times the plug-in called the dispatcher for a host menu entry (hrMenuAction),
  // and the last such call: the parameter and the entry number.
  [[nodiscard]] size_t MenuActionCount() const;
  [[nodiscard]] std::pair<intptr_t, intptr_t> LastMenuAction() const;
  // The entries offered for a parameter's menu from the next hrMenuEntry on (the
  // validator's menu checks offer several lists in turn).
  void SetMenuEntries(std::vector<THostMenuItem> entries);

  // Called by the plug-in through the operation tables (public for those thunks).
  intptr_t OnRequest(intptr_t tag, int32_t code, intptr_t index, intptr_t value);
  void OnParamEdited(intptr_t tag, int32_t index, int32_t value);
  void OnHint(intptr_t tag, const char* text);
  int32_t OnLookupPath(int32_t kind, const char* subPath, char* buffer);
  void OnTranslate(const char* source, char* buffer, int32_t capacity);
  void OnUnexpected(int32_t where, int32_t slot);

 private:
  void Record(THostRecord r);
  struct TParts;
  THostConfig FConfig;
  std::unique_ptr<TParts> FParts;
  intptr_t FMainWindow = 0;
  intptr_t FNextTag = 0x5100;
  mutable std::mutex FLock;
  std::vector<THostRecord> FRecords;
  std::string FLastHint;
  size_t FMenuActions = 0;
  std::pair<intptr_t, intptr_t> FLastMenuAction{-1, -1};
  std::vector<THostMenuEntry> FMenu;
};

[[nodiscard]] const char* RequestName(int32_t code) noexcept;  // "hrConstructStart", or "unknown"
[[nodiscard]] const char* CommandName(int32_t code) noexcept;  // "hcReset", or "unknown"

}  // namespace vb
