/*
 * Gives each menu item a command number of its own and uses that number to bring a choice back to
 * the item's Click. There are two ways in. Popup tracks the menu, waits for the answer and
 * dispatches it at once, while PostPopupCommand posts the number to one hidden window, which
 * offers it to the listed popup menus in turn. The number pool and the popup list are process-wide
 * statics used without locks, so menus must be made, used and freed on one thread.
 */
#include "toolkit/Menus.h"

#include <algorithm>
#include <bitset>
#include <stdexcept>

#include "toolkit/Controls.h"
#include "toolkit/Forms.h"

namespace vb {

namespace {
// Command numbers 1..65535, each held by one item at a time.
class TCommandNumbers {
 public:
  // The search starts after the last number given, so a freed number comes back only once the
  // search has gone round. 0 is never given and can mean "no command".
  uint16_t Take() {
    for (uint32_t n = FNext; n < FNext + 65535u; ++n) {
      // Wraps past the top: n = 65535 gives 65535, and n = 65536 gives 1.
      const uint32_t c = 1 + (n - 1) % 65535u;
      if (!FUsed[c]) {
        FUsed[c] = true;
        FNext = c + 1;
        return uint16_t(c);
      }
    }
    throw std::runtime_error("Too many menu items");
  }
  void Give(uint16_t c) noexcept { FUsed[c] = false; }

