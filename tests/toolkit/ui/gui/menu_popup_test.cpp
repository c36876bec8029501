// Popup menus, the menu button and the translated text-field context menu.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "toolkit/ui/builtin_texts.h"
#include "toolkit/ui/menu.h"
#include "toolkit/ui/testing/run_until.h"
#include "toolkit/ui/toolkit_locale.h"

namespace vdl::tk {
namespace {

using testing::runUntil;
using Choice = std::optional<std::string>;

// Looks among the direct children of the open popup menu; returns null when no menu is open, when
// the popup is not a Gtk::Menu, or when no child has the name.
Gtk::MenuItem* itemNamed(const std::string& name) {
  auto* menu = dynamic_cast<Gtk::Menu*>(currentPopupMenu());
  if (!menu) return nullptr;
  for (Gtk::Widget* child : menu->get_children()) {
    if (child->get_name() == name) return dynamic_cast<Gtk::MenuItem*>(child);
  }
  return nullptr;
}

// Starts showPopupMenu and records its outcome.
struct MenuRun {
  // Empty until the coroutine finishes; the inner optional then holds the chosen value, or nullopt
  // when nothing was chosen, so a test can tell "not done" from "done with nothing".
  std::optional<Choice> outcome;
  void start(Gtk::Widget& anchor, std::vector<MenuEntry> entries) {
    // Inputs are passed as coroutine parameters rather than lambda captures, so the coroutine
    // frame keeps them after the temporary lambda is gone; the MenuRun must outlive the task,
    // since the task writes outcome through self.
    spawn([](MenuRun* self, Gtk::Widget* at, std::vector<MenuEntry> list) -> Task<void> {
      self->outcome = co_await showPopupMenu(*at, std::move(list));
    }(this, &anchor, std::move(entries)));
  }
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test runs in English, with the anchor realized before any menu is attached to it.
    setLocale("en");
    _window.add(_anchor);
    _window.show_all();
    ASSERT_TRUE(runUntil([&] { return _anchor.get_realized(); }));
  }
  // Restores pt-PT after each test so later tests see that locale.
  void TearDown() override { setLocale("pt-PT"); }

  Gtk::Window _window;
  Gtk::Button _anchor{"anchor"};
};

TEST_F(MenuTest, ChoosingAnEntryCompletesWithItsValueAndClosesTheMenu) {
  MenuRun run;
  // The company entry, with false as its third field, is expected to be insensitive; pt-PT, with a
  // fourth field of true, is expected to be an active check item. Item names are vdl_menu_item_
  // followed by the value.
  run.start(_anchor, {{"company", "Acme", false}, {"settings", "Settings"}, {"pt-PT", "Português", true, true}});
  ASSERT_NE(currentPopupMenu(), nullptr);
  Gtk::MenuItem* disabled = itemNamed("vdl_menu_item_company");
  ASSERT_NE(disabled, nullptr);
  EXPECT_FALSE(disabled->is_sensitive());
  auto* checked = dynamic_cast<Gtk::CheckMenuItem*>(itemNamed("vdl_menu_item_pt-PT"));
  ASSERT_NE(checked, nullptr);
  EXPECT_TRUE(checked->get_active());

  disabled->activate();  // a disabled entry is never the choice
  itemNamed("vdl_menu_item_settings")->activate();
  // The outcome arrives through the coroutine, so the test turns the main loop until it is set.
  ASSERT_TRUE(runUntil([&] { return run.outcome.has_value(); }));
  EXPECT_EQ(*run.outcome, Choice("settings"));
  // The menu is closed once a choice is made.
  EXPECT_EQ(currentPopupMenu(), nullptr);
}

TEST_F(MenuTest, DismissingOrReplacingTheMenuCompletesWithNothing) {
  MenuRun first;
  first.start(_anchor, {{"a", "A"}});
  MenuRun second;
  second.start(_anchor, {{"b", "B"}});  // opening another closes the first
  ASSERT_TRUE(runUntil([&] { return first.outcome.has_value(); }));
  // The replaced run completes with an empty choice.
  EXPECT_EQ(*first.outcome, Choice());
  ASSERT_NE(itemNamed("vdl_menu_item_b"), nullptr);
  // popdown dismisses without a choice, which also completes with nothing.
  dynamic_cast<Gtk::Menu*>(currentPopupMenu())->popdown();
  ASSERT_TRUE(runUntil([&] { return second.outcome.has_value(); }));
  EXPECT_EQ(*second.outcome, Choice());

  MenuRun empty;
  // An empty entry list still completes, with no choice.
  empty.start(_anchor, {});
  ASSERT_TRUE(runUntil([&] { return empty.outcome.has_value(); }));
  EXPECT_EQ(*empty.outcome, Choice());
}

TEST_F(MenuTest, MenuButtonBuildsEntriesOnEveryOpenAndReportsTheChoice) {
  int builds = 0;
  std::vector<std::string> chosen;
  MenuButtonOptions options;
  // entries is a callback run on each open; the values v1, then v2, show that the list is rebuilt
  // for every click.
  options.entries = [&] {
    ++builds;
    return std::vector<MenuEntry>{{"v" + std::to_string(builds), "Entry"}};
  };
  options.onSelected = [&](const std::string& value) { chosen.push_back(value); };
  Gtk::Button* button = createMenuButton(options);
  // remove drops the anchor so the window holds only the menu button.
  _window.remove();
  _window.add(*button);
  _window.show_all();
  ASSERT_TRUE(runUntil([&] { return button->get_realized(); }));
  // The tooltip follows the toolkit locale and is checked again after switching to German.
  EXPECT_EQ(button->get_tooltip_text(), "Show menu");
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(button->gobj()));
  // The accessible role and the HAS_POPUP state mark it as a menu button, while GTK's FOCUSABLE
  // state is kept.
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_PUSH_BUTTON_MENU);
  AtkStateSet* states = atk_object_ref_state_set(accessible);
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_HAS_POPUP));
  EXPECT_TRUE(atk_state_set_contains_state(states, ATK_STATE_FOCUSABLE)) << "GTK's own states stay";
  g_object_unref(states);
  setLocale("de");
  EXPECT_EQ(button->get_tooltip_text(), "Menü anzeigen");

  button->clicked();
  ASSERT_NE(itemNamed("vdl_menu_item_v1"), nullptr);
  dynamic_cast<Gtk::Menu*>(currentPopupMenu())->popdown();
  // Waits for the first menu to close so the second click opens a fresh one.
  ASSERT_TRUE(runUntil([&] { return currentPopupMenu() == nullptr; }));
  button->clicked();
  ASSERT_NE(itemNamed("vdl_menu_item_v2"), nullptr);
  itemNamed("vdl_menu_item_v2")->activate();
  ASSERT_TRUE(runUntil([&] { return !chosen.empty(); }));
  EXPECT_EQ(chosen, std::vector<std::string>{"v2"});
  // Two opens mean two builds; activating v2 reports v2 alone.
  EXPECT_EQ(builds, 2);
}

