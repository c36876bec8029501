/*
 * Tests renderThemeCss, which turns a ThemeData into GTK CSS text. Helpers find a rule's
 * declarations by a selector in its comma-separated list, and the tests check that colours come
 * from the scheme roles and explicit overrides, that a scope class prefixes every selector and
 * leaves screen-wide rules out, that animationMs controls transitions, and that output is
 * deterministic.
 */
#include "toolkit/core/theme_css.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vdl::tk {
namespace {

// Starts from a generated light theme, then overrides primary, onPrimary and the page background
// with fixed colours, so the expected CSS values are known exactly.
ThemeData tealTheme() {
  ThemeData theme = ThemeData::fromSeed(*Color::parse("#075E59"), Brightness::light);
  theme.scheme.primary = *Color::parse("#075E59");
  theme.scheme.onPrimary = kWhite;
  theme.pageBackground = Color::parse("#F3F8F6");
  return theme;
}

// Strips only spaces and newlines from both ends; text made only of those gives an empty string.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

// The declarations of the first rule whose selector list contains `selector`.
std::string declarationsOf(const std::string& css, const std::string& selector) {
  // Walks the CSS rule by rule: the text from start to '{' is the selector list, split on ',' and
  // trimmed; a match returns the text between the braces, and running out of '{' returns an empty
  // string, which makes the callers' find fail.
  std::size_t start = 0;
  while (true) {
    const std::size_t open = css.find('{', start);
    if (open == std::string::npos) return {};
    const std::size_t close = css.find('}', open);
    std::stringstream selectors(css.substr(start, open - start));
    for (std::string item; std::getline(selectors, item, ',');) {
      item = trimmed(item);
      if (item == selector) return css.substr(open + 1, close - open - 1);
    }
    start = close + 1;
  }
}

TEST(ThemeCssTest, RulesUseTheThemesRolesAndOverrides) {
  const ThemeData theme = tealTheme();
  const std::string css = renderThemeCss(theme);
  // CSS colours are written in lowercase, so the override #075E59 appears as #075e59.
  EXPECT_NE(declarationsOf(css, "button.vdl-filled").find("background-color: #075e59;"), std::string::npos);
  EXPECT_NE(declarationsOf(css, "button.vdl-filled label").find("color: #ffffff;"), std::string::npos);
  EXPECT_NE(declarationsOf(css, ".vdl-page").find("background-color: #f3f8f6;"), std::string::npos);
  EXPECT_NE(declarationsOf(css, "window.background").find("background-color: #f3f8f6;"), std::string::npos);
  // Card borders take outlineVariant, compared through css() so the test follows the scheme value.
  EXPECT_NE(declarationsOf(css, ".vdl-card").find("border: 1px solid " + theme.scheme.outlineVariant.css()),
            std::string::npos);
  EXPECT_NE(declarationsOf(css, ".vdl-card").find("border-radius: 12px;"), std::string::npos);
  EXPECT_NE(declarationsOf(css, ".vdl-field-error").find("color: " + theme.scheme.error.css()), std::string::npos);
  // Placeholders in the secondary text colour, not GTK's own grey.
  EXPECT_NE(css.find("@define-color placeholder_text_color " + theme.scheme.onSurfaceVariant.css() + ";"),
            std::string::npos);
}

TEST(ThemeCssTest, ScopedRulesOnlyApplyInsideTheScope) {
  ThemeCssOptions options;
  // scopeClass confines the generated rules to elements inside that class.
  options.scopeClass = "vdl-neutral";
  ThemeData neutral = tealTheme();
  neutral.pageBackground = Color::parse("#F6F7F8");
  const std::string css = renderThemeCss(neutral, options);
  // Every selector of every rule starts with the scope class.
  std::size_t start = 0;
  int rules = 0;
  // Each pass handles one rule: the selector text runs from the end of the previous rule to the
  // next '{'.
  for (std::size_t open; (open = css.find('{', start)) != std::string::npos; start = css.find('}', open) + 1) {
    std::stringstream selectors(css.substr(start, open - start));
    for (std::string item; std::getline(selectors, item, ',');) {
      item = trimmed(item);
      // rfind with position 0 only matches at the start, so this is a starts-with check.
      EXPECT_EQ(item.rfind(".vdl-neutral", 0), 0u) << item;
    }
    ++rules;
  }
  // Guards against an empty or truncated output passing the prefix check trivially.
  EXPECT_GT(rules, 20);
  // The scope element itself takes the page background of the scoped theme.
  EXPECT_NE(declarationsOf(css, ".vdl-neutral").find("background-color: #f6f7f8;"), std::string::npos);
  // Screen-wide rules (windows, tooltips, menus) stay with the main theme.
  EXPECT_EQ(css.find("tooltip"), std::string::npos);
}

TEST(ThemeCssTest, AnimationDurationControlsTransitions) {
  ThemeCssOptions options;
  // The duration lands in each transition declaration in milliseconds.
  options.animationMs = 200;
  const std::string animated = renderThemeCss(tealTheme(), options);
  EXPECT_NE(animated.find("transition: background-color 200ms ease-in-out"), std::string::npos);
  options.animationMs = 0;
  // A duration of 0 removes transitions altogether instead of writing 0ms.
  EXPECT_EQ(renderThemeCss(tealTheme(), options).find("transition"), std::string::npos);
}

TEST(ThemeCssTest, LightAndDarkThemesGiveDifferentCss) {
  const Color seed = *Color::parse("#075E59");
  EXPECT_NE(renderThemeCss(ThemeData::fromSeed(seed, Brightness::light)),
            renderThemeCss(ThemeData::fromSeed(seed, Brightness::dark)));
  // Rendering the same theme twice must give byte-identical CSS.
  EXPECT_EQ(renderThemeCss(tealTheme()), renderThemeCss(tealTheme()));
}

}  // namespace
}  // namespace vdl::tk
