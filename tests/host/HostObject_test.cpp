/*
 * Drives a THost through the function tables that a plug-in would use: those of the object view,
 * the path manager and the translator. Each test fills a THostConfig, builds the host from it,
 * calls through the tables and checks the answers, and in part also the host's record of the
 * calls. Records pile up in call order, so a call added or moved in the first test shifts the
 * counts and indices at its end.
 */
#include "host/HostObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vb {
namespace {

intptr_t Ask(THost& h, int32_t code, intptr_t index = 0, intptr_t value = 0) {
  THostObjectView* v = h.Object();
  return v->Operations->HostRequest(v, 77, code, index, value);
}

TEST(HostObject, AnswersEveryRequestAndRecordsIt) {
  THostConfig c;
  c.CatalogueFolder = "C:\\Catalogues";
  c.MenuEntries = {{"First", 0}, {"Second", hmDisabled | hmChecked}};
  c.TextQueryAnswer = "test host";
  THost h(c);
  EXPECT_EQ(h.Object()->AppWindow, h.MainWindow());
  EXPECT_NE(h.MainWindow(), 0) << "the main window needs the Wine session's display";
  EXPECT_EQ(Ask(h, hrMainWindow), h.MainWindow());
  EXPECT_STREQ(reinterpret_cast<const char*>(Ask(h, hrTextQuery)), "test host");
  // The last argument picks the entry, counted from 0; with two entries, 2 and -1 are out of range
  // and answer 0.
  auto* first = reinterpret_cast<const THostMenuEntry*>(Ask(h, hrMenuEntry, 1, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->Caption, "First");
  auto* second = reinterpret_cast<const THostMenuEntry*>(Ask(h, hrMenuEntry, 1, 1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Flags, hmDisabled | hmChecked);
  EXPECT_EQ(Ask(h, hrMenuEntry, 1, 2), 0);
  EXPECT_EQ(Ask(h, hrMenuEntry, 1, -1), 0);
  EXPECT_EQ(Ask(h, hrConstructStart), 0);
  EXPECT_EQ(Ask(h, 12345), 0);
  const std::u16string message = u"boom \u00e9";
  Ask(h, hrException, reinterpret_cast<intptr_t>(message.c_str()), reinterpret_cast<intptr_t>(u""));
  h.Object()->Operations->ParamEdited(h.Object(), 77, 1, 300);
  h.Object()->Operations->ShowHintText(h.Object(), 77, "Volume: 0.0 dB");
  EXPECT_EQ(h.LastHint(), "Volume: 0.0 dB");
  // The four menu requests include the two that were answered with 0. All nine Ask calls match
  // when the code is -1, and ParamEdited and ShowHintText bring the records to 11, so the
  // exception is r[8] and the edit r[9].
  EXPECT_EQ(h.Count(TRecordKind::Request, hrMenuEntry), 4u);
  EXPECT_EQ(h.Count(TRecordKind::Request, -1, 77), 9u);
  const auto r = h.Records();
  ASSERT_EQ(r.size(), 11u);
  // The message went in as UTF-16 and is recorded as UTF-8: U+00E9 becomes the bytes C3 A9.
  EXPECT_EQ(r[8].Text, "boom \xc3\xa9");
  EXPECT_EQ(r[9].Kind, TRecordKind::ParamEdited);
  EXPECT_EQ(r[9].Value, 300);
}

TEST(HostObject, PathManagerNamesTheCatalogueFolderOnlyForItsKind) {
  THostConfig c;
  c.CatalogueFolder = "C:\\Velkan\\Locale";
  THost h(c);
  auto* pm = reinterpret_cast<TPathManagerView*>(Ask(h, hrPathManager));
  ASSERT_EQ(pm, h.PathManager());
  char buf[kLookupPathBufferSize] = {};
  EXPECT_EQ(pm->Operations->LookupPath(pm, pkCatalogueFolder, nullptr, 0, 4, buf), 1);
  EXPECT_STREQ(buf, "C:\\Velkan\\Locale\\");
  // Cleared so that the next check can't pass on the text of the lookup before.
  buf[0] = 0;
  EXPECT_EQ(pm->Operations->LookupPath(pm, pkCatalogueFolder, "de", 0, 4, buf), 1);
  EXPECT_STREQ(buf, "C:\\Velkan\\Locale\\de");
  buf[0] = 0;
  EXPECT_EQ(pm->Operations->LookupPath(pm, 1040, nullptr, 0, 4, buf), 0);
  EXPECT_EQ(buf[0], 0);
  // A path that would not fit the plug-in's buffer is refused, not cut.
  const std::string longSub(1100, 'x');
  EXPECT_EQ(pm->Operations->LookupPath(pm, pkCatalogueFolder, longSub.c_str(), 0, 4, buf), 0);
  EXPECT_EQ(buf[0], 0);
  // Without a folder the lookup fails.
  THost none;
  auto* pm2 = none.PathManager();
  EXPECT_EQ(pm2->Operations->LookupPath(pm2, pkCatalogueFolder, nullptr, 0, 4, buf), 0);
  // A slot outside the contract is recorded as a fault of the caller.
  reinterpret_cast<intptr_t (*)(TPathManagerView*)>(pm->Operations->Other[3])(pm);
  // The number of the slot, 3, is recorded in place of a request code.
  EXPECT_EQ(h.Count(TRecordKind::Unexpected, 3), 1u);
}

TEST(HostObject, TranslatorFitsItsAnswerIntoTheCapacity) {
  THostConfig c;
  c.Translations = {{"Volume", "Lautst\xc3\xa4rke"}};
  THost h(c);
  auto* t = reinterpret_cast<TTranslatorView*>(Ask(h, hrTranslator));
  ASSERT_EQ(t, h.Translator());
  // The capacity leaves out the closing zero: 31 for 32 bytes, and a capacity of 0 still gets an
  // empty string written.
  char buf[32];
  t->Operations->Translate(t, "Volume", buf, 31);
  EXPECT_STREQ(buf, "Lautst\xc3\xa4rke");
  t->Operations->Translate(t, "Balance", buf, 31);
  EXPECT_STREQ(buf, "Balance");
  // 7 bytes would split the two-byte letter: it is left out whole.
  t->Operations->Translate(t, "Volume", buf, 7);
  EXPECT_STREQ(buf, "Lautst");
  t->Operations->Translate(t, "Volume", buf, 0);
  EXPECT_STREQ(buf, "");
  c.OfferTranslator = false;
  THost without(c);
  EXPECT_EQ(Ask(without, hrTranslator), 0);
}

}  // namespace
}  // namespace vb
