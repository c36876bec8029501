#include "toolkit/ui/drop_down.h"

#include <glib.h>
#include <gtkmm/togglebutton.h>

#include "toolkit/core/mnemonic.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/data_text.h"

namespace vdl::tk {

namespace {

// Characters a label line holds before it wraps (the list stays a sensible width).
constexpr int kLineChars = 48;

// Cuts a label to about `lines` lines of kLineChars, ending with an ellipsis.
Glib::ustring fitLines(const std::string& text, int lines) {
  const Glib::ustring label(text);
  const auto limit = static_cast<Glib::ustring::size_type>(std::max(lines, 1) * kLineChars);
  if (label.size() <= limit) return label;
  return label.substr(0, limit - 1) + "…";
}

// The toggle button GTK places inside a combo box, among its internal children.
GtkWidget* innerToggle(GtkWidget* widget) {
  struct Search {
    GtkWidget* found = nullptr;
  } search;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* state = static_cast<Search*>(data);
        if (state->found) return;
        state->found = GTK_IS_TOGGLE_BUTTON(child) ? child : innerToggle(child);
      },
      &search);
  return search.found;
}

}  // namespace

DropDown::DropDown() : _store(Gtk::ListStore::create(_columns)) {
  set_model(_store);
  pack_start(_renderer, true);
  add_attribute(_renderer.property_text(), _columns.label);
  add_attribute(_renderer.property_sensitive(), _columns.enabled);
  get_style_context()->add_class(css::kDropDown);
  setMaxLines(1);
  // In its plain menu mode GTK lays the list over the button with the chosen
  // item on it and scrolls the rest: near an edge of the screen the first or
  // last items open off screen, behind a scroll arrow. Laid out in one column
  // the list opens below the button (above it when there is no room below),
  // kept whole on the screen.
  set_wrap_width(1);
}

void DropDown::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::ComboBox::on_size_allocate(allocation);
  // The one-column list is only as wide as its items; it opens under the
  // button's text, so it spans the button less the text's inset on each side.
  Gtk::Widget* text = get_child();
  if (!text) return;
  const int inset = std::max(text->get_allocation().get_x() - allocation.get_x(), 0);
  const int width = std::max(allocation.get_width() - 2 * inset, 1);
  for (GList* menu = gtk_menu_get_for_attach_widget(GTK_WIDGET(gobj())); menu; menu = menu->next) {
    int current = -1;
    gtk_widget_get_size_request(GTK_WIDGET(menu->data), &current, nullptr);
    if (current != width) gtk_widget_set_size_request(GTK_WIDGET(menu->data), width, -1);
  }
}

void DropDown::setMaxLines(int lines) {
  if (lines <= 1) {
    _renderer.property_wrap_width() = -1;
    _renderer.property_ellipsize() = Pango::ELLIPSIZE_END;
    _renderer.property_max_width_chars() = kLineChars;
  } else {
    _renderer.property_ellipsize() = Pango::ELLIPSIZE_NONE;
    _renderer.property_wrap_mode() = Pango::WRAP_WORD_CHAR;
    keepDataCharacters(_renderer);
    _renderer.property_wrap_width() = kLineChars * 8;
  }
  _maxLines = std::max(lines, 1);
}

void DropDown::setItems(const std::vector<DropDownItem>& items, const std::optional<std::string>& selectedKey) {
  _silent = true;
  // Filled while detached: the one-column list is laid out again on every
  // row added or removed while attached.
  unset_model();
  _store->clear();
  for (const DropDownItem& item : items) {
    auto row = *_store->append();
    row[_columns.key] = item.key;
    row[_columns.label] = fitLines(item.label, _maxLines);
    row[_columns.enabled] = item.enabled;
  }
  set_model(_store);
  _lastKey.reset();
  if (selectedKey) {
    if (auto it = findKey(*selectedKey)) {
      set_active(*it);
      _lastKey = selectedKey;
    }
  }
  _silent = false;
  updateAccessible();
}

