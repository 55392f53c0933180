#pragma once
// Method references for toolkit events: an object pointer and a thunk to one of
// its member functions. Unlike lambdas they compare equal exactly when they name
// the same routine of the same object, which "remove the callbacks of this
// object" relies on. Events are called with the sender first.

namespace vb {

class TObject;

template <class... Args>
class TEvent {
 public:
  TEvent() noexcept = default;

  template <class T, void (T::*Method)(Args...)>
  [[nodiscard]] static TEvent Bind(T* object) noexcept {
    TEvent e;
    e.FObject = object;
    e.FCode = [](void* o, Args... a) { (static_cast<T*>(o)->*Method)(a...); };
    return e;
  }

  explicit operator bool() const noexcept { return FCode != nullptr; }
  void operator()(Args... a) const {
    if (FCode) FCode(FObject, a...);
  }
  [[nodiscard]] const void* Object() const noexcept { return FObject; }
  bool operator==(const TEvent& o) const noexcept { return FObject == o.FObject && FCode == o.FCode; }

 private:
  void* FObject = nullptr;
  void (*FCode)(void*, Args...) = nullptr;
};

using TNotifyEvent = TEvent<TObject*>;

}  // namespace vb
