#include "toolkit/ui/scope.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/window.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/testing/run_until.h"

namespace vdl::tk {
namespace {

struct Session {
  std::string user;
  bool operator==(const Session&) const = default;
};

// Compared by what matters to dependants only: the callback is not comparable.
struct Validator {
  int store = 0;
  std::function<bool()> validate;
  bool updateShouldNotify(const Validator& old) const { return store != old.store; }
};

class ScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.add(outer);
    outer.pack_start(inner);
    inner.pack_start(leaf);
    window.show_all();
  }

  Gtk::Window window;
  Gtk::Box outer{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box inner{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label leaf{"leaf"};
};

TEST_F(ScopeTest, FindsTheNearestEnclosingScope) {
  EXPECT_EQ(InheritedScope<Session>::maybeOf(leaf), nullptr);
  EXPECT_THROW(InheritedScope<Session>::of(leaf), std::logic_error);

  InheritedScope<Session>::provide(outer, Session{"outer"});
  EXPECT_EQ(InheritedScope<Session>::of(leaf).user, "outer");
  EXPECT_EQ(InheritedScope<Session>::of(outer).user, "outer") << "the host itself is inside its scope";
  EXPECT_EQ(InheritedScope<Session>::maybeOf(window), nullptr) << "nothing above the host sees it";

  InheritedScope<Session>::provide(inner, Session{"inner"});
  EXPECT_EQ(InheritedScope<Session>::of(leaf).user, "inner");
  EXPECT_EQ(InheritedScope<Validator>::maybeOf(leaf), nullptr) << "scopes of other types are separate";

  EXPECT_TRUE(InheritedScope<Session>::remove(inner));
  EXPECT_FALSE(InheritedScope<Session>::remove(inner));
  EXPECT_EQ(InheritedScope<Session>::of(leaf).user, "outer");
}

TEST_F(ScopeTest, DependantsHearOfDifferentValuesOnly) {
  InheritedScope<Session>::provide(outer, Session{"ana"});
  std::vector<std::string> seen;
  const Session* now = InheritedScope<Session>::depend(leaf, [&](const Session* s) {
    seen.push_back(s ? s->user : "<none>");
  });
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->user, "ana");

  InheritedScope<Session>::provide(outer, Session{"ana"});
  InheritedScope<Session>::provide(outer, Session{"rui"});
  InheritedScope<Session>::provide(inner, Session{"eva"});  // a nearer scope appears
  InheritedScope<Session>::provide(outer, Session{"rita"});  // no longer the one it depends on
  InheritedScope<Session>::remove(inner);
  EXPECT_EQ(seen, (std::vector<std::string>{"rui", "eva", "rita"}));
}

TEST_F(ScopeTest, ACustomComparisonDecidesForUncomparableValues) {
  int calls = 0;
  InheritedScope<Validator>::provide(outer, Validator{1, [] { return true; }});
  InheritedScope<Validator>::depend(leaf, [&](const Validator*) { ++calls; });
  InheritedScope<Validator>::provide(outer, Validator{1, [] { return false; }});
  EXPECT_EQ(calls, 0);
  InheritedScope<Validator>::provide(outer, Validator{2, [] { return false; }});
  EXPECT_EQ(calls, 1);
}

TEST_F(ScopeTest, ADependantBuiltOutsideTheTreeHearsWhenItIsPlacedUnderAScope) {
  InheritedScope<Session>::provide(outer, Session{"ana"});
  InheritedScope<Session>::provide(inner, Session{"eva"});
  std::vector<std::string> seen;
  auto& late = *Gtk::make_managed<Gtk::Label>("late");
  EXPECT_EQ(InheritedScope<Session>::depend(late, [&](const Session* s) { seen.push_back(s ? s->user : "<none>"); }),
            nullptr);
  inner.pack_start(late);
  EXPECT_EQ(seen, std::vector<std::string>{"eva"});
  late.reference();  // keep it while it is out of the tree
  inner.remove(late);
  EXPECT_EQ(seen, std::vector<std::string>{"eva"}) << "leaving the window is no change of scope";
  outer.pack_start(late);
  EXPECT_EQ(seen, (std::vector<std::string>{"eva", "ana"}));
  late.unreference();
}

TEST_F(ScopeTest, ADestroyedDependantHearsNothingMore) {
  InheritedScope<Session>::provide(outer, Session{"ana"});
  int calls = 0;
  {
    Gtk::Label local("local");
    inner.pack_start(local);
    InheritedScope<Session>::depend(local, [&](const Session*) { ++calls; });
  }
  InheritedScope<Session>::provide(outer, Session{"rui"});
  InheritedScope<Session>::remove(outer);
  EXPECT_EQ(calls, 0);
}

TEST_F(ScopeTest, LookupsCrossPopoversAndDialogs) {
  InheritedScope<Session>::provide(inner, Session{"ana"});
  Gtk::Button anchor("menu");
  inner.pack_start(anchor);
  Gtk::Popover popover(anchor);
  Gtk::Label inPopover("item");
  popover.add(inPopover);
  EXPECT_EQ(InheritedScope<Session>::of(inPopover).user, "ana");

  Gtk::Window dialog;
  Gtk::Label inDialog("field");
  dialog.add(inDialog);
  EXPECT_EQ(InheritedScope<Session>::maybeOf(inDialog), nullptr);
  setScopeParent(dialog, leaf);
  EXPECT_EQ(InheritedScope<Session>::of(inDialog).user, "ana");
}

}  // namespace
}  // namespace vdl::tk
