/*
 * Turns a catalogue image into an index sorted by original text and answers lookups by binary
 * search. Parse copies the image and points every entry into that copy, so the views handed out
 * last only until the next Parse or Clear. The index is put in place after all descriptors have
 * passed their checks. Plural forms are split on demand, and the charset is read from the entry
 * with the empty original.
 */
#include "plugin/MoCatalogue.h"

#include <algorithm>
#include <cctype>

namespace vb {

namespace {

constexpr uint32_t kMagic = 0x950412deu;
constexpr uint32_t kMagicSwapped = 0xde120495u;

// Builds the value byte by byte, so neither alignment nor the machine's byte order matters. The
// bytes 95 04 12 DE read as 0xde120495, which marks a file whose words need swapping. The caller
// must have checked that four bytes exist at the offset.
uint32_t Word(std::string_view image, uint64_t offset, bool swapped) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(image.data()) + offset;
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  if (swapped) v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  return v;
}

std::string_view UpToZero(std::string_view s) noexcept {
  const size_t z = s.find('\0');
  return z == std::string_view::npos ? s : s.substr(0, z);
}

}  // namespace

void TMoCatalogue::Clear() noexcept {
  FEntries.clear();
  FImage.clear();
}

bool TMoCatalogue::Parse(std::string_view image) {
  Clear();
  // The five header words read below end at byte 20.
  if (image.size() < 20) return false;
  const uint32_t magic = Word(image, 0, false);
  if (magic != kMagic && magic != kMagicSwapped) return false;
  const bool swapped = magic == kMagicSwapped;
  const uint32_t revision = Word(image, 4, swapped);
  if ((revision >> 16) > 1) return false;  // a major revision this reader does not know
  const uint64_t n = Word(image, 8, swapped);
  const uint64_t originals = Word(image, 12, swapped);
  const uint64_t translations = Word(image, 16, swapped);
  const uint64_t size = image.size();
  // 64-bit arithmetic: none of these sums can wrap.
  if (originals + n * 8 > size || translations + n * 8 > size) return false;

  FImage.assign(image.begin(), image.end());
  const std::string_view img(FImage.data(), FImage.size());
  std::vector<TEntry> entries;
  // The table check above limits n to an eighth of the image size, so a false count cannot ask for
  // a huge allocation.
  entries.reserve(n);
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t ol = Word(img, originals + i * 8, swapped), oo = Word(img, originals + i * 8 + 4, swapped);
    const uint64_t tl = Word(img, translations + i * 8, swapped),
                   to = Word(img, translations + i * 8 + 4, swapped);
    // Must come before substr, which throws when its start lies past the end.
    if (oo + ol > size || to + tl > size) {
      Clear();
      return false;
    }
    // The key stops at the first zero byte, so a plural entry "file\0files" is found under "file".
    entries.push_back({UpToZero(img.substr(oo, ol)), img.substr(to, tl)});
  }
  // Files from msgfmt are sorted already; a hostile one may not be.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntry& a, const TEntry& b) { return a.Original < b.Original; });
  FEntries = std::move(entries);
  return true;
}

// Among duplicate originals the first in the file wins: the sort was stable and lower_bound stops
// at the first match.
const std::string_view* TMoCatalogue::Find(std::string_view original) const noexcept {
  auto it = std::lower_bound(FEntries.begin(), FEntries.end(), original,
                             [](const TEntry& e, std::string_view key) { return e.Original < key; });
  if (it == FEntries.end() || it->Original != original || it->Translation.empty()) return nullptr;
  return &it->Translation;
}

// Walks the forms one by one: in "a\0b\0c", index 1 gives "b" and index 3 runs out and returns
// false. On false, out is left untouched.
bool TMoCatalogue::FindForm(std::string_view singular, int32_t index, std::string_view& out) const noexcept {
  const std::string_view* all = Find(singular);
  if (!all || index < 0) return false;
  std::string_view rest = *all;
  for (int32_t i = 0;; ++i) {
    const size_t z = rest.find('\0');
    if (i == index) {
      out = z == std::string_view::npos ? rest : rest.substr(0, z);
      return true;
    }
    if (z == std::string_view::npos) return false;
    rest.remove_prefix(z + 1);
  }
}

// The empty string sorts before all others, so looking at the front entry is enough.
std::string_view TMoCatalogue::Header() const noexcept {
  if (FEntries.empty() || !FEntries.front().Original.empty()) return {};
  return UpToZero(FEntries.front().Translation);
}

// The search runs on a lower-cased copy whose positions match the original byte for byte, so the
// name is returned in its own case. In "Content-Type: text/plain; charset=UTF-8" the name starts
// at 34 and ends before 39. The first Content-Type line decides, even without a charset.
std::string TMoCatalogue::Charset() const {
  const std::string_view header = Header();
  size_t line = 0;
  while (line < header.size()) {
    size_t end = header.find('\n', line);
    if (end == std::string_view::npos) end = header.size();
    std::string lower(header.substr(line, end - line));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("content-type:", 0) == 0) {
      const size_t at = lower.find("charset=");
      if (at == std::string::npos) return {};
      const size_t from = at + 8;
      size_t to = from;
      while (to < lower.size() && !std::isspace(static_cast<unsigned char>(lower[to])) && lower[to] != ';')
        ++to;
      return std::string(header.substr(line + from, to - from));
    }
    line = end + 1;
  }
  return {};
}

// Case is ignored but the hyphen is required: "UTF-8" passes, while "utf8" or a missing header
// does not.
bool TMoCatalogue::IsUtf8() const {
  std::string cs = Charset();
  for (char& c : cs) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return cs == "utf-8";
}

}  // namespace vb
