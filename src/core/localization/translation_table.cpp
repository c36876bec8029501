/*
 * Finds a language's map by a linear scan of the table, then a text by binary search over that
 * map's sorted entries.
 */
#include "core/localization/translation_table.h"

#include <algorithm>

namespace vdl::localization {

std::optional<std::string_view> TranslationMap::find(std::string_view source) const {
  const auto it = std::lower_bound(entries.begin(), entries.end(), source,
                                   [](const TranslationEntry& entry, std::string_view key) {
                                     return entry.source < key;
                                   });
  // lower_bound gives the first entry not less than `source`, which is a match only when its text
  // is equal.
  if (it == entries.end() || it->source != source) return std::nullopt;
  return it->text;
}

const TranslationMap* findTranslationMap(std::string_view languageCode) {
  for (const auto& map : translationMaps()) {
    if (map.languageCode == languageCode) return &map;
  }
  return nullptr;
}

}  // namespace vdl::localization
