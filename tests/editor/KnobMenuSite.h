#pragma once
// What the knob-menu tests stand on: the editor's fonts with the menu's (TInstalledFonts
// with its menu fonts) and a plug-in whose host offers the menu entries the test sets.
#include <string>
#include <vector>

#include "editor/SynthEditorLink.h"
#include "tests/editor/SynthFormSite.h"

namespace vb::test {

using TLog = std::vector<std::string>;

// The plug-in with a host that offers the entries in Entries (per popup, as set).
class TMenuPlugin : public ISynthEditorLink {
 public:
  bool TakePeaks(float&, float&) override { return false; }
  void UserEditedParameter(int32_t index, int32_t value) override {
    Log.push_back("edited " + std::to_string(index) + " " + std::to_string(value));
  }
  int32_t ParamAccess(int32_t index, int32_t value, uint32_t flags) override {
    Log.push_back("access " + std::to_string(index) + " " + std::to_string(value) + " " +
                  std::to_string(flags));
    return 0;
  }
  bool HostMenuEntry(int32_t index, int32_t n, THostParamMenuEntry& entry) override {
    Asked.push_back(index);
    if (n < 0 || n >= int32_t(Entries.size())) return false;
    entry = Entries[size_t(n)];
    return true;
  }
  void HostMenuEntryChosen(int32_t index, int32_t n) override {
    Log.push_back("host entry " + std::to_string(index) + " " + std::to_string(n));
  }
  std::vector<THostParamMenuEntry> Entries;
  std::vector<int32_t> Asked;
  TLog Log;
};

}  // namespace vb::test
