// libFuzzer target for the message-catalogue reader: any byte string is parsed,
// and every lookup on what was accepted stays inside the image.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugin/MoCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vb::TMoCatalogue cat;
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  if (cat.Parse(image)) {
    (void)cat.IsUtf8();
    (void)cat.Find("Centered");
    (void)cat.Find("");
    std::string_view form;
    (void)cat.FindForm("%d knob", 1, form);
    // Look up a key taken from the input itself, so found entries are exercised too.
    if (size > 40) (void)cat.Find(image.substr(28, 8));
  }
  return 0;
}
