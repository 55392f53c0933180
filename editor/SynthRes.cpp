/*
 * Builds the one popup menu that the editors' knobs share and answers its events. When the menu
 * pops up, the component it opened for gives the parameter index through its Tag and the plug-in
 * link through its owning form, and FillParamMenu rebuilds the host's part from these two. A click
 * on a host entry looks both up again and sends them back with the entry number, while the reset
 * item acts on the control directly.
 */
#include "editor/SynthRes.h"

#include "controls/MyTransBtn.h"
#include "controls/QuickSelector.h"
#include "editor/SynthForm.h"

namespace vb {

namespace {
TSynthResModule* GModule = nullptr;

// The menu-properties tint of the knob menu.
constexpr uint32_t kWheelMenuTint = 0x88837A;
// "&Reset" and the separator stay from one popup to the next.
constexpr int32_t kKeptItems = 2;
}  // namespace

TSynthResModule::TSynthResModule(TComponent* owner, TTranslateText translate)
    : TDataModule(owner), FTranslate(translate) {
  SetName("SynthResModule");
  WheelMenu = new TQuickPopupMenu(this);
  WheelMenu->SetName("WheelMenu");
  WheelMenu->OnPopup = TNotifyEvent::Bind<TSynthResModule, &TSynthResModule::WheelMenuPopup>(this);
  ResetMenu = new TQuickMenuItem(this);
  ResetMenu->SetName("ResetMenu");
  ResetMenu->SetCaption("&Reset");
  ResetMenu->OnClick = TNotifyEvent::Bind<TSynthResModule, &TSynthResModule::ResetMenuClick>(this);
  WheelMenu->Items()->Add(ResetMenu);
  N19 = new TQuickMenuItem(this);
  N19->SetName("N19");
  N19->SetCaption("-");
  WheelMenu->Items()->Add(N19);
  OnCreate = TNotifyEvent::Bind<TSynthResModule, &TSynthResModule::SynthResModuleCreate>(this);
}

void TSynthResModule::SynthResModuleCreate(TObject*) {
  if (FTranslate) ResetMenu->SetCaption(FTranslate(ResetMenu->Caption()));
  TintDefaultMenuProp(kWheelMenuTint);
}

ISynthEditorLink* TSynthResModule::LinkOfPopupComponent() const {
  TComponent* c = WheelMenu->PopupComponent();
  // A component not owned by a TSynthEditorForm gives null: the popup then lists no host entries
  // and EditEventsMenuClick does nothing.
  auto* form = c ? dynamic_cast<TSynthEditorForm*>(c->Owner()) : nullptr;
  return form ? form->Plugin() : nullptr;
}

void TSynthResModule::WheelMenuPopup(TObject*) {
  TComponent* c = WheelMenu->PopupComponent();
  // Without a component the link is null too, so -1 never reaches HostMenuEntry.
  const int32_t index = c ? int32_t(c->Tag()) : -1;
  WheelMenu->Items()->SetTag(index);
  FillParamMenu(*WheelMenu->Items(), LinkOfPopupComponent(), index, kKeptItems,
                TNotifyEvent::Bind<TSynthResModule, &TSynthResModule::EditEventsMenuClick>(this));
}

void TSynthResModule::ResetMenuClick(TObject*) {
  TComponent* c = WheelMenu->PopupComponent();
  // Buttons are selectors too: theirs is the up state rather than a default value.
  if (auto* button = dynamic_cast<TCustomQuickBtn*>(c)) {
    const bool wasDown = button->Down();
    button->SetDown(false);
    // Called only if Down really changed, so resetting a button that is already up reports nothing
    // from here.
    if (button->Down() != wasDown) button->OnClick(button);
  } else if (auto* selector = dynamic_cast<TCustomSelector*>(c)) {
    selector->ResetToDefault();
  }
}

void TSynthResModule::EditEventsMenuClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  TComponent* c = WheelMenu->PopupComponent();
  ISynthEditorLink* link = LinkOfPopupComponent();
  if (!item || !c || !link) return;
  link->HostMenuEntryChosen(int32_t(c->Tag()), int32_t(item->Tag()));
}

void FillParamMenu(TMenuItem& root, ISynthEditorLink* link, int32_t index, int32_t keep,
                   TNotifyEvent handler) {
  TMenuItem* separator = nullptr;
  if (keep > 0 && keep <= root.Count() && root.Items(keep - 1)->IsLine()) {
    separator = root.Items(keep - 1);
    // Hidden before the link is tested, so a popup without a link doesn't end in a stray line.
    // With keep at 2 this is the second item, N19.
    separator->SetVisible(false);
  }
  while (root.Count() > std::max(keep, 0)) root.Delete(root.Count() - 1);
  if (!link) return;
  THostParamMenuEntry entry;
  for (int32_t n = 0; link->HostMenuEntry(index, n, entry); ++n) {
    auto* item = new TQuickMenuItem(nullptr);
    item->SetCaption(entry.Caption);
    // EditEventsMenuClick hands this number back to the link to name the chosen entry.
    item->SetTag(n);
    // The two flags are independent: Flags 3 gives a checked item that is also disabled.
    item->SetChecked((entry.Flags & 2) != 0);
    item->SetEnabled((entry.Flags & 1) == 0);
    item->OnClick = handler;
    root.Add(item);
    // Cleared so that no caption or flag carries over into the next entry.
    entry = {};
  }
  // The separator stands between "&Reset" and the host's entries only when there are some.
  if (separator) separator->SetVisible(root.Count() > keep);
}

TSynthResModule* SynthResModule() noexcept { return GModule; }

TSynthResModule& CreateSynthResModule(TTranslateText translate) {
  // Only the call that makes the module uses translate; later calls ignore theirs.
  if (!GModule) GModule = CreateComponent<TSynthResModule>(nullptr, translate);
  return *GModule;
}

void FreeSynthResModule() noexcept {
  TSynthResModule* m = GModule;
  // Cleared before the module is freed, so SynthResModule() answers null during its destruction.
  GModule = nullptr;
  if (m) Free(m);
}

}  // namespace vb
