#pragma once
// Root classes of the windowing-toolkit layer (portable half).
//
// TObject is the root of every toolkit class; TPersistent adds Assign, the
// copy-from-another-object operation that property-holding classes (fonts,
// graphics) implement. Assigning an unrelated class is a programming error and
// throws EConvertError, as the toolkit's own Assign does.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace vb {

// The number of a topic in the application's help (0: none), as menus and forms carry it.
using THelpContext = int32_t;

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
};

class TPersistent : public TObject {
 public:
  // Copies the state of source into this object. Derived classes handle the
  // sources they know and pass the rest to the base, which refuses them.
  virtual void Assign(const TPersistent* source) {
    if (source)
      source->AssignTo(this);
    else
      AssignError(nullptr);
  }

 protected:
  // Called when this cannot take source: the reverse direction gets a chance.
  virtual void AssignTo(TPersistent* dest) const { dest->AssignError(this); }

  [[noreturn]] void AssignError(const TPersistent* source) const {
    const std::string from = source ? typeid(*source).name() : "nil";
    throw EConvertError("Cannot assign a " + from + " to a " + typeid(*this).name());
  }
};

}  // namespace vb
