#pragma once
// The knob menu: one resource module per process (TSynthResModule) holding the popup menu
// that every editor's knobs share. Right-clicking a knob opens it with "&Reset" (back to
// the knob's default value) and, below a separator, the entries the host offers for the
// knob's parameter at that moment; a chosen host entry goes back to the host.
//
// The module is made by the first editor form (CreateSynthResModule) and lives until the
// library unloads (FreeSynthResModule, from the plug-in's shut-down); forms never free it.
//
// Threads: the user-interface thread only.

#include <cstdint>

#include "audio/SoundProcs.h"
#include "controls/QuickPopup.h"
#include "editor/SynthEditorLink.h"
#include "toolkit/Forms.h"

namespace vb {

class TSynthResModule : public TDataModule {
 public:
  // translate: the language layer's translation of the module's texts (null: as designed).
  explicit TSynthResModule(TComponent* owner, TTranslateText translate = nullptr);

  TQuickPopupMenu* WheelMenu;
  TQuickMenuItem* ResetMenu;
  TQuickMenuItem* N19;

  // Event handlers.
  void SynthResModuleCreate(TObject* sender);
  void WheelMenuPopup(TObject* sender);
  void ResetMenuClick(TObject* sender);
  void EditEventsMenuClick(TObject* sender);

 private:
  // The plug-in of the editor form that owns the component the menu opened for, or null.
  [[nodiscard]] ISynthEditorLink* LinkOfPopupComponent() const;

  TTranslateText FTranslate;
};

// The host's entries for parameter index into root: a separator at keep - 1 is hidden (and
// shown again when entries follow), the items from the last popup after the first keep
// go, then one item per entry the link offers (caption, Tag = entry number, checked for
// flag 2, disabled for flag 1, handler as its OnClick).
void FillParamMenu(TMenuItem& root, ISynthEditorLink* link, int32_t index, int32_t keep,
                   TNotifyEvent handler);

// The process-wide module: null until the first editor made it.
[[nodiscard]] TSynthResModule* SynthResModule() noexcept;
// Makes the module when there is none yet and answers it.
TSynthResModule& CreateSynthResModule(TTranslateText translate);
// Frees the module (at library unload); nothing when there is none.
void FreeSynthResModule() noexcept;

}  // namespace vb
