/*
 * Tests the built-in toolkit texts in every supported locale, the normalisation of locale tags,
 * and the shared ToolkitLocale that decides which translation builtinText returns. The first two
 * tests walk every key from 0 to kBuiltinTextCount across kSupportedLocales. The last sets the
 * singleton locale through setLocale and expects a listener to hear only real changes.
 */
#include "toolkit/ui/builtin_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "toolkit/ui/toolkit_locale.h"

namespace vdl::tk {
namespace {

TEST(BuiltinTextsTest, EveryTextExistsInEveryLocale) {
  // Keys are plain ints cast to BuiltinText, so these loops reach every text only while the enum
  // runs contiguously from 0 to kBuiltinTextCount - 1.
  for (int key = 0; key < kBuiltinTextCount; ++key) {
    for (std::string_view locale : kSupportedLocales) {
      const std::string_view text = builtinText(static_cast<BuiltinText>(key), locale);
      // The trace names the locale and key number, so a failure inside the nested loops points at
      // the exact text.
      SCOPED_TRACE(std::string(locale) + " #" + std::to_string(key));
      EXPECT_FALSE(text.empty());
      // Menu labels interpret '_' as a mnemonic marker.
      EXPECT_EQ(text.find('_'), std::string_view::npos) << text;
      EXPECT_NE(text.front(), ' ');
      EXPECT_NE(text.back(), ' ');
    }
  }
}

TEST(BuiltinTextsTest, TextsAreTranslatedNotCopied) {
  // Within one locale no two texts collide (OK and Cancel, Cut and Copy...).
  for (std::string_view locale : kSupportedLocales) {
    // The set is fresh for each locale: a word may appear in two languages, and only collisions
    // inside one locale count.
    std::set<std::string_view> seen;
    for (int key = 0; key < kBuiltinTextCount; ++key) {
      const auto text = builtinText(static_cast<BuiltinText>(key), locale);
      // insert(...).second is false when the same text was already seen in this locale, and the
      // message then names it.
      EXPECT_TRUE(seen.insert(text).second) << locale << ": " << text;
    }
  }
  // Spot checks that each locale gets its own wording and not a copy of another language, e.g.
  // pt-PT and pt-BR share no entry here.
  const std::tuple<BuiltinText, const char*, const char*> rows[] = {
      {BuiltinText::datePickerCancel, "en", "Cancel"}, {BuiltinText::datePickerCancel, "de", "Abbrechen"},
      {BuiltinText::back, "pt-PT", "Voltar"},          {BuiltinText::back, "fr", "Retour"},
      {BuiltinText::paste, "es", "Pegar"},             {BuiltinText::paste, "pt-BR", "Colar"},
      {BuiltinText::selectAll, "nl", "Alles selecteren"}, {BuiltinText::datePickerHelp, "eu", "Hautatu data"},
  };
  for (const auto& [key, locale, text] : rows) EXPECT_EQ(builtinText(key, locale), text) << locale;
}

TEST(ToolkitLocaleTest, NormalisesTagsToSupportedCodes) {
  // Tags match in any case and with '-' or '_'; encodings and @modifiers are dropped; an unknown
  // region falls back to the language (en_GB to en, de-AT to de); bare "pt", unknown and empty
  // tags all end at pt-PT.
  const std::pair<const char*, const char*> cases[] = {
      {"en", "en"},         {"pt-BR", "pt-BR"}, {"pt_BR.UTF-8", "pt-BR"}, {"PT-pt", "pt-PT"}, {"pt", "pt-PT"},
      {"en_GB", "en"},      {"de-AT", "de"},    {"ca-ES@valencia", "ca"}, {"xx", "pt-PT"},   {"", "pt-PT"},
  };
  for (const auto& [tag, code] : cases) EXPECT_EQ(normalizeLocale(tag), code) << tag;
}

TEST(ToolkitLocaleTest, NotifiesOnlyOnChangeAndDrivesBuiltinTexts) {
  ToolkitLocale& locale = ToolkitLocale::instance();
  // The singleton is shared by every test, so it is pinned to pt-PT first; from there "en_US" is a
  // real change and gives exactly one notification.
  locale.set("pt-PT");
  int notified = 0;
  ListenerSubscription subscription(locale, [&] { ++notified; });
  setLocale("en_US");
  EXPECT_EQ(currentLocale(), "en");
  EXPECT_EQ(builtinText(BuiltinText::datePickerOk), "OK");
  EXPECT_EQ(builtinText(BuiltinText::back), "Back");
  // "en" is already current after normalising "en_US", so the count stays at 1.
  setLocale("en");
  EXPECT_EQ(notified, 1);
  setLocale("it");
  EXPECT_EQ(builtinText(BuiltinText::datePickerCancel), "Annulla");
  EXPECT_EQ(notified, 2);
  // Restores the default for later tests. The subscription is still attached here, but the count
  // is no longer checked.
  locale.set("pt-PT");
}

}  // namespace
}  // namespace vdl::tk
