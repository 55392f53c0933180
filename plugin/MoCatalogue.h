#pragma once
// Reader of GNU message catalogues (".mo" files made by msgfmt).
//
// Glossary: a catalogue holds N pairs of strings. The header gives the magic
// 0x950412de (in the file's byte order, which is how the order is detected), a
// revision, N, and the offsets of two tables of N descriptors (length, offset):
// the original strings and their translations. The translation of the empty
// original is the header text ("Content-Type: text/plain; charset=UTF-8" ...).
// A plural entry's original is "singular\0plural" and its translation holds the
// forms separated by zero bytes; a context is "context\004original".
//
// Trust: none. The file may be truncated or hostile; every length and offset is
// checked against the image before use, and nothing is read outside it. The
// optional hash table is ignored (lookups use a sorted index built here), so a
// damaged hash table cannot mislead the reader. Parsing costs one copy of the
// image and an index of N entries.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vb {

// The entries are views into the catalogue's own copy of the image, so a catalogue can
// be moved (the copy's buffer moves with it) but not copied.
class TMoCatalogue {
 public:
  TMoCatalogue() = default;
  TMoCatalogue(const TMoCatalogue&) = delete;
  TMoCatalogue& operator=(const TMoCatalogue&) = delete;
  TMoCatalogue(TMoCatalogue&&) noexcept = default;
  TMoCatalogue& operator=(TMoCatalogue&&) noexcept = default;

  // Parses an image. False (and an empty catalogue) when it is not a catalogue
  // or any descriptor points outside the image.
  bool Parse(std::string_view image);
  void Clear() noexcept;

  // The translation (the first form of a plural entry) or nullptr when the
  // original has no entry. An empty translation counts as no entry, as in gettext.
  [[nodiscard]] const std::string_view* Find(std::string_view original) const noexcept;
  // The plural form `index` of an entry whose singular original is given.
  [[nodiscard]] bool FindForm(std::string_view singular, int32_t index, std::string_view& out) const noexcept;

  [[nodiscard]] std::string_view Header() const noexcept;
  // The charset named in the header's Content-Type line, or empty.
  [[nodiscard]] std::string Charset() const;
  [[nodiscard]] bool IsUtf8() const;
  [[nodiscard]] size_t Count() const noexcept { return FEntries.size(); }

 private:
  struct TEntry {
    std::string_view Original;     // up to the first zero byte
    std::string_view Translation;  // every form, zero bytes included
  };
  std::vector<char> FImage;      // a vector keeps its buffer when moved, unlike a short string
  std::vector<TEntry> FEntries;  // sorted by Original
};

}  // namespace vb
