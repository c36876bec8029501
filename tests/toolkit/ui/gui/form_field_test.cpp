// Forms with field checks on real entries.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/form.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::tk {
namespace {

// Accepts text only when std::stoi consumes every character and the value lies in 1..65535. For
// example, "80x" stops after two characters, so used differs from the size; "65536" parses fully
// but is out of range; "" and "abc" make stoi throw, and the catch turns that into the same
// message.
std::optional<std::string> portCheck(const std::string& text) {
  try {
    std::size_t used = 0;
    const int port = std::stoi(text, &used);
    // Returning nullopt means valid; every other path falls through to the error text below.
    if (used == text.size() && port >= 1 && port <= 65535) return std::nullopt;
  } catch (const std::exception&) {
  }
  return "Indique uma porta válida.";
}

// Rejects text made only of spaces, including the empty string, since find_first_not_of returns
// npos for both; a tab counts as content.
std::optional<std::string> hostCheck(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos ? std::optional<std::string>("Indique o endereço da impressora.")
                                                          : std::nullopt;
}

// Builds two fields in a shown window and registers them with the form in the order host, then
// port; the tests expect the first registered invalid field to take focus.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // make_managed hands the widget to the box once it is packed, so the raw pointers stay usable
    // only while the box holds the fields; one test deletes _host itself.
    _host = Gtk::make_managed<FormField>("Endereço da impressora");
    _host->setKey("settings_host");
    _host->setValidator(hostCheck);
    _port = Gtk::make_managed<FormField>("Porta");
    _port->setKey("settings_port");
    _port->setValidator(portCheck);
    _box.pack_start(*_host);
    _box.pack_start(*_port);
    _window.add(_box);
    _window.show_all();
    _form.add(*_host);
    _form.add(*_port);
  }
  static bool hasClass(Gtk::Widget& widget, const char* cssClass) {
    return widget.get_style_context()->has_class(cssClass);
  }
  static Gtk::Label& messageOf(FormField& field) {
    // Relies on the message label being the field's last child.
    return *dynamic_cast<Gtk::Label*>(field.get_children().back());
  }

  Gtk::Window _window;
  Gtk::Box _box{Gtk::ORIENTATION_VERTICAL};
  FormField* _host = nullptr;
  FormField* _port = nullptr;
  // Declared last, so it is destroyed first, before the box and window that hold the fields.
  Form _form;
};

TEST_F(FormTest, ValidateShowsEveryMessageAndFocusesTheFirstInvalidField) {
  // Three spaces fail hostCheck and 65536 fails portCheck, so one validate call leaves messages on
  // both fields.
  _host->setText("   ");
  _port->setText("65536");
  EXPECT_FALSE(_form.validate());
  EXPECT_EQ(_host->error(), "Indique o endereço da impressora.");
  EXPECT_EQ(_port->error(), "Indique uma porta válida.");
  EXPECT_TRUE(messageOf(*_port).get_visible());
  EXPECT_EQ(messageOf(*_port).get_name(), "settings_port_error");
  EXPECT_EQ(messageOf(*_port).get_text(), "Indique uma porta válida.");
  // Focus goes to the host entry, the first field registered, although both fields are invalid.
  EXPECT_EQ(_window.get_focus(), &_host->entry());

  // Once the host is valid, the port is the first invalid field and takes focus.
  _host->setText("10.0.0.5");
  EXPECT_FALSE(_form.validate());
  EXPECT_EQ(_host->error(), std::nullopt);
  EXPECT_EQ(_window.get_focus(), &_port->entry());

  // Each text fails a different branch of portCheck: "0" is below the range, "abc" and "" throw in
  // stoi, and "80x" leaves a character unparsed.
  for (const char* bad : {"0", "abc", "80x", ""}) {
    _port->setText(bad);
    EXPECT_FALSE(_form.validate()) << bad;
  }
  _port->setText("9100");
  EXPECT_TRUE(_form.validate());
  // A passing validate hides the message label again.
  EXPECT_FALSE(messageOf(*_port).get_visible());
}

