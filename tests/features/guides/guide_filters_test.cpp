/*
 * Tests GuideFilters, which keeps pending edits apart from the applied filters. edit changes only
 * the pending values and drops any earlier refusal. apply either copies the pending values over,
 * or sets an error and keeps the previous applied values when the state code is not among the
 * loaded states or a date is impossible.
 */
#include "features/guides/guide_filters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vdl {
namespace {

constexpr const char* kContextId = "5f0c2a9e-1b7d-4c3e-9a6f-2d8b7e4c1a90";
// Only EM and CO are loaded, so apply refuses any other state code.
const std::vector<RecyclingState> kLoadedStates{{"EM", "Emitida", true, false}, {"CO", "Concluída", false, true}};

struct ApplyCase {
  const char* name;
  std::optional<std::string> state;
  std::optional<std::string> from;
  bool accepted;
};

// The date rules themselves are pinned by the list controller's tests; these
// are the loaded-state check and what a refusal keeps.
TEST(GuideFilters, AppliesOnlyLoadedStatesAndKeepsTheLastAppliedOnRefusal) {
  const ApplyCase cases[] = {
      {"a loaded state", "CO", std::nullopt, true},
      {"a state not loaded", "XX", std::nullopt, false},
      {"a loaded state with an impossible date", "EM", "2024-02-30", false},
      {"no state", std::nullopt, "2024-02-01", true},
  };
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    GuideFilters filters;
    // Each case starts from an applied EM filter from 2024-01-01, so the test can see a refusal
    // keep it.
    filters.edit("2024-01-01", "EM", std::nullopt);
    ASSERT_TRUE(filters.apply(kLoadedStates, kContextId));
    filters.edit(c.from, c.state, std::nullopt);
    EXPECT_EQ(filters.apply(kLoadedStates, kContextId), c.accepted);
    EXPECT_EQ(filters.error().has_value(), !c.accepted);
    EXPECT_EQ(filters.appliedStateCode(), c.accepted ? c.state : std::optional<std::string>("EM"));
    EXPECT_EQ(filters.appliedDateFrom(), c.accepted ? c.from : std::optional<std::string>("2024-01-01"));
    // The pending state holds the edit whether or not apply accepted it.
    EXPECT_EQ(filters.pendingStateCode(), c.state);
    filters.edit(c.from, c.state, std::nullopt);
    EXPECT_FALSE(filters.error()) << "an edit drops the refusal";
  }
}

// summary passes only the labels through the translator, not the values, and joins the parts with
// a middle dot.
TEST(GuideFilters, SummaryNamesEveryAppliedFilterThroughTheTranslation) {
  GuideFilters filters;
  filters.edit("2024-01-01", "CO", "2024-12-31");
  ASSERT_TRUE(filters.apply(kLoadedStates, kContextId));
  EXPECT_EQ(filters.summary(), "Estado: CO · De: 2024-01-01 · Até: 2024-12-31");
  const auto bracketed = [](const char* source) { return std::string("[") + source + "]"; };
  EXPECT_EQ(filters.summary(bracketed), "[Estado: ]CO · [De: ]2024-01-01 · [Até: ]2024-12-31");

  // clear empties both the applied and the pending values, so the summary becomes empty.
  filters.clear();
  EXPECT_EQ(filters.summary(), "");
  EXPECT_FALSE(filters.pendingStateCode());
  EXPECT_FALSE(filters.pendingDateTo());
}

}  // namespace
}  // namespace vdl