void DropDown::setLabels(const std::vector<DropDownItem>& items) {
  _silent = true;
  for (const DropDownItem& item : items) {
    if (auto it = findKey(item.key)) (**it)[_columns.label] = fitLines(item.label, _maxLines);
  }
  _silent = false;
  updateAccessible();
}

std::optional<std::string> DropDown::selectedKey() const {
  auto it = get_active();
  if (!it) return std::nullopt;
  return Glib::ustring((*it)[_columns.key]).raw();
}

bool DropDown::setSelectedKey(const std::string& key) {
  auto it = findKey(key);
  if (!it) return false;
  _silent = true;
  set_active(*it);
  _lastKey = key;
  _silent = false;
  updateAccessible();
  return true;
}

void DropDown::onChanged(std::function<void(const std::string&)> callback) { _onChanged = std::move(callback); }

bool DropDown::choose(const std::string& key) {
  auto it = findKey(key);
  if (!it || !bool((**it)[_columns.enabled]) || !is_sensitive()) return false;
  set_active(*it);
  return true;
}

std::size_t DropDown::itemCount() const { return _store->children().size(); }

void DropDown::on_changed() {
  Gtk::ComboBox::on_changed();
  updateAccessible();
  if (_silent) return;
  auto it = get_active();
  if (!it) return;
  if (!bool((*it)[_columns.enabled])) {
    // A disabled item is never the user's choice: go back to the previous one.
    if (_lastKey) {
      setSelectedKey(*_lastKey);
    } else {
      _silent = true;
      unset_active();
      _silent = false;
    }
    return;
  }
  const std::string key = Glib::ustring((*it)[_columns.key]).raw();
  if (_lastKey == key) return;
  _lastKey = key;
  if (_onChanged) {
    // The callback may rebuild or destroy this drop-down.
    auto callback = _onChanged;
    callback(key);
  }
}

void DropDown::setAccessibleLabel(const std::string& label) {
  _accessibleLabel = label;
  updateAccessible();
}

void DropDown::updateAccessible() {
  auto it = get_active();
  const std::string value = it ? Glib::ustring((*it)[_columns.label]).raw() : std::string();
  // Keyboard focus rests on the list's inner toggle button, so it carries the
  // same name and value as the list itself.
  std::vector<Gtk::Widget*> targets{this};
  if (GtkWidget* toggle = innerToggle(GTK_WIDGET(gobj()))) targets.push_back(Glib::wrap(toggle));
  for (Gtk::Widget* target : targets) {
    if (!_accessibleLabel.empty()) setAccessibleName(*target, _accessibleLabel);
    setAccessibleDescription(*target, value);
  }
}

std::optional<Gtk::TreeModel::iterator> DropDown::findKey(const std::string& key) const {
  for (auto it = _store->children().begin(); it != _store->children().end(); ++it) {
    if (Glib::ustring((*it)[_columns.key]).raw() == key) return it;
  }
  return std::nullopt;
}

DropDownField::DropDownField(const std::string& label, const std::string& iconName)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), _row(Gtk::ORIENTATION_HORIZONTAL, 8) {
  get_style_context()->add_class(css::kField);
  _label.set_xalign(0.0f);
  _label.get_style_context()->add_class(css::kFieldLabel);
  _label.set_mnemonic_widget(_dropDown);  // also the labelled-by relation
  setLabel(label);
  pack_start(_label, Gtk::PACK_SHRINK);
  if (!iconName.empty()) {
    _icon.set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
    _icon.get_style_context()->add_class(css::kFieldIcon);
    _row.pack_start(_icon, Gtk::PACK_SHRINK);
  }
  _row.pack_start(_dropDown, Gtk::PACK_EXPAND_WIDGET);
  pack_start(_row, Gtk::PACK_SHRINK);
  show_all_children();
}

void DropDownField::setLabel(const std::string& label) {
  _label.set_text_with_mnemonic(withMnemonic(label));
  _dropDown.setAccessibleLabel(label);
  _label.set_visible(!label.empty());
  _label.set_no_show_all(label.empty());
}

void DropDownField::setIcon(const std::string& iconName) { _icon.set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON); }

}  // namespace vdl::tk
