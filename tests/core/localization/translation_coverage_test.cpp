// The compiled table against the languages, the PO files and the code: every
// language has a map, every map holds the same source texts with the same
// placeholders, and every text the code marks with N_("...") has an entry in
// every language.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/localization/app_language.h"
#include "core/localization/translation_table.h"
#include "source_text_scan.h"

namespace vdl {
namespace {

using localization::TranslationMap;
using localization::translationMaps;

// Maps a language code to its PO file for messages: hyphens become underscores, so "pt-PT" gives
// "po/pt_PT.po".
std::string poFileOf(std::string_view code) {
  std::string name(code);
  std::replace(name.begin(), name.end(), '-', '_');
  return "po/" + name + ".po";
}

// Duplicates collapse and order is lost, so maps are compared only as sets of source texts.
std::set<std::string> sourcesOf(const TranslationMap& map) {
  std::set<std::string> sources;
  for (const auto& entry : map.entries) sources.emplace(entry.source);
  return sources;
}

// "{value}"-style placeholders and printf conversions, sorted.
std::vector<std::string> placeholdersOf(std::string_view text) {
  // Braces hold letters, digits and underscores, including "{}"; a printf conversion is % with
  // flags, width or precision and one conversion letter, "%%" included. For "%5.2f de {total}" the
  // result is {"%5.2f", "{total}"}.
  static const std::regex pattern(R"(\{[A-Za-z0-9_]*\}|%[-+ #0-9.]*[sdifuxXcp%])");
  std::vector<std::string> found;
  // std::sregex_iterator needs std::string iterators, so the view is copied.
  const std::string copy(text);
  for (auto it = std::sregex_iterator(copy.begin(), copy.end(), pattern); it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  // Sorting lets a translation reorder its placeholders and still compare equal.
  std::sort(found.begin(), found.end());
  return found;
}

TEST(TranslationCoverageTest, EveryLanguageHasExactlyOneMap) {
  std::set<std::string> mapCodes;
  for (const auto& map : translationMaps()) {
    // emplace returns false for a code already seen, which catches two maps for one language.
    EXPECT_TRUE(mapCodes.emplace(map.languageCode).second) << "two maps for " << map.languageCode;
    EXPECT_NE(AppLanguage::find(map.languageCode), nullptr)
        << poFileOf(map.languageCode) << " is not an interface language";
  }
  for (const auto& language : AppLanguage::all()) {
    EXPECT_TRUE(mapCodes.contains(std::string(language.code))) << "no " << poFileOf(language.code);
  }
}

TEST(TranslationCoverageTest, MapsAreSortedWithoutDuplicates) {
  for (const auto& map : translationMaps()) {
    for (std::size_t i = 1; i < map.entries.size(); ++i) {
      // Each entry strictly greater than the one before proves the sources are ascending and that
      // no source appears twice.
      EXPECT_LT(map.entries[i - 1].source, map.entries[i].source) << map.languageCode;
    }
  }
}

TEST(TranslationCoverageTest, EveryMapHasTheSameSourceTexts) {
  // pt-PT is the reference; each map is checked both ways against it, so a text missing on either
  // side is reported.
  const auto* reference = localization::findTranslationMap("pt-PT");
  ASSERT_NE(reference, nullptr);
  const auto expected = sourcesOf(*reference);
  for (const auto& map : translationMaps()) {
    const auto actual = sourcesOf(map);
    for (const auto& source : expected) {
      EXPECT_TRUE(actual.contains(source)) << '"' << source << "\" is missing from " << poFileOf(map.languageCode);
    }
    for (const auto& source : actual) {
      EXPECT_TRUE(expected.contains(source))
          << '"' << source << "\" is in " << poFileOf(map.languageCode) << " but not in po/pt_PT.po";
    }
  }
}

TEST(TranslationCoverageTest, TranslationsKeepThePlaceholders) {
  for (const auto& map : translationMaps()) {
    for (const auto& entry : map.entries) {
      EXPECT_EQ(placeholdersOf(entry.text), placeholdersOf(entry.source))
          << poFileOf(map.languageCode) << ": \"" << entry.source << "\" -> \"" << entry.text << '"';
      // Compares only whether each string begins with a non-blank. An empty string gives npos and
      // counts as a leading blank, so source " kg" with text "kg" fails.
      EXPECT_EQ(entry.text.find_first_not_of(" \t\n") == 0, entry.source.find_first_not_of(" \t\n") == 0)
          << poFileOf(map.languageCode) << ": leading blanks differ for \"" << entry.source << '"';
    }
  }
}

TEST(TranslationCoverageTest, EveryTextTheCodeMarksIsTranslatedInEveryLanguage) {
  const auto scan = testing::scanSourceTree(std::filesystem::path(VDL_SOURCE_ROOT) / "src");
  // Any unreadable use fails the test by itself, whether or not its first literal is translated.
  for (const auto& use : scan.unreadable) {
    ADD_FAILURE() << use.file << ':' << use.line << ": N_ must hold string literals only (\"" << use.text
                  << "\")";
  }
  for (const auto& use : scan.uses) {
    for (const auto& language : AppLanguage::all()) {
      const auto* map = localization::findTranslationMap(language.code);
      if (map == nullptr) continue;  // reported by EveryLanguageHasExactlyOneMap
      EXPECT_TRUE(map->find(use.text).has_value())
          << use.file << ':' << use.line << ": \"" << use.text << "\" has no entry in "
          << poFileOf(language.code) << " (" << language.code << "); run scripts/po-missing.sh";
    }
  }
}

TEST(SourceTextScanTest, FindsMarkedLiteralsOnly) {
  const std::string code = R"code(
#define N_(s) (s)
// N_("in a line comment")
/* N_("in a block comment") */
const char* a = N_("Guardar");
auto b = N_( "Dois " /* joined */ "literais" );
auto c = N_("Aspas \"dentro\" e \\ barra");
auto d = "N_(\"in a string\")";
auto e = R"raw(N_("in a raw string"))raw";
auto f = MY_N_("not the marker");
auto g = N_(name);
auto h = N_("a" MACRO);
auto i = 1'000 + N_("Depois de um separador");
auto j = N_("\u00c9 \303\251");
)code";
  const auto scan = testing::scanSourceTexts(code, "sample.cpp");
  std::vector<std::string> texts;
  for (const auto& use : scan.uses) texts.push_back(use.text);
  // MY_N_, the comments, the plain string, the raw string and N_(name) contribute nothing. The
  // universal and octal escapes of the last line decode to the same UTF-8 bytes as the expected
  // text.
  EXPECT_EQ(texts, (std::vector<std::string>{"Guardar", "Dois literais", "Aspas \"dentro\" e \\ barra",
                                             "Depois de um separador", "É é"}));
  ASSERT_EQ(scan.uses.size(), 5u);
  EXPECT_EQ(scan.uses[0].line, 5u);
  ASSERT_EQ(scan.unreadable.size(), 1u);
  // N_("a" MACRO) is unreadable with only its literal part as the text.
  EXPECT_EQ(scan.unreadable[0].text, "a");
}

}  // namespace
}  // namespace vdl
