/*
 * Translates texts through named domains, all held by one process-wide service. UseLanguage
 * settles the language code and hands it with the folder to each domain, which drops its catalogue
 * and loads the new one only at its next lookup. TranslateText asks the default domain, where a
 * host translator takes the place of the catalogue. A domain whose catalogue cannot be used
 * switches itself off and returns texts unchanged until it is given a place again. Nothing here
 * locks the shared state.
 */
#include "plugin/Language.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "plugin/PlugOS.h"
#include "util/Utf8.h"

namespace vb {

namespace {

// Catalogues are small; anything larger is not one of ours and is not read whole.
constexpr std::uintmax_t kCatalogueSizeLimit = 16u << 20;

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter: std::tolower is undefined for a negative char.
bool SameText(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Going through u8string makes the path decode the bytes as UTF-8; a plain std::string would be
// read in the system's code page on Windows.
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
  // Keeps just the bytes that arrived, in case the file shrank after its size was taken. A short
  // read still counts as success, and Parse judges the content.
  out.resize(static_cast<size_t>(in.gcount()));
  return true;
}

void DefaultMessage(const std::string& title, const std::string& text) { os::ShowMessage(title, text); }

}  // namespace

// --- TTextDomain ----------------------------------------------------------------------
void TTextDomain::SetPlace(const std::string& folder, const std::string& code) {
  FFolder = folder;
  FCode = code;
  FLoaded = false;
  // A domain that switched itself off gets another try at the new place.
  FOff = false;
  FCatalogue.Clear();
}

// With folder "C:\Lang", code "de", name "Default" and a backslash as separator, this gives
// "C:\Lang\de\LC_MESSAGES\Default.mo". A separator already ending the folder is not doubled.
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
  // Every early return below leaves the domain off, so a missing or damaged file is not opened
  // again at each lookup.
  FOff = true;  // until a good catalogue is in place
  // An empty folder means the host named none: no catalogue, rather than a
  // relative path that would depend on the host's working folder.
  if (FFolder.empty() || FCode.empty()) return;
  std::string file = CataloguePath(FCode);
  std::string image;
  if (!ReadWholeFile(file, image)) {
    // A regional code falls back to its language: "pt_BR" is tried first, then "pt". A code of two
    // characters or fewer has nothing shorter to try.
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

// FOff is tested before the translator, so a domain that is off does not call it either. With a
// translator set, the catalogue is neither loaded nor searched.
std::string TTextDomain::Translate(const std::string& text) {
  // One character, not one byte: a single accented letter is not sent either.
  if (FOff || Utf8Length(text) == 1) return text;
  if (FTranslator) {
    // The buffer only grows: a text of 2000 bytes makes it 2256. Its last byte is held back from
    // the size passed on, and the zero at the front makes the result empty if the translator
    // writes nothing.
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
  // A plural entry holds its forms separated by zero bytes, and only the first is wanted here:
  // "Datei\0Dateien" gives "Datei".
  const size_t z = t->find('\0');
  return SanitizeUtf8(z == std::string_view::npos ? *t : t->substr(0, z));
}

// --- TTranslationService --------------------------------------------------------------
TTranslationService::TTranslationService() { Reset(); }

// DefaultDomain takes the front element unchecked, so "Default" is put back at once. References
// obtained from Domain before this call dangle afterwards. The message procedure is kept.
void TTranslationService::Reset() {
  FDomains.clear();
  FDomains.push_back(std::make_unique<TTextDomain>("Default"));
  FLanguage.clear();
  FFolder.clear();
}

TTextDomain& TTranslationService::Domain(std::string_view name) {
  for (auto& d : FDomains)
    if (SameText(d->Name(), name)) return *d;
  // The domains are held by pointer, so references given out earlier survive the vector's growth.
  // The new one takes the current folder and language, as if it had been there at the last
  // UseLanguage.
  FDomains.push_back(std::make_unique<TTextDomain>(std::string(name)));
  FDomains.back()->SetPlace(FFolder, FLanguage);
  return *FDomains.back();
}

// An empty code is replaced by LANG, or by the user's locale when LANG is unset or empty. Only the
// locale's Norwegian code is rewritten: "no_NO" becomes "nb_NO".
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
  // Cuts the encoding suffix: "de_DE.UTF-8" becomes "de_DE".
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
  // The last digit decides, except for the teens: 21 gives 0, 22 gives 1, while 11, 12 and 25 give
  // 2.
  if (l == "ru" || l == "uk" || l == "be" || l == "sr" || l == "hr" || l == "bs") {
    if (n % 10 == 1 && n % 100 != 11) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
    return 2;
  }
  // Unlike the group above, only 1 itself takes the first form: 21 gives 2, 22 gives 1.
  if (l == "pl") {
    if (n == 1) return 0;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
    return 2;
  }
  if (l == "cs" || l == "sk") return n == 1 ? 0 : (n >= 2 && n <= 4) ? 1 : 2;
  return n == 1 ? 0 : 1;
}

}  // namespace vb
