#pragma once
// TComponent: an object with an owner. The owner frees the components it owns
// when it is destroyed; a component leaving early removes itself from its owner.
//
// Objects that finish their set-up in code (forms and data modules run their
// FormCreate there) are made with CreateComponent, which calls
// AfterConstruction once the whole object exists, and freed with Free (or by
// their owner), which calls BeforeDestruction while the whole object still
// exists. A component may ask to be told when another one goes away
// (FreeNotification): it then receives Notification(other, opRemove).

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Classes.h"

namespace vb {

enum TComponentStateBit : uint32_t { csLoading = 1u << 0, csDesigning = 1u << 4, csDestroying = 1u << 3 };

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner) : FOwner(owner) {
    if (owner) owner->FComponents.push_back(this);
  }
  ~TComponent() override {
    FComponentState |= csDestroying;
    DestroyComponents();
    // Tell whoever watches this one; they stop watching it.
    while (!FWatchers.empty()) {
      TComponent* w = FWatchers.back();
      FWatchers.pop_back();
      Erase(w->FWatched, this);
      w->Notification(this, TOperation::opRemove);
    }
    for (TComponent* w : FWatched) Erase(w->FWatchers, this);
    if (FOwner) {
      Erase(FOwner->FComponents, this);
      FOwner->Notification(this, TOperation::opRemove);
    }
  }

  // Runs once after the most derived constructor (see CreateComponent).
  virtual void AfterConstruction() {}
  // Runs once before the destructors, with the whole object alive.
  virtual void BeforeDestruction() { FComponentState |= csDestroying; }

  [[nodiscard]] TComponent* Owner() const noexcept { return FOwner; }
  [[nodiscard]] int32_t ComponentCount() const noexcept { return static_cast<int32_t>(FComponents.size()); }
  [[nodiscard]] TComponent* Components(int32_t i) const { return FComponents.at(static_cast<size_t>(i)); }
  [[nodiscard]] uint32_t ComponentState() const noexcept { return FComponentState; }
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  void SetName(const std::string& v) { FName = v; }
  [[nodiscard]] intptr_t Tag() const noexcept { return FTag; }
  void SetTag(intptr_t v) noexcept { FTag = v; }
  virtual void Loaded() { FComponentState &= ~uint32_t(csLoading); }

  // This component receives Notification(other, opRemove) when other is freed.
  void FreeNotification(TComponent* other) {
    if (!other || other == this || std::find(FWatched.begin(), FWatched.end(), other) != FWatched.end())
      return;
    FWatched.push_back(other);
    other->FWatchers.push_back(this);
  }
  void RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    Erase(FWatched, other);
    Erase(other->FWatchers, this);
  }
  // Gives up an owned component: it has no owner from then on, and whoever took it over
  // frees it. Nothing for a component this one does not own.
  void RemoveComponent(TComponent* component) noexcept {
    if (!component || component->FOwner != this) return;
    Erase(FComponents, component);
    component->FOwner = nullptr;
  }

 protected:
  virtual void Notification(TComponent*, TOperation) {}
  // Frees the owned components now, newest first (a class whose members
  // those components still use calls this in its own destructor).
  void DestroyComponents() {
    while (!FComponents.empty()) {
      TComponent* c = FComponents.back();
      FComponents.pop_back();
      c->FOwner = nullptr;
      if (!(c->FComponentState & csDestroying)) c->BeforeDestruction();
      delete c;
    }
  }

  uint32_t FComponentState = 0;

 private:
  static void Erase(std::vector<TComponent*>& list, TComponent* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  }

  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FWatchers;  // told when this one goes
  std::vector<TComponent*> FWatched;   // this one is told when they go
  std::string FName;
  intptr_t FTag = 0;
};

// Makes a component and completes it: AfterConstruction runs with the whole
// object in place. A failure there frees the object again and passes on.
template <class T, class... A>
T* CreateComponent(A&&... args) {
  T* object = new T(std::forward<A>(args)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    object->BeforeDestruction();
    delete object;
    throw;
  }
  return object;
}

// Frees a component made by CreateComponent (or any other): BeforeDestruction
// first, once, then the destructors.
inline void Free(TComponent* c) {
  if (!c) return;
  if (!(c->ComponentState() & csDestroying)) c->BeforeDestruction();
  delete c;
}

}  // namespace vb