// GTK's own entry context menu shows our texts in the toolkit locale.
TEST_F(MenuTest, TextFieldContextMenuFollowsTheToolkitLocale) {
  // Installed before the entry exists; the entry's own GTK context menu is expected to take its
  // texts from the toolkit locale.
  installTextContextMenus();
  Gtk::Entry entry;
  entry.set_text("some text");
  _window.remove();
  _window.add(entry);
  _window.show_all();
  Gtk::Menu* popup = nullptr;
  // Keeps a pointer to the menu GTK hands over, so its labels can be checked.
  entry.signal_populate_popup().connect([&](Gtk::Menu* menu) { popup = menu; });
  for (const auto& [locale, cut, selectAll] :
       {std::tuple{"de", "Ausschneiden", "Alles auswählen"}, std::tuple{"pt-PT", "Cortar", "Selecionar tudo"}}) {
    SCOPED_TRACE(locale);
    setLocale(locale);
    popup = nullptr;
    gboolean handled = FALSE;
    // Emitting popup-menu opens the context menu without pointer input, as the keyboard menu key
    // does.
    g_signal_emit_by_name(entry.gobj(), "popup-menu", &handled);
    ASSERT_TRUE(runUntil([&] { return popup != nullptr; }));
    std::vector<std::string> labels;
    for (Gtk::Widget* child : popup->get_children()) {
      // Separators and items without text are skipped.
      if (auto* item = dynamic_cast<Gtk::MenuItem*>(child); item && !item->get_label().empty()) {
        labels.push_back(item->get_label());
      }
    }
    EXPECT_NE(std::find(labels.begin(), labels.end(), cut), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), selectAll), labels.end());
    // The Paste label is compared with builtinText rather than a fixed string.
    EXPECT_NE(std::find(labels.begin(), labels.end(), std::string(builtinText(BuiltinText::paste))), labels.end());
    // Closes each menu before the next locale is tried.
    popup->popdown();
  }
}

TEST_F(MenuTest, GtkTextsAlreadyOnScreenFollowTheToolkitLocale) {
  installTextContextMenus();
  Gtk::Spinner spinner;
  _window.remove();
  _window.add(spinner);
  _window.show_all();
  // The spinner's accessible description is GTK's own text, expected to change with the locale
  // while the widget stays on screen.
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(spinner.gobj()));
  for (const auto& [locale, description] :
       {std::tuple{"de", "Ermöglicht die visuelle Darstellung des Fortschritts"},
        std::tuple{"fr", "Fournit une indication visuelle d’une progression"}}) {
    setLocale(locale);
    EXPECT_STREQ(atk_object_get_description(accessible), description) << locale;
  }
}

}  // namespace
}  // namespace vdl::tk
