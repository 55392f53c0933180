/*
 * Checks text translation from catalogue files to the finished string. The fixture tests go
 * through the one Translations() object: UseLanguage selects a folder and language code, then
 * TranslateText asks the host's translator if one is set, otherwise the catalogue, and otherwise
 * gives back the source text. That object outlives a test, so the fixture resets it on both sides.
 * The glibc comparison parses a catalogue directly, and the last two tests call the UTF-8 and
 * plural helpers with no set-up.
 */
#include "plugin/Language.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/SoundProcs.h"
#include "tests/plugin/TestHost.h"
#include "util/Utf8.h"

namespace vb {
namespace {

// Must end with a separator, since language folders are appended to it directly.
const std::string kLocale = VB_TEST_LOCALE_DIR;

// Title and text of the messages raised since SetUp emptied it, so a count concerns one test only.
std::vector<std::pair<std::string, std::string>> GMessages;
void Capture(const std::string& title, const std::string& text) { GMessages.emplace_back(title, text); }

class LanguageLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    Translations().Reset();
    Translations().SetMessageProc(Capture);
    GMessages.clear();
  }
  void TearDown() override {
    Translations().Reset();
    Translations().SetMessageProc(nullptr);
  }
};

TEST_F(LanguageLayer, CatalogueTranslationsAndFallbackToTheFirstTwoLetters) {
  UseLanguage(kLocale, "de_DE.UTF-8");
  EXPECT_EQ(Translations().Language(), "de_DE");  // cut at the first "."
  EXPECT_EQ(TranslateText("Centered"), "Mittig");
  EXPECT_EQ(TranslateText("Volume"), "Lautstärke");
  EXPECT_EQ(TranslateText("Untranslated here"), "Untranslated here");
  EXPECT_EQ(TranslateText("Not in the catalogue"), "Not in the catalogue");
  // The sign picks the side and the magnitude becomes the percentage: -0.5 gives 50 and the
  // left-hand text, which the passed translator turns into "links".
  EXPECT_EQ(PanText(-0.5, TranslateText), "50% links");
  EXPECT_EQ(PanText(1.0, TranslateText), "100% rechts");
  EXPECT_TRUE(GMessages.empty());
  // Domains are matched without regard to case; "Default" always exists.
  EXPECT_EQ(&Translations().Domain("DEFAULT"), &Translations().DefaultDomain());
  // A named domain reads its own file, VelkanTest.mo, from the same language's folder.
  EXPECT_EQ(Translations().Domain("VelkanTest").Translate("Centered"), "Mittig");
}

TEST_F(LanguageLayer, BigEndianCatalogueReadsTheSame) {
  UseLanguage(kLocale, "be");
  EXPECT_EQ(TranslateText("Centered"), "Mittig");
  EXPECT_EQ(TranslateText("%d%% right"), "%d%% rechts");
}

TEST_F(LanguageLayer, NonUtf8CatalogueIsTurnedOffWithAMessage) {
  UseLanguage(kLocale, "xx");
  EXPECT_EQ(TranslateText("Centered"), "Centered");
  // Counted after a lookup, so the check holds whether the message comes at loading or at first
  // use.
  ASSERT_EQ(GMessages.size(), 1u);
  EXPECT_EQ(GMessages[0].first, "Localization problem");
  EXPECT_EQ(GMessages[0].second, "The translation for the language code xx (in " + kLocale +
                                     "xx/LC_MESSAGES/Default.mo) does not have charset=utf-8 in its "
                                     "Content-Type. Translations are turned off.");
  EXPECT_TRUE(Translations().DefaultDomain().SwitchedOff());
  EXPECT_EQ(TranslateText("Centered"), "Centered");
  EXPECT_EQ(GMessages.size(), 1u);  // said once
}

