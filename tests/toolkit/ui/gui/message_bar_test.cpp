// Transient message bars over a page.
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/testing/run_until.h"
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {
namespace {

using namespace std::chrono_literals;
using testing::runFor;
using testing::runUntil;

// Finds the bar among the overlay's direct children by its widget name; returns null when it is
// absent.
Gtk::Widget* barOf(Gtk::Overlay& overlay) {
  for (Gtk::Widget* child : overlay.get_children()) {
    if (child->get_name() == "vdl_message_bar") return child;
  }
  return nullptr;
}

class MessageBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _page.pack_start(_button);
    _overlay.add(_page);
    _window.add(_overlay);
    _window.show_all();
    // The tests expect a second attach on the same overlay to return this same host.
    _host = &MessageHost::attach(_overlay);
  }

  Gtk::Window _window;
  Gtk::Overlay _overlay;
  Gtk::Box _page{Gtk::ORIENTATION_VERTICAL};
  Gtk::Button _button{"Guardar"};
  MessageHost* _host = nullptr;
};

TEST_F(MessageBarTest, ShowsTheTextForItsDurationAndAnnouncesIt) {
  EXPECT_EQ(&MessageHost::attach(_overlay), _host);
  // The host is found from the button inside the overlay; true means a host took the message.
  ASSERT_TRUE(showMessage(_button, "Configurações guardadas.", 300ms));
  Gtk::Widget* bar = barOf(_overlay);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->get_visible());
  EXPECT_EQ(_host->currentText(), "Configurações guardadas.");
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(bar->gobj()));
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_NOTIFICATION);
  EXPECT_STREQ(atk_object_get_name(accessible), "Configurações guardadas.");
  // Waits up to five seconds for the 300 ms duration to lapse and hide the bar.
  ASSERT_TRUE(runUntil([&] { return !bar->get_visible(); }, 5000ms));
  EXPECT_EQ(_host->currentText(), std::nullopt);
}

TEST_F(MessageBarTest, ANewerMessageReplacesTheOneShownWithItsOwnDuration) {
  // The second message replaces the first, so the first message's 150 ms, long passed at 400 ms,
  // does not hide the second.
  showMessage(_button, "Primeira", 150ms);
  showMessage(_button, "Segunda", 1500ms);
  EXPECT_EQ(_host->currentText(), "Segunda");
  runFor(400ms);  // the first message's time has passed
  EXPECT_EQ(_host->currentText(), "Segunda");
  EXPECT_TRUE(barOf(_overlay)->get_visible());
  // hide takes effect at once, before the duration ends.
  _host->hide();
  EXPECT_FALSE(barOf(_overlay)->get_visible());
}

TEST_F(MessageBarTest, FindsTheHostFromDialogsAndWindowsAndFailsCleanlyWithout) {
  Gtk::Window dialog;
  Gtk::Button inDialog("OK");
  dialog.add(inDialog);
  // Giving the dialog the button as its logical parent lets lookups from inside it reach the host
  // through the button's overlay.
  detail::setLogicalParent(dialog.gobj(), GTK_WIDGET(_button.gobj()));
  EXPECT_EQ(MessageHost::find(inDialog), _host);
  EXPECT_EQ(MessageHost::find(_window), _host);  // searched below the window

  Gtk::Window other;
  Gtk::Label lonely("x");
  other.add(lonely);
  EXPECT_EQ(MessageHost::find(lonely), nullptr);
  // With no host in reach, find returns null and showMessage returns false.
  EXPECT_FALSE(showMessage(lonely, "nada"));
}

TEST(MessageHostLifetimeTest, AHostGoneWithItsOverlayLeavesNoTimerBehind) {
  auto window = std::make_unique<Gtk::Window>();
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  auto* label = Gtk::make_managed<Gtk::Label>("page");
  overlay->add(*label);
  window->add(*overlay);
  window->show_all();
  // Resetting the window destroys the overlay and its bar while the 100 ms timer is still pending.
  MessageHost::attach(*overlay).show("Pedido de impressão enviado.", 100ms);
  window.reset();
  runFor(300ms);  // the expired timer must not touch the destroyed bar
  SUCCEED();
}

}  // namespace
}  // namespace vdl::tk
