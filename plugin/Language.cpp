#include "plugin/Language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plugin/PlugOS.h"

namespace vb {

namespace {

// Catalogues are small; anything larger is not one of ours and is not read whole.
constexpr std::uintmax_t kCatalogueSizeLimit = 16u << 20;

bool SameText(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::error_code ec;
  const auto p = PathOf(path);
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  const auto size = std::filesystem::file_size(p, ec);
  if (ec || size > kCatalogueSizeLimit) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

void DefaultMessage(const std::string& title, const std::string& text) { os::ShowMessage(title, text); }

}  // namespace

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes the sequence at s[i]: the code point, or U+FFFD for an invalid sequence, of
// which one byte is taken. Answers the number of bytes taken.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp) noexcept {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  uint32_t minimum = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, minimum = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, minimum = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, minimum = 0x10000;
  }
  bool ok = len != 0 && i + len <= s.size();
  for (size_t k = 1; ok && k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) ok = false;
    cp = (cp << 6) | (cc & 0x3F);
  }
  ok = ok && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  if (ok) return len;
  cp = kReplacement;
  return 1;
}

}  // namespace

std::string SanitizeUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    const size_t len = DecodeUtf8(s, i, cp);
    if (len == 1 && static_cast<unsigned char>(s[i]) >= 0x80)  // an invalid sequence's first byte
      out += "\xEF\xBF\xBD";
    else
      out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

size_t Utf8ToUtf16Into(std::string_view s, char16_t* out, size_t capacity) noexcept {
  if (!out || capacity == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    i += DecodeUtf8(s, i, cp);
    const size_t units = cp >= 0x10000 ? 2 : 1;
    if (n + units >= capacity) break;
    if (units == 2) {
      cp -= 0x10000;
      out[n++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[n++] = static_cast<char16_t>(cp);
    }
  }
  out[n] = 0;
  return n;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  // A UTF-8 text never has fewer bytes than its UTF-16 form has units.
  std::u16string out(s.size(), u'\0');
  out.resize(Utf8ToUtf16Into(s, out.data(), out.size() + 1));
  return out;
}

// --- TTextDomain ----------------------------------------------------------------------
void TTextDomain::SetPlace(const std::string& folder, const std::string& code) {
  FFolder = folder;
  FCode = code;
  FLoaded = false;
  FOff = false;
  FCatalogue.Clear();
}

std::string TTextDomain::CataloguePath(const std::string& code) const {
  if (FFolder.empty()) return {};
  std::string path = FFolder;
  if (path.back() != '\\' && path.back() != '/') path += os::kPathSeparator;
  path += code;
  path += os::kPathSeparator;
  path += "LC_MESSAGES";
  path += os::kPathSeparator;
  path += FName + ".mo";
  return path;
}

void TTextDomain::LoadCatalogue() {
  FLoaded = true;
  FOff = true;  // until a good catalogue is in place
  // An empty folder means the host named none: no catalogue, rather than a
  // relative path that would depend on the host's working folder.
  if (FFolder.empty() || FCode.empty()) return;
  std::string file = CataloguePath(FCode);
  std::string image;
  if (!ReadWholeFile(file, image)) {
    if (FCode.size() <= 2) return;
    file = CataloguePath(FCode.substr(0, 2));
    if (!ReadWholeFile(file, image)) return;
  }
  if (!FCatalogue.Parse(image)) return;  // damaged: as if missing
  if (!FCatalogue.IsUtf8()) {
    FCatalogue.Clear();
    Translations().Message("Localization problem", "The translation for the language code " + FCode +
                                                       " (in " + file +
                                                       ") does not have charset=utf-8 in its Content-Type. "
                                                       "Translations are turned off.");
    return;
  }
  FOff = false;
}

std::string TTextDomain::Translate(const std::string& text) {
  if (FOff || text.size() == 1) return text;
  if (FTranslator) {
    if (text.size() > FWork.size()) FWork.resize(text.size() + 256);
    FWork[0] = 0;
    FTranslator->Operations->Translate(FTranslator, text.c_str(), FWork.data(),
                                       static_cast<int32_t>(FWork.size() - 1));
    FWork.back() = 0;  // a translator that fills the whole buffer still ends here
    return SanitizeUtf8(std::string_view(FWork.data()));
  }
  if (!FLoaded) LoadCatalogue();
  if (FOff) return text;
  const std::string_view* t = FCatalogue.Find(text);
  if (!t) return text;
  const size_t z = t->find('\0');
  return SanitizeUtf8(z == std::string_view::npos ? *t : t->substr(0, z));
}

// --- TTranslationService --------------------------------------------------------------
TTranslationService::TTranslationService() { Reset(); }

void TTranslationService::Reset() {
  FDomains.clear();
  FDomains.push_back(std::make_unique<TTextDomain>("Default"));
  FLanguage.clear();
  FFolder.clear();
}

TTextDomain& TTranslationService::Domain(std::string_view name) {
  for (auto& d : FDomains)
    if (SameText(d->Name(), name)) return *d;
  FDomains.push_back(std::make_unique<TTextDomain>(std::string(name)));
  FDomains.back()->SetPlace(FFolder, FLanguage);
  return *FDomains.back();
}

void TTranslationService::UseLanguage(const std::string& folder, std::string code) {
  if (code.empty()) {
    const char* lang = std::getenv("LANG");
    if (lang && *lang) {
      code = lang;
    } else {
      code = os::UserLocaleName();
      if (code == "no" || code.rfind("no_", 0) == 0) code = "nb" + code.substr(2);
    }
  }
  const size_t dot = code.find('.');
  if (dot != std::string::npos) code.erase(dot);
  FLanguage = code;
  FFolder = folder;
  for (auto& d : FDomains) d->SetPlace(folder, code);
}

void TTranslationService::Message(const std::string& title, const std::string& text) const {
  (FMessage ? FMessage : DefaultMessage)(title, text);
}

TTranslationService& Translations() {
  static TTranslationService service;
  return service;
}

void UseLanguage(const std::string& folder, const std::string& code) {
  Translations().UseLanguage(folder, code);
}

std::string TranslateText(const std::string& text) { return Translations().DefaultDomain().Translate(text); }

void SetHostTranslator(TTranslatorView* translator) noexcept {
  Translations().DefaultDomain().SetTranslator(translator);
}

int32_t PluralIndex(std::string_view language, int64_t n) noexcept {
  const std::string_view l = language.substr(0, 2);
  if (n < 0) n = -n;
  if (l == "ja" || l == "zh" || l == "ko" || l == "vi" || l == "th" || l == "id" || l == "tr") return 0;
  if (l == "fr") return n > 1 ? 1 : 0;
  if (l == "ru" || l == "uk" || l == "be" || l == "sr" || l == "hr" || l == "bs") {
    if (n % 10 == 1 && n % 100 != 11) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
    return 2;
  }
  if (l == "pl") {
    if (n == 1) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
    return 2;
  }
  if (l == "cs" || l == "sk") return n == 1 ? 0 : (n >= 2 && n <= 4) ? 1 : 2;
  return n == 1 ? 0 : 1;
}

}  // namespace vb