TEST_F(LanguageLayer, MissingCatalogueOrFolderIsSilent) {
  // Three ways to find nothing: a real folder without this language, a folder that does not exist,
  // and no folder at all.
  for (const std::string& folder : {kLocale, std::string("/nonexistent/"), std::string()}) {
    UseLanguage(folder, "fr_FR");
    EXPECT_EQ(TranslateText("Centered"), "Centered");
  }
  UseLanguage(kLocale.substr(0, kLocale.size() - 1), "de");  // folder without a trailing separator
  EXPECT_EQ(TranslateText("Centered"), "Mittig");
  EXPECT_TRUE(GMessages.empty());
}

TEST_F(LanguageLayer, EmptyCodeComesFromLang) {
  const char* old = std::getenv("LANG");
  // Copied before setenv, which may invalidate the pointer getenv returned; afterwards old only
  // tells an unset variable from an empty one.
  const std::string saved = old ? old : "";
  setenv("LANG", "de_CH.UTF-8", 1);
  UseLanguage(kLocale, "");
  EXPECT_EQ(Translations().Language(), "de_CH");
  EXPECT_EQ(TranslateText("Centered"), "Mittig");
  if (old)
    setenv("LANG", saved.c_str(), 1);
  else
    unsetenv("LANG");
}

TEST_F(LanguageLayer, HostTranslatorTakesPrecedenceAndItsBufferGrows) {
  vbtest::TTestTranslator t;
  t.Texts["Centered"] = "Au centre";
  UseLanguage(kLocale, "de");
  SetHostTranslator(&t.View);
  EXPECT_EQ(TranslateText("Centered"), "Au centre");
  EXPECT_EQ(TranslateText("x"), "x");  // one character: never asked
  ASSERT_EQ(t.Asked.size(), 1u);
  EXPECT_EQ(t.LastCapacity, 1023);
  const std::string longText(3000, 'a');
  EXPECT_EQ(TranslateText(longText), longText);
  // The buffer becomes the text's 3000 bytes plus 256, and the host is told one less, 3255.
  EXPECT_EQ(Translations().DefaultDomain().WorkBufferSize(), 3256u);
  EXPECT_EQ(t.LastCapacity, 3255);
  t.Texts["Volume"] = "\xFF\xFEVol";  // not UTF-8: repaired, never passed on broken
  EXPECT_EQ(TranslateText("Volume"), "\xEF\xBF\xBD\xEF\xBF\xBDVol");
  // The catalogue loaded before the host's translator was set is still there and answers again.
  SetHostTranslator(nullptr);
  EXPECT_EQ(TranslateText("Centered"), "Mittig");
}

