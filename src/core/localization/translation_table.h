#pragma once
// The compiled translation table: one map per interface language, generated at
// build time from po/*.po by tools/po2cpp. Each map's entries are sorted by
// source text (byte order) and hold no duplicates, so lookups are binary
// searches over constant data.

#include <optional>
#include <span>
#include <string_view>

namespace vdl::localization {

struct TranslationEntry {
  std::string_view source;  // the Portuguese text as written in the code
  std::string_view text;    // the text to show
};

struct TranslationMap {
  std::string_view languageCode;  // "pt-PT", "en", ...
  std::span<const TranslationEntry> entries;

  // The text to show for `source`, or none when the map has no such entry.
  std::optional<std::string_view> find(std::string_view source) const;
};

// Every map of the table (defined in the generated translations_table.cpp).
std::span<const TranslationMap> translationMaps();

// The map of `languageCode`, or nullptr when the table has none.
const TranslationMap* findTranslationMap(std::string_view languageCode);

}  // namespace vdl::localization