 private:
  std::bitset<65536> FUsed;
  uint32_t FNext = 1;
};

TCommandNumbers& CommandNumbers() {
  static TCommandNumbers numbers;
  return numbers;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(CommandNumbers().Take()) {}

TMenuItem::~TMenuItem() {
  // Sub-items go first, then the link from the parent, so no list keeps a pointer to a freed item.
  Clear();
  if (FParent) FParent->Remove(this);
  CommandNumbers().Give(FCommand);
}

void TMenuItem::SetChecked(bool value) {
  if (value == FChecked) return;
  FChecked = value;
  // Siblings are written directly, not through SetChecked. With A and B in group 1 and C in group
  // 2, checking B clears A and leaves C alone.
  if (value && FRadioItem && FParent)
    for (TMenuItem* sibling : FParent->FItems)
      if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex)
        sibling->FChecked = false;
}

int32_t TMenuItem::IndexOf(const TMenuItem* item) const noexcept {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int32_t(it - FItems.begin());
}

void TMenuItem::Insert(int32_t index, TMenuItem* item) {
  if (!item) throw std::invalid_argument("Menu item is nil");
  // Refuses this item and its ancestors, because a cycle would make Find and GetParentMenu run
  // forever.
  for (const TMenuItem* p = this; p; p = p->FParent)
    if (p == item) throw EInvalidOperation("A menu item cannot hold itself");
  // Must come before the clamp, since a move within one parent shortens the list: with A, B, C,
  // Insert(3, A) leaves two items, clamps to 2 and gives B, C, A.
  if (item->FParent) item->FParent->Remove(item);
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
}

void TMenuItem::Delete(int32_t index) {
  // A bad index throws here, before anything changes; a negative one becomes a huge size_t and
  // fails the same check.
  TMenuItem* item = Items(index);
  Remove(item);
  Free(item);
}

void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(uint16_t command) noexcept {
  if (FCommand == command) return this;
  for (TMenuItem* i : FItems)
    if (TMenuItem* found = i->Find(command)) return found;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const noexcept {
  const TMenuItem* i = this;
  while (i->FParent) i = i->FParent;
  return i->FMenu;
}

void TMenuItem::Click() {
  // A checked radio item stays checked when clicked again. The mark changes before OnClick, so the
  // handler sees the new state.
  if (FAutoCheck && !(FRadioItem && FChecked)) SetChecked(!FChecked);
  OnClick(this);
}

// The root item has no owner, so the menu frees it itself.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

TMenu::~TMenu() { Free(FItems); }

bool TMenu::DispatchCommand(uint16_t command) {
  TMenuItem* item = command ? FindItem(command) : nullptr;
  // The root has a command number too, but it is only a container and does not count as a choice.
  if (!item || item == FItems) return false;
  item->Click();
  return true;
}

namespace {
class TPopupListWindow;

struct TPopupList {
  std::vector<TPopupMenu*> Menus;
  TPopupListWindow* Window = nullptr;
};

TPopupList& PopupList() {
  static TPopupList list;
  return list;
}

// Compares addresses without touching the menu, so it can be asked about a menu that an earlier
// click has freed.
bool Listed(const TPopupMenu* menu) {
  const auto& menus = PopupList().Menus;
  return std::find(menus.begin(), menus.end(), menu) != menus.end();
}

// The hidden window that takes posted menu commands for every popup menu.
class TPopupListWindow : public TWinControl {
 public:
  TPopupListWindow() : TWinControl(nullptr) { SetVisible(false); }
  void WndProc(TMessage& m) override {
    if (m.Msg != WM_COMMAND) return TWinControl::WndProc(m);
    const uint16_t command = uint16_t(m.WParam & 0xFFFF);
    // A copy: a click may free menus.
    for (TPopupMenu* menu : std::vector<TPopupMenu*>(PopupList().Menus))
      if (Listed(menu) && menu->DispatchCommand(command)) break;
    m.Result = 0;
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    params.Style = WS_POPUP;
    params.WndParent = nullptr;
    params.WinClassName = "VbPopupList";
  }
  [[nodiscard]] bool CanBeTopLevel() const noexcept override { return true; }
};
}  // namespace

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) { PopupList().Menus.push_back(this); }

TPopupMenu::~TPopupMenu() {
  TPopupList& list = PopupList();
  list.Menus.erase(std::remove(list.Menus.begin(), list.Menus.end(), this), list.Menus.end());
  if (list.Menus.empty() && list.Window) {
    TPopupListWindow* w = list.Window;
    // Cleared before the window is freed, so nothing that runs during its destruction can find it
    // through the list.
    list.Window = nullptr;
    Free(w);
  }
}

bool PostPopupCommand(uint16_t command) {
  TPopupList& list = PopupList();
  if (!command || list.Menus.empty()) return false;
  if (!list.Window) {
    auto* w = new TPopupListWindow();
    try {
      // The handle is made before the list takes the window; after a failure the list still has
      // none and the next post tries again.
      w->HandleNeeded();
    } catch (...) {
      Free(w);
      throw;
    }
    list.Window = w;
  }
  return WindowSystem().PostMessageTo(list.Window->Handle(), WM_COMMAND, command, 0);
}

void* PopupListWindow() noexcept { return PopupList().Window ? PopupList().Window->Handle() : nullptr; }

void TPopupMenu::SetPopupComponent(TComponent* value) {
  if (value == FPopupComponent) return;
  if (FPopupComponent) RemoveFreeNotification(FPopupComponent);
  FPopupComponent = value;
  if (value) FreeNotification(value);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == TOperation::opRemove && component == FPopupComponent) FPopupComponent = nullptr;
}

void TPopupMenu::Popup(int32_t x, int32_t y) {
  SetPopupPoint({x, y});
  // OnPopup runs before the count is read, so a handler can fill the menu just in time; if it is
  // still empty, nothing is shown.
  DoPopup(this);
  if (Items()->Count() == 0) return;
  // The menu's window owner: the control it was opened for, else the main form.
  void* owner = nullptr;
  if (auto* c = dynamic_cast<TControl*>(FPopupComponent)) {
    // A control without a window of its own uses its parent's window.
    TWinControl* w = c->IsWindowed() ? static_cast<TWinControl*>(c) : c->Parent();
    if (w && w->HandleAllocated()) owner = w->Handle();
  }
  if (!owner) owner = Application().MainFormHandle();
  const uint16_t command = WindowSystem().TrackMenu(*Items(), {x, y}, owner);
  DispatchCommand(command);
}

}  // namespace vb
