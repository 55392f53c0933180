#pragma once
// A small streaming JSON writer for reports. Texts are taken as UTF-8 and
// escaped; numbers that JSON cannot hold (NaN, infinity) are written as null.

#include <cstdint>
#include <string>
#include <vector>

namespace vb {

class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  TJsonWriter& Key(const std::string& key);
  TJsonWriter& String(const std::string& value);
  TJsonWriter& Number(double value);
  TJsonWriter& Integer(int64_t value);
  TJsonWriter& Bool(bool value);
  TJsonWriter& Null();

  // Throws std::logic_error unless every object and array was closed.
  [[nodiscard]] const std::string& Text() const;

  [[nodiscard]] static std::string Escape(const std::string& text);

 private:
  void BeforeValue();
  void Indent();
  std::string FOut;
  struct TLevel {
    bool Object;
    bool Empty;
  };
  std::vector<TLevel> FStack;
  bool FAfterKey = false;
};

}  // namespace vb