// The one-character rule counts characters, not bytes: a single letter of any length in
// UTF-8 is its own translation, two characters are asked for, and so is a cut sequence
// (two bytes that are no character: two characters once repaired).
TEST_F(LanguageLayer, OneCharacterTextsAreNeverSentWhateverTheirByteLength) {
  vbtest::TTestTranslator t;
  UseLanguage(kLocale, "de");
  SetHostTranslator(&t.View);
  // An unknown text comes back as it was sent, apart from repair. The literal is split before "b"
  // because a hex escape would take that letter as another digit.
  const struct {
    const char* text;
    bool asked;
    const char* answer;
  } cases[] = {
      {"x", false, "x"},
      {"\xC3\xA4", false, "\xC3\xA4"},                  // ä, 2 bytes
      {"\xE2\x82\xAC", false, "\xE2\x82\xAC"},          // €, 3 bytes
      {"\xF0\x9F\x8E\xB5", false, "\xF0\x9F\x8E\xB5"},  // a note, 4 bytes
      {"ab", true, "ab"},
      {"\xC3\xA4"
       "b",
       true,
       "\xC3\xA4"
       "b"},
      {"\xE2\x82", true, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    t.Asked.clear();
    EXPECT_EQ(TranslateText(c.text), c.answer) << c.text;
    EXPECT_EQ(t.Asked.size(), c.asked ? 1u : 0u) << c.text;
  }
  SetHostTranslator(nullptr);
}

// Our reader against glibc's gettext on the same msgfmt-made file.
TEST_F(LanguageLayer, AgreesWithGlibcGettext) {
  // glibc ignores LANGUAGE while the locale is plain "C", so another one has to be in force before
  // the lookups.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  setenv("LANGUAGE", "de", 1);
  bindtextdomain("VelkanTest", kLocale.c_str());
  // Makes gettext return UTF-8 whatever the locale's own encoding, so the bytes can be compared.
  bind_textdomain_codeset("VelkanTest", "UTF-8");
  std::ifstream in(kLocale + "de/LC_MESSAGES/VelkanTest.mo", std::ios::binary);
  std::stringstream image;
  image << in.rdbuf();
  TMoCatalogue cat;
  ASSERT_TRUE(cat.Parse(image.str()));
  const char* ids[] = {"Centered", "%d%% left",     "%d%% right", "Volume", "Untranslated here",
                       "Reset",    "menu\004Reset", "Absent",     "%d knob"};
  for (const char* id : ids) {
    const std::string_view* ours = cat.Find(id);
    // Plural forms lie in one entry separated by zero bytes; cutting at the first gives the form
    // dgettext returns. An absent entry becomes the id itself, as in gettext.
    const std::string mine = ours ? std::string(ours->substr(0, ours->find('\0'))) : std::string(id);
    EXPECT_EQ(mine, dgettext("VelkanTest", id)) << id;
  }
  for (int64_t n : {0, 1, 2, 5, 21}) {
    std::string_view form;
    // PluralIndex works from the language code, dngettext from the catalogue's header, so this
    // also checks that both rules agree: 1 takes form 0, while 0, 2, 5 and 21 take form 1.
    ASSERT_TRUE(cat.FindForm("%d knob", PluralIndex("de", n), form));
    EXPECT_EQ(std::string(form),
              dngettext("VelkanTest", "%d knob", "%d knobs", static_cast<unsigned long>(n)));
  }
  EXPECT_TRUE(cat.IsUtf8());
  unsetenv("LANGUAGE");
  std::setlocale(LC_ALL, "C");
}

TEST(Utf8, SanitizeAndWiden) {
  EXPECT_EQ(SanitizeUtf8("plain"), "plain");
  EXPECT_EQ(SanitizeUtf8("Lautst\xC3\xA4rke"), "Lautst\xC3\xA4rke");
  EXPECT_EQ(SanitizeUtf8("\xC3"), "\xEF\xBF\xBD");                                  // truncated
  EXPECT_EQ(SanitizeUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
  EXPECT_EQ(SanitizeUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  // Seven bytes become four units, since the note lies above U+FFFF and needs the surrogate pair
  // D83C DFB5.
  EXPECT_EQ(Utf8ToUtf16("a\xC3\xA4\xF0\x9F\x8E\xB5"), std::u16string(u"a\u00E4\U0001F3B5"));
}

TEST(PluralIndex, Languages) {
  EXPECT_EQ(PluralIndex("en", 1), 0);
  EXPECT_EQ(PluralIndex("en", 2), 1);
  EXPECT_EQ(PluralIndex("fr_FR", 1), 0);
  // French counts zero as singular, where English takes the plural.
  EXPECT_EQ(PluralIndex("fr", 0), 0);
  EXPECT_EQ(PluralIndex("ja", 7), 0);
  // Russian goes by the last digits: 21 ends in 1 and takes form 0, 23 ends in 3 and takes form 1,
  // but 11 is an exception and takes form 2.
  EXPECT_EQ(PluralIndex("ru", 21), 0);
  EXPECT_EQ(PluralIndex("ru", 23), 1);
  EXPECT_EQ(PluralIndex("ru", 11), 2);
  EXPECT_EQ(PluralIndex("pl", 22), 1);
  EXPECT_EQ(PluralIndex("pl", 25), 2);
}

}  // namespace
}  // namespace vb
