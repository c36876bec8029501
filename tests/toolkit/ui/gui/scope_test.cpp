/*
 * Checks InheritedScope, which lets a widget hand a typed value down to its descendants: a lookup
 * walks up from a widget to the nearest host that provided a value of that type. The fixture
 * builds window, outer, inner and leaf so that nested, replaced and moved providers can be
 * checked. The second test shows lookups reaching through a popover's anchor, and through a
 * separate window once setScopeParent links it to a widget.
 */
#include "toolkit/ui/scope.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>


namespace vdl::tk {
namespace {

// Value type held by the scope; equality is defaulted.
struct Session {
  std::string user;
  bool operator==(const Session&) const = default;
};

// A second scope type, used only to show that scopes of different types do not see each other.
struct Validator {
  std::function<bool()> validate;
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
  // Where maybeOf answers null, of throws std::logic_error.
  EXPECT_THROW(InheritedScope<Session>::of(leaf), std::logic_error);

  InheritedScope<Session>::provide(outer, Session{"outer"});
  EXPECT_EQ(InheritedScope<Session>::of(leaf).user, "outer");
  EXPECT_EQ(InheritedScope<Session>::of(outer).user, "outer") << "the host itself is inside its scope";
  EXPECT_EQ(InheritedScope<Session>::maybeOf(window), nullptr) << "nothing above the host sees it";

  InheritedScope<Session>::provide(inner, Session{"inner"});
  EXPECT_EQ(InheritedScope<Session>::of(leaf).user, "inner");
  EXPECT_EQ(InheritedScope<Validator>::maybeOf(leaf), nullptr) << "scopes of other types are separate";

  const Session* before = InheritedScope<Session>::maybeOf(leaf);
  // Providing again on the same host replaces the value, and the pointer taken just before is
  // expected to differ.
  InheritedScope<Session>::provide(inner, Session{"eva"});
  EXPECT_NE(InheritedScope<Session>::maybeOf(leaf), before) << "a replaced value is a new one";
  EXPECT_EQ(InheritedScope<Session>::of(leaf).user, "eva");

  // A widget moved under another host finds that host's scope.
  inner.remove(leaf);
  // Leaf now sits directly under outer, so inner's value no longer applies.
  outer.pack_start(leaf);
  EXPECT_EQ(InheritedScope<Session>::of(leaf).user, "outer");
}

TEST_F(ScopeTest, LookupsCrossPopoversAndDialogs) {
  InheritedScope<Session>::provide(inner, Session{"ana"});
  Gtk::Button anchor("menu");
  inner.pack_start(anchor);
  // The popover is attached to anchor rather than packed into a container; a lookup from its
  // content reaches inner through anchor.
  Gtk::Popover popover(anchor);
  Gtk::Label inPopover("item");
  popover.add(inPopover);
  EXPECT_EQ(InheritedScope<Session>::of(inPopover).user, "ana");

  Gtk::Window dialog;
  Gtk::Label inDialog("field");
  dialog.add(inDialog);
  EXPECT_EQ(InheritedScope<Session>::maybeOf(inDialog), nullptr);
  // The dialog window has no parent widget; setScopeParent links it to leaf so lookups continue
  // through leaf up to inner.
  setScopeParent(dialog, leaf);
  EXPECT_EQ(InheritedScope<Session>::of(inDialog).user, "ana");
}

}  // namespace
}  // namespace vdl::tk
