#pragma once
// Menu items and popup menus. An item holds its sub-items (and frees them);
// each item has a command number of its own, unique in the process, by which
// a chosen item is found again. TPopupMenu::Popup shows the system's menu;
// the toolkit's own popup menus override it.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Components.h"
#include "toolkit/Events.h"
#include "toolkit/Graphics.h"

namespace vb {

class TMenu;

enum TMenuBreak : uint8_t { mbNone, mbBreak, mbBarBreak };

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  [[nodiscard]] const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  [[nodiscard]] bool Checked() const noexcept { return FChecked; }
  // Checking a radio item unchecks the other radio items of its group.
  void SetChecked(bool value);
  [[nodiscard]] bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool v) noexcept { FEnabled = v; }
  [[nodiscard]] bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool v) noexcept { FVisible = v; }
  [[nodiscard]] bool RadioItem() const noexcept { return FRadioItem; }
  void SetRadioItem(bool v) noexcept { FRadioItem = v; }
  [[nodiscard]] bool AutoCheck() const noexcept { return FAutoCheck; }
  void SetAutoCheck(bool v) noexcept { FAutoCheck = v; }
  [[nodiscard]] bool Default() const noexcept { return FDefault; }
  void SetDefault(bool v) noexcept { FDefault = v; }
  [[nodiscard]] uint8_t GroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(uint8_t v) noexcept { FGroupIndex = v; }
  [[nodiscard]] int32_t ImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int32_t v) noexcept { FImageIndex = v; }
  [[nodiscard]] const std::string& Hint() const noexcept { return FHint; }
  void SetHint(const std::string& v) { FHint = v; }
  [[nodiscard]] uint16_t ShortCut() const noexcept { return FShortCut; }
  void SetShortCut(uint16_t v) noexcept { FShortCut = v; }
  [[nodiscard]] TMenuBreak Break() const noexcept { return FBreak; }
  void SetBreak(TMenuBreak v) noexcept { FBreak = v; }
  [[nodiscard]] THelpContext HelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(THelpContext v) noexcept { FHelpContext = v; }
  // A separator line ("-").
  [[nodiscard]] bool IsLine() const noexcept { return FCaption == "-"; }
  [[nodiscard]] uint16_t Command() const noexcept { return FCommand; }

  [[nodiscard]] int32_t Count() const noexcept { return int32_t(FItems.size()); }
  [[nodiscard]] TMenuItem* Items(int32_t i) const { return FItems.at(size_t(i)); }
  [[nodiscard]] TMenuItem* Parent() const noexcept { return FParent; }
  [[nodiscard]] int32_t IndexOf(const TMenuItem* item) const noexcept;
  [[nodiscard]] int32_t MenuIndex() const noexcept { return FParent ? FParent->IndexOf(this) : -1; }
  void Add(TMenuItem* item) { Insert(Count(), item); }
  // Takes item out of its old parent and puts it at index.
  void Insert(int32_t index, TMenuItem* item);
  // Takes item out without freeing it.
  void Remove(TMenuItem* item);
  void Delete(int32_t index);  // frees the item
  void Clear();                // frees every sub-item
  // This item or a sub-item (at any depth) with that command number, or null.
  [[nodiscard]] TMenuItem* Find(uint16_t command) noexcept;
  // The menu whose root this item's tree hangs from, or null.
  [[nodiscard]] TMenu* GetParentMenu() const noexcept;

  // Auto-check items toggle (radio items only check), then OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

 private:
  friend class TMenu;
  std::string FCaption;
  std::string FHint;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FRadioItem = false;
  bool FAutoCheck = false;
  bool FDefault = false;
  uint8_t FGroupIndex = 0;
  int32_t FImageIndex = -1;
  uint16_t FShortCut = 0;
  TMenuBreak FBreak = mbNone;
  THelpContext FHelpContext = 0;
  uint16_t FCommand = 0;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item
  std::vector<TMenuItem*> FItems;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  [[nodiscard]] TMenuItem* Items() const noexcept { return FItems; }
  [[nodiscard]] TMenuItem* FindItem(uint16_t command) const noexcept { return FItems->Find(command); }
  // Clicks the item with that command number; false when the menu has none.
  bool DispatchCommand(uint16_t command);
  [[nodiscard]] THelpContext HelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(THelpContext v) noexcept { FHelpContext = v; }

 private:
  TMenuItem* FItems;
  THelpContext FHelpContext = 0;
};

class TPopupMenu : public TMenu {
 public:
  // Every popup menu is on the popup list while it exists (PostPopupCommand).
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  // The component that the menu was last popped up for (watched: it is
  // forgotten when it goes).
  [[nodiscard]] TComponent* PopupComponent() const noexcept { return FPopupComponent; }
  void SetPopupComponent(TComponent* value);
  [[nodiscard]] TPoint PopupPoint() const noexcept { return FPopupPoint; }
  [[nodiscard]] bool AutoPopup() const noexcept { return FAutoPopup; }
  void SetAutoPopup(bool v) noexcept { FAutoPopup = v; }
  // Opens the menu at a screen point and returns when it has closed; a chosen
  // item's Click runs before it returns.
  virtual void Popup(int32_t x, int32_t y);
  TNotifyEvent OnPopup;

 protected:
  virtual void DoPopup(TObject* sender) { OnPopup(sender); }
  void Notification(TComponent* component, TOperation operation) override;
  void SetPopupPoint(TPoint p) noexcept { FPopupPoint = p; }

 private:
  TComponent* FPopupComponent = nullptr;
  TPoint FPopupPoint;
  bool FAutoPopup = true;
};

// The popup list: a posted command reaches the item that holds its number in any popup
// menu of the process, after the messages already queued. The list's hidden window is
// made on the first post and goes with the last popup menu. False when nothing could be
// posted (no command, or no popup menu exists).
bool PostPopupCommand(uint16_t command);
// The list's window (null while none is made).
[[nodiscard]] void* PopupListWindow() noexcept;

}  // namespace vb
