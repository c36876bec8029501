#include "core/localization/app_translations.h"

#include <vector>

#include "core/localization/translation_table.h"

namespace vdl {

namespace {

using localization::TranslationMap;

constexpr std::string_view kFallbackLanguage = "pt-PT";
constexpr std::string_view kPlaceholder = "{value}";
constexpr std::string_view kNumberedPrefixes[] = {"Versão ", "Opção "};
constexpr std::string_view kStartHintPrefix = "Toque em ";
constexpr std::string_view kStartHintSuffix = " para iniciar a consulta.";
constexpr std::string_view kStartHintKey = "Toque em {value} para iniciar a consulta.";
constexpr std::string_view kStateDateLabel = "Data do estado";
constexpr std::string_view kStateDatePrefix = "Data do estado — ";
constexpr std::string_view kNothingFoundPrefix = "Não foram encontrados ";
constexpr std::string_view kNothingFoundKey = "Nenhum registo encontrado.";
constexpr std::string_view kLabelSeparator = ": ";
constexpr std::string_view kPagePrefix = "Página ";
constexpr std::string_view kPageWord = "Página";
constexpr std::string_view kTotalWord = "Total";

const TranslationMap& mapFor(std::string_view languageCode) {
  if (const auto* map = localization::findTranslationMap(languageCode)) return *map;
  if (const auto* map = localization::findTranslationMap(kFallbackLanguage)) return *map;
  static const TranslationMap kEmpty{kFallbackLanguage, {}};
  return kEmpty;
}

std::string entryOr(const TranslationMap& map, std::string_view source) {
  return std::string(map.find(source).value_or(source));
}

// Replaces every occurrence of the placeholder; the inserted text is not scanned again.
std::string fillPlaceholder(std::string_view pattern, std::string_view value) {
  std::string result;
  std::size_t from = 0;
  for (auto at = pattern.find(kPlaceholder); at != std::string_view::npos;
       at = pattern.find(kPlaceholder, from)) {
    result.append(pattern, from, at - from);
    result.append(value);
    from = at + kPlaceholder.size();
  }
  result.append(pattern, from);
  return result;
}

void replaceFirst(std::string& text, std::string_view what, std::string_view with) {
  const auto at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
}

// True when the text holds a line terminator, which "." of the state-date
// pattern does not match (LF, CR, U+2028, U+2029).
bool hasLineTerminator(std::string_view text) {
  return text.find_first_of("\n\r") != std::string_view::npos ||
         text.find("\xE2\x80\xA8") != std::string_view::npos ||
         text.find("\xE2\x80\xA9") != std::string_view::npos;
}

// The rules that do not nest: numbered prefixes, nothing found, labelled value,
// paging line and the unchanged text.
std::string translateFlat(const TranslationMap& map, std::string_view text) {
  for (const auto prefix : kNumberedPrefixes) {
    if (!text.starts_with(prefix)) continue;
    const auto pattern = map.find(std::string(prefix) + std::string(kPlaceholder));
    return fillPlaceholder(pattern ? *pattern : text, text.substr(prefix.size()));
  }
  if (text.starts_with(kNothingFoundPrefix)) return entryOr(map, kNothingFoundKey);
  if (const auto at = text.find(kLabelSeparator); at != std::string_view::npos && at >= 1) {
    if (const auto label = map.find(text.substr(0, at))) {
      return std::string(*label) + std::string(text.substr(at));
    }
  }
  std::string result(text);
  if (text.starts_with(kPagePrefix)) {
    replaceFirst(result, kPageWord, entryOr(map, kPageWord));
    replaceFirst(result, std::string(kTotalWord) + ":", entryOr(map, kTotalWord) + ":");
  }
  return result;
}

// One level of a text whose inner part is translated with the same rules: the
// result is `before`, the inner result, `after`. A pattern with several
// placeholders (no table entry has one, but a translation may) is kept whole.
struct OuterLevel {
  std::string before;
  std::string after;
  std::optional<std::string> pattern;
};

OuterLevel levelFromPattern(std::string_view pattern) {
  const auto first = pattern.find(kPlaceholder);
  if (pattern.find(kPlaceholder, first + kPlaceholder.size()) != std::string_view::npos) {
    return {{}, {}, std::string(pattern)};
  }
  return {std::string(pattern.substr(0, first)), std::string(pattern.substr(first + kPlaceholder.size())),
          std::nullopt};
}

// Wraps the innermost result in the collected levels (outermost first), in
// time linear in the length of the result.
std::string wrap(const std::vector<OuterLevel>& levels, std::string result) {
  std::size_t end = levels.size();
  while (end > 0) {
    if (levels[end - 1].pattern) {
      result = fillPlaceholder(*levels[end - 1].pattern, result);
      --end;
      continue;
    }
    std::size_t begin = end;
    while (begin > 0 && !levels[begin - 1].pattern) --begin;
    std::string built;
    for (std::size_t i = begin; i < end; ++i) built += levels[i].before;
    built += result;
    for (std::size_t i = end; i-- > begin;) built += levels[i].after;
    result = std::move(built);
    end = begin;
  }
  return result;
}

// The start hint and the state-date filter nest; the levels are collected in a
// loop so that a deeply nested text needs neither recursion nor quadratic time.
std::string translate(const TranslationMap& map, std::string_view text) {
  std::vector<OuterLevel> levels;
  for (;;) {
    if (const auto exact = map.find(text)) return wrap(levels, std::string(*exact));
    const bool numbered = text.starts_with(kNumberedPrefixes[0]) || text.starts_with(kNumberedPrefixes[1]);
    if (!numbered && text.size() >= kStartHintPrefix.size() + kStartHintSuffix.size() &&
        text.starts_with(kStartHintPrefix) && text.ends_with(kStartHintSuffix)) {
      const std::string_view pattern = map.find(kStartHintKey).value_or(text);
      // Without a placeholder the inner part does not show: nothing to translate.
      if (pattern.find(kPlaceholder) == std::string_view::npos) return wrap(levels, std::string(pattern));
      levels.push_back(levelFromPattern(pattern));
      text = text.substr(kStartHintPrefix.size(),
                         text.size() - kStartHintPrefix.size() - kStartHintSuffix.size());
      continue;
    }
    if (!numbered && text.starts_with(kStateDatePrefix)) {
      const auto rest = text.substr(kStateDatePrefix.size());
      std::optional<std::string_view> bound;
      for (const std::string_view word : {std::string_view("de"), std::string_view("até")}) {
        if (rest.starts_with(word) && rest.substr(word.size()).starts_with(kLabelSeparator)) bound = word;
      }
      if (bound) {
        const auto value = rest.substr(bound->size() + kLabelSeparator.size());
        if (!value.empty() && !hasLineTerminator(value)) {
          levels.push_back({entryOr(map, kStateDateLabel) + " — " + entryOr(map, *bound) +
                                std::string(kLabelSeparator),
                            {},
                            std::nullopt});
          text = value;
          continue;
        }
      }
    }
    return wrap(levels, translateFlat(map, text));
  }
}

}  // namespace

std::string AppTranslations::text(std::string_view languageCode, std::string_view source) {
  return translate(mapFor(languageCode), source);
}

std::optional<std::string> AppTranslations::maybe(std::string_view languageCode,
                                                  const std::optional<std::string>& source) {
  if (!source) return std::nullopt;
  return text(languageCode, *source);
}

}  // namespace vdl
