// Drop-down lists with keyed items, as forms use them.
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "toolkit/ui/drop_down.h"

namespace vdl::tk {
namespace {

class DropDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _field.dropDown().setItems({{"system", "Sistema / navegador", false}, {"network", "Rede (IP)"},
                                {"bluetooth", "Bluetooth", false}, {"usb", "USB"}},
                               "bluetooth");
    _field.dropDown().onChanged([this](const std::string& key) { _changes.push_back(key); });
    _window.add(_field);
    _window.show_all();
  }

  Gtk::Window _window;
  DropDownField _field{"Ligação", "network-wired-symbolic"};
  std::vector<std::string> _changes;
};

TEST_F(DropDownTest, SelectsSilentlyAndReportsOnlyUserChoices) {
  DropDown& dropDown = _field.dropDown();
  // A stored value may be a disabled item; setting it reports nothing.
  EXPECT_EQ(dropDown.selectedKey(), "bluetooth");
  EXPECT_EQ(dropDown.itemCount(), 4u);
  EXPECT_TRUE(dropDown.choose("network"));
  EXPECT_EQ(dropDown.selectedKey(), "network");
  EXPECT_FALSE(dropDown.choose("system"));   // disabled
  EXPECT_FALSE(dropDown.choose("missing"));  // unknown
  EXPECT_TRUE(dropDown.choose("network"));   // no change: no report
  EXPECT_TRUE(dropDown.setSelectedKey("usb"));
  EXPECT_EQ(_changes, std::vector<std::string>{"network"});
}

TEST_F(DropDownTest, DisabledRowsNeverBecomeTheChoice) {
  DropDown& dropDown = _field.dropDown();
  ASSERT_TRUE(dropDown.choose("network"));
  dropDown.set_active(0);  // what a scroll or key press could try
  EXPECT_EQ(dropDown.selectedKey(), "network");
  EXPECT_EQ(_changes, std::vector<std::string>{"network"});
  dropDown.set_sensitive(false);
  EXPECT_FALSE(dropDown.choose("usb"));
}

TEST_F(DropDownTest, RelabellingKeepsTheSelection) {
  DropDown& dropDown = _field.dropDown();
  dropDown.setLabels({{"network", "Network (IP)"}, {"bluetooth", "Bluetooth"}});
  EXPECT_EQ(dropDown.selectedKey(), "bluetooth");
  auto second = dropDown.get_model()->children().begin();
  ++second;
  Glib::ustring label;
  (*second).get_value(0, label);  // the label column
  EXPECT_EQ(label, "Network (IP)");
  dropDown.setItems({{"", "Todos os estados"}, {"10", std::string(200, 'x')}}, std::string());
  EXPECT_EQ(dropDown.selectedKey(), "");
  dropDown.setMaxLines(2);
  dropDown.setItems({{"10", std::string(200, 'x')}});
  (*dropDown.get_model()->children().begin()).get_value(0, label);
  EXPECT_LT(label.size(), 200u);
  EXPECT_TRUE(label.raw().ends_with("…"));
  EXPECT_EQ(dropDown.selectedKey(), std::nullopt);
  EXPECT_TRUE(_changes.empty());
}

}  // namespace
}  // namespace vdl::tk
