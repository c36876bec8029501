#pragma once
// A drop-down list over Gtk::ComboBox with keyed items. Labels are shown as
// given (the caller translates). A disabled item is shown greyed and cannot be
// chosen, but may still be the selected one (a stored value). The change
// callback runs only for the user's choices, never for setItems/setSelectedKey.
//
//   auto* theme = Gtk::manage(new vdl::tk::DropDown());
//   theme->setItems({{"system", tr("Sistema")}, {"light", tr("Claro")}}, "system");
//   theme->onChanged([](const std::string& key) { ... });
//
// DropDownField adds a floating label (and optional icon) above it, field style.

#include <gtkmm/box.h>
#include <gtkmm/combobox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vdl::tk {

struct DropDownItem {
  std::string key;    // may be empty (e.g. "all")
  std::string label;
  bool enabled = true;
};

class DropDown : public Gtk::ComboBox {
 public:
  DropDown();

  // Replaces the items and selects selectedKey (nothing selected when absent or
  // unknown). Does not call the change callback.
  void setItems(const std::vector<DropDownItem>& items,
                const std::optional<std::string>& selectedKey = std::nullopt);
  // Relabels items in place by key (a language change), keeping the selection.
  void setLabels(const std::vector<DropDownItem>& items);
  std::optional<std::string> selectedKey() const;
  // Selects silently; false when the key is unknown.
  bool setSelectedKey(const std::string& key);
  // Labels wrap to at most this many lines, then end with an ellipsis (0: one line).
  void setMaxLines(int lines);

  void onChanged(std::function<void(const std::string& key)> callback);

  // Chooses the item as the user would (the callback runs); false when the key is
  // unknown or the item disabled. For tests and keyboard helpers.
  bool choose(const std::string& key);

  std::size_t itemCount() const;

  // The name assistive technology reads (the field's label); the chosen
  // item's text is its description.
  void setAccessibleLabel(const std::string& label);

 protected:
  void on_changed() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct Columns : Gtk::TreeModelColumnRecord {
    // The label first: GTK reads the first text column as the item's text.
    Columns() { add(label), add(key), add(enabled); }
    Gtk::TreeModelColumn<Glib::ustring> key;
    Gtk::TreeModelColumn<Glib::ustring> label;
    Gtk::TreeModelColumn<bool> enabled;
  };
  std::optional<Gtk::TreeModel::iterator> findKey(const std::string& key) const;
  void updateAccessible();

  Columns _columns;
  Glib::RefPtr<Gtk::ListStore> _store;
  Gtk::CellRendererText _renderer;
  std::function<void(const std::string&)> _onChanged;
  bool _silent = false;
  int _maxLines = 1;
  std::optional<std::string> _lastKey;
  std::string _accessibleLabel;
};

// A DropDown under a small label, with an optional icon at its start.
class DropDownField : public Gtk::Box {
 public:
  explicit DropDownField(const std::string& label = {}, const std::string& iconName = {});
  // Shown above the list and read as the list's name (labelled-by relation).
  void setLabel(const std::string& label);
  void setIcon(const std::string& iconName);
  DropDown& dropDown() { return _dropDown; }

 private:
  Gtk::Label _label;
  Gtk::Box _row;
  Gtk::Image _icon;
  DropDown _dropDown;
};

}  // namespace vdl::tk