TEST_F(FormTest, EditingRemovesTheMessageAndReportsTheText) {
  std::vector<std::string> edits;
  // Collects the texts the change callback reports; the test expects user edits only, not setText
  // calls.
  _port->onChanged([&](const std::string& text) { edits.push_back(text); });
  // Assistive technology reads the field as invalid exactly while it shows an error.
  const auto invalid = [this] {
    // The state set comes back with a reference of its own, released before the result is
    // returned.
    AtkStateSet* states = atk_object_ref_state_set(gtk_widget_get_accessible(GTK_WIDGET(_port->entry().gobj())));
    const bool result = atk_state_set_contains_state(states, ATK_STATE_INVALID_ENTRY);
    g_object_unref(states);
    return result;
  };
  _port->setText("0");  // programmatic: not an edit
  EXPECT_FALSE(_form.validate());
  // The field's first child carries the error CSS class while a message is set.
  EXPECT_TRUE(hasClass(*_port->get_children().front(), css::kError));
  EXPECT_TRUE(invalid());
  // Setting text on the inner entry stands for typing; it clears the error, the class and the
  // invalid state together.
  _port->entry().set_text("9100");  // as typed
  EXPECT_EQ(_port->error(), std::nullopt);
  EXPECT_FALSE(hasClass(*_port->get_children().front(), css::kError));
  EXPECT_FALSE(invalid());
  EXPECT_EQ(edits, std::vector<std::string>{"9100"});

  // setError takes any text, not only validator output, and shows it in the same label.
  _port->setError("Configurações guardadas.");
  EXPECT_EQ(messageOf(*_port).get_text(), "Configurações guardadas.");
  _port->setError(std::nullopt);
  EXPECT_EQ(_port->error(), std::nullopt);
}

TEST_F(FormTest, LabelRestsInsideTheEmptyFieldAndFloatsOverText) {
  Gtk::Entry& entry = _port->entry();
  // The label serves as the placeholder while the field is empty and is cleared once text is
  // present; setLabel then updates it for the next empty state.
  EXPECT_EQ(entry.get_placeholder_text(), "Porta");
  _port->setText("9100");
  EXPECT_EQ(entry.get_placeholder_text(), "");
  _port->setLabel("Port");
  _port->setText("");
  EXPECT_EQ(entry.get_placeholder_text(), "Port");
  // Making the field insensitive adds the disabled class to its first child and passes
  // insensitivity to the inner entry.
  _port->set_sensitive(false);
  EXPECT_TRUE(hasClass(*_port->get_children().front(), css::kDisabled));
  EXPECT_FALSE(entry.is_sensitive());
}

TEST_F(FormTest, FieldsDestroyedBeforeTheFormAreDropped) {
  _host->setText("");
  delete _host;  // destroys the widget and takes it out of its box
  _port->setText("9100");
  // With the host gone, only the port is checked, and it passes.
  EXPECT_TRUE(_form.validate());
}

TEST_F(FormTest, AnIconOfAnObscuredFieldIsNamedByWhatItMeans) {
  // GTK's Caps Lock warning on a password field: an icon file name and a
  // tooltip in the interface language. A screen reader reads the tooltip.
  _host->setObscured(true);
  Gtk::Entry& entry = _host->entry();
  entry.set_icon_from_icon_name("caps-lock-symbolic", Gtk::ENTRY_ICON_SECONDARY);
  entry.set_icon_tooltip_text("Feststelltaste ist aktiviert", Gtk::ENTRY_ICON_SECONDARY);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(entry.gobj()));
  // The entry's accessible object is expected to have exactly one child, for the secondary icon,
  // named by the tooltip and not by the icon name.
  ASSERT_EQ(atk_object_get_n_accessible_children(accessible), 1);
  const auto icon = GObjectPtr<AtkObject>::adopt(atk_object_ref_accessible_child(accessible, 0));
  EXPECT_STREQ(atk_object_get_name(icon.get()), "Feststelltaste ist aktiviert");
}

}  // namespace
}  // namespace vdl::tk
