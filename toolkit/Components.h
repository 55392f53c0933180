#pragma once
// TComponent: an object with an owner. The owner frees the components it owns
// when it is destroyed; a component leaving early removes itself from its owner.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/Classes.h"

namespace vb {

enum TComponentStateBit : uint32_t { csLoading = 1u << 0, csDesigning = 1u << 4, csDestroying = 1u << 3 };

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner) : FOwner(owner) {
    if (owner) owner->FComponents.push_back(this);
  }
  ~TComponent() override {
    FComponentState |= csDestroying;
    while (!FComponents.empty()) {
      TComponent* c = FComponents.back();
      FComponents.pop_back();
      c->FOwner = nullptr;
      delete c;
    }
    if (FOwner) {
      auto& list = FOwner->FComponents;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
  }

  [[nodiscard]] TComponent* Owner() const noexcept { return FOwner; }
  [[nodiscard]] int32_t ComponentCount() const noexcept { return static_cast<int32_t>(FComponents.size()); }
  [[nodiscard]] TComponent* Components(int32_t i) const { return FComponents.at(static_cast<size_t>(i)); }
  [[nodiscard]] uint32_t ComponentState() const noexcept { return FComponentState; }
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  void SetName(const std::string& v) { FName = v; }
  [[nodiscard]] intptr_t Tag() const noexcept { return FTag; }
  void SetTag(intptr_t v) noexcept { FTag = v; }
  virtual void Loaded() { FComponentState &= ~uint32_t(csLoading); }

 protected:
  uint32_t FComponentState = 0;

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::string FName;
  intptr_t FTag = 0;
};

}  // namespace vb
