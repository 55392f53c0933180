/*
 * Builds an indented JSON text piece by piece in FOut. FStack has one level per open object or
 * array, remembering its kind and whether it is still empty. Every value first passes BeforeValue,
 * which adds the comma, line break and indentation, or nothing if Key has just written them and
 * set FAfterKey. Calls in an order that JSON does not allow throw std::logic_error. Text gives the
 * result once all levels are closed.
 */
#include "host/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vb {

std::string TJsonWriter::Escape(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the control
    // character test below; as unsigned they are copied unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

void TJsonWriter::Indent() {
  // Two spaces per open level, so the End methods pop their level first to line the bracket up
  // with its opening line.
  FOut += '\n';
  FOut.append(FStack.size() * 2, ' ');
}

void TJsonWriter::BeforeValue() {
  // Key has already written the comma and the indentation, so the value follows on the same line.
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (FStack.empty()) {
    if (!FOut.empty()) throw std::logic_error("JSON: a second top-level value");
    return;
  }
  if (FStack.back().Object) throw std::logic_error("JSON: a value inside an object needs a key");
  if (!FStack.back().Empty) FOut += ',';
  FStack.back().Empty = false;
  Indent();
}

TJsonWriter& TJsonWriter::Key(const std::string& key) {
  // FAfterKey here means the previous key still has no value.
  if (FStack.empty() || !FStack.back().Object || FAfterKey)
    throw std::logic_error("JSON: a key outside an object");
  if (!FStack.back().Empty) FOut += ',';
  FStack.back().Empty = false;
  Indent();
  FOut += Escape(key) + ": ";
  FAfterKey = true;
  return *this;
}

TJsonWriter& TJsonWriter::BeginObject() {
  BeforeValue();
  // The bracket is written before the level is pushed, so it counts as a value of the parent.
  FOut += '{';
  FStack.push_back({true, true});
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray() {
  BeforeValue();
  FOut += '[';
  FStack.push_back({false, true});
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  if (FStack.empty() || !FStack.back().Object || FAfterKey) throw std::logic_error("JSON: unbalanced object");
  // Read before the level is popped. An empty object stays "{}" on one line, while one with
  // members gets its closing brace on a new line.
  const bool empty = FStack.back().Empty;
  FStack.pop_back();
  if (!empty) Indent();
  FOut += '}';
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  // FAfterKey needs no test: Key works only inside an object, and the value that opens an array
  // clears it.
  if (FStack.empty() || FStack.back().Object) throw std::logic_error("JSON: unbalanced array");
  const bool empty = FStack.back().Empty;
  FStack.pop_back();
  if (!empty) Indent();
  FOut += ']';
  return *this;
}

TJsonWriter& TJsonWriter::String(const std::string& value) {
  BeforeValue();
  FOut += Escape(value);
  return *this;
}

TJsonWriter& TJsonWriter::Number(double value) {
  BeforeValue();
  if (!std::isfinite(value)) {
    FOut += "null";
    return *this;
  }
  char buf[32];
  // Twelve significant digits: 0.1 gives "0.1", but 1234567890123 gives "1.23456789012e+12", so
  // exact whole numbers belong in Integer.
  std::snprintf(buf, sizeof buf, "%.12g", value);
  FOut += buf;
  return *this;
}

TJsonWriter& TJsonWriter::Integer(int64_t value) {
  BeforeValue();
  FOut += std::to_string(value);
  return *this;
}

TJsonWriter& TJsonWriter::Bool(bool value) {
  BeforeValue();
  FOut += value ? "true" : "false";
  return *this;
}

TJsonWriter& TJsonWriter::Null() {
  BeforeValue();
  FOut += "null";
  return *this;
}

const std::string& TJsonWriter::Text() const {
  // A writer that never got a value passes too and gives an empty text.
  if (!FStack.empty() || FAfterKey) throw std::logic_error("JSON: document not closed");
  return FOut;
}

}  // namespace vb
