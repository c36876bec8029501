/*
 * Checks that a guide list hands out a detail selection only for one of the row objects on the
 * page it shows, only when that row has a positive GuideId, and only one selection at a time. Each
 * case loads a page through the scripted repository of GuideControllerTest, asks the list for a
 * selection, and then releases it, changes the list or drops the list. Every one of these makes
 * the selection invalid. A selection can be claimed only by the store the list was bound to, and
 * only once.
 */
#include "features/guides/guide_detail_selection.h"

#include <gtest/gtest.h>

#include "guide_test_support.h"

namespace vdl::testing_guides {
namespace {

using GuideDetailSelectionTest = GuideControllerTest;

TEST_F(GuideDetailSelectionTest, OnlyAnOpenableRowOfTheCurrentPageCanBeSelected) {
  // The ids vector replaces the generated ids of the first three rows, so the rows carry GuideIds
  // 0, -4 and 17.
  loadPage(1, guidePage(1, 3, 25, {0, -4, 17}));
  const auto& rows = list->guides();
  EXPECT_EQ(list->selectForDetail(rows[0]), nullptr) << "GuideId 0";
  EXPECT_EQ(list->selectForDetail(rows[1]), nullptr) << "negative GuideId";
  // The copy equals rows[2] in value but is a different object, so the list matches rows by
  // identity and not by contents.
  const auto copy = std::make_shared<const GuideSummary>(*rows[2]);
  EXPECT_EQ(list->selectForDetail(copy), nullptr) << "an equal row that is not one of the rows shown";
  const GuideDetailSelectionPtr selection = list->selectForDetail(rows[2]);
  ASSERT_NE(selection, nullptr);
  EXPECT_TRUE(selection->valid());
  EXPECT_EQ(selection->profileLabel(), "Produtor");
  // While the first selection is held, even the same openable row is refused.
  EXPECT_EQ(list->selectForDetail(rows[2]), nullptr) << "one selection at a time";
  selection->release();
  // A second release is allowed. After release the selection is invalid, its label is empty and
  // the row can be selected again.
  selection->release();
  EXPECT_FALSE(selection->valid());
  EXPECT_EQ(selection->profileLabel(), "");
  EXPECT_NE(list->selectForDetail(rows[2]), nullptr);
}

TEST_F(GuideDetailSelectionTest, ASelectionIsClaimedOnceByItsOwnStore) {
  loadPage(1, guidePage(1, 3));
  const GuideDetailSelectionPtr selection = list->selectForDetail(list->guides()[1]);
  MemorySessionStore other;
  // A claim from a foreign store fails without marking the selection as claimed, so the right
  // store can still claim it.
  EXPECT_FALSE(selection->claim(other));
  EXPECT_FALSE(selection->claimed());
  EXPECT_TRUE(selection->claim(store));
  EXPECT_FALSE(selection->claim(store));
}

TEST_F(GuideDetailSelectionTest, AnyChangeOfTheListInvalidatesTheSelection) {
  using Change = std::function<void(GuideControllerTest&)>;
  // Each case changes the list in a different way. A case that loads queues its answer first,
  // because every fetch takes the front scripted answer.
  const std::pair<const char*, Change> cases[] = {
      {"a new load",
       [](GuideControllerTest& t) {
         t.script->answers.push_back(guidePage(2, 60));
         tk::runUntilComplete(t.list->load());
       }},
      {"paging",
       [](GuideControllerTest& t) {
         t.script->answers.push_back(guidePage(3, 60));
         tk::runUntilComplete(t.list->next());
       }},
      {"applying filters",
       [](GuideControllerTest& t) {
         t.list->editFilters("2024-01-01", std::nullopt, std::nullopt);
         t.script->answers.push_back(guidePage(1, 60));
         tk::runUntilComplete(t.list->applyFilters());
       }},
      {"clearing filters after a load",
       [](GuideControllerTest& t) {
         // Clearing filters sends a request only after a load has happened. This case has already
         // loaded page 2, so it needs an answer.
         t.script->answers.push_back(guidePage(1, 60));
         tk::runUntilComplete(t.list->clearFilters());
       }},
      {"loss of the session", [](GuideControllerTest& t) { t.store.clear(); }},
      {"another context", [](GuideControllerTest& t) { t.choose(t.recipient); }},
      {"the list disposed", [](GuideControllerTest& t) { t.list->dispose(); }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    // Earlier cases leave the store cleared, another context chosen or the list disposed. Each
    // case therefore rebinds company a and the producer, then builds and loads a fresh list.
    store.select(a);
    choose(producer);
    list->dispose();
    list = makeList();
    loadPage(2, guidePage(2, 60));
    const GuideDetailSelectionPtr selection = list->selectForDetail(list->guides().front());
    ASSERT_TRUE(selection && selection->valid());
    change(*this);
    EXPECT_FALSE(selection->valid());
    // An invalidated selection cannot be claimed either.
    EXPECT_FALSE(selection->claim(store));
  }
}

TEST_F(GuideDetailSelectionTest, ASelectionOutlivingItsListIsInvalid) {
  loadPage(1, guidePage(1, 3));
  const GuideDetailSelectionPtr selection = list->selectForDetail(list->guides()[0]);
  list->dispose();
  // This drops the fixture's pointer to the list. The fixture destructor disposes the list only
  // when that pointer is set.
  list.reset();
  EXPECT_FALSE(selection->valid());
  EXPECT_FALSE(selection->claim(store));
  // Release is still callable after the list is gone.
  selection->release();
}

}  // namespace
}  // namespace vdl::testing_guides
