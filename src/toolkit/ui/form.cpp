#include "toolkit/ui/form.h"

#include <atk/atk.h>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/mnemonic.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/widget_disposal.h"

namespace vdl::tk {

namespace {

// GTK names an entry's icon after its icon file (the Caps Lock warning reads
// "caps-lock-symbolic"); its tooltip, in the interface language, says what it means.
void nameSecondaryIconByTooltip(Gtk::Entry& entry) {
  if (entry.get_icon_storage_type(Gtk::ENTRY_ICON_SECONDARY) == Gtk::IMAGE_EMPTY) return;
  const Glib::ustring tooltip = entry.get_icon_tooltip_text(Gtk::ENTRY_ICON_SECONDARY);
  if (tooltip.empty()) return;
  // The entry's accessible lists its icons as children, the primary one first.
  const int index = entry.get_icon_storage_type(Gtk::ENTRY_ICON_PRIMARY) == Gtk::IMAGE_EMPTY ? 0 : 1;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(entry.gobj()));
  const auto icon = GObjectPtr<AtkObject>::adopt(atk_object_ref_accessible_child(accessible, index));
  if (icon && atk_object_get_role(icon.get()) == ATK_ROLE_ICON) atk_object_set_name(icon.get(), tooltip.c_str());
}

}  // namespace

FormField::FormField(const std::string& label)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _box(Gtk::ORIENTATION_HORIZONTAL, 8),
      _column(Gtk::ORIENTATION_VERTICAL, 0) {
  get_style_context()->add_class(css::kField);
  _box.get_style_context()->add_class(css::kFieldBox);
  _floatingLabel.get_style_context()->add_class(css::kFieldLabel);
  _floatingLabel.set_xalign(0.0f);
  _floatingLabel.set_ellipsize(Pango::ELLIPSIZE_END);
  _floatingLabel.set_mnemonic_widget(_entry);
  _icon.get_style_context()->add_class(css::kFieldIcon);
  _icon.set_no_show_all(true);
  _message.get_style_context()->add_class(css::kFieldError);
  _message.set_xalign(0.0f);
  _message.set_line_wrap(true);
  // The message wraps within the field's width instead of widening the field
  // (and squeezing its neighbours) when it appears.
  _message.set_max_width_chars(1);
  _message.set_no_show_all(true);
  // Announced when it appears, as the page's own messages are.
  setAccessibleRole(_message, ATK_ROLE_NOTIFICATION);
  _entry.set_hexpand(true);
  _entry.set_activates_default(false);

  _column.pack_start(_floatingLabel, Gtk::PACK_SHRINK);
  _column.pack_start(_entry, Gtk::PACK_SHRINK);
  _column.set_valign(Gtk::ALIGN_CENTER);
  _box.pack_start(_icon, Gtk::PACK_SHRINK);
  _box.pack_start(_column, Gtk::PACK_EXPAND_WIDGET);
  pack_start(_box, Gtk::PACK_SHRINK);
  pack_start(_message, Gtk::PACK_SHRINK);

  _entry.signal_changed().connect([this] {
    updateFloating();
    if (_settingText) return;
    setError(std::nullopt);
    if (_onChanged) {
      auto callback = _onChanged;  // may rebuild the page around this field
      callback(_secret ? std::string() : _entry.get_text().raw());
    }
  });
  _entry.signal_focus_in_event().connect([this](GdkEventFocus*) {
    updateFloating();
    updateBoxClasses();
    return false;
  });
  _entry.signal_focus_out_event().connect([this](GdkEventFocus*) {
    updateFloating();
    updateBoxClasses();
    return false;
  });
  signal_state_flags_changed().connect([this](Gtk::StateFlags) { updateBoxClasses(); });
  setLabel(label);
  show_all_children();
}

void FormField::setLabel(const std::string& label) {
  _labelText = label;
  _floatingLabel.set_text_with_mnemonic(withMnemonic(label));  // Alt + its first letter focuses the field
  setAccessibleName(_entry, label);
  updateFloating();
}

void FormField::setKey(const std::string& key) {
  _entry.set_name(key);
  _message.set_name(key + "_error");
}

void FormField::setValidator(FieldValidator validator) { _validator = std::move(validator); }

void FormField::setIcon(const std::string& iconName) {
  if (iconName.empty()) {
    _icon.hide();
    return;
  }
  _icon.set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  _icon.show();
}

void FormField::setTrailing(Gtk::Widget& widget) {
  if (_trailing) discardManaged(*_trailing);
  _trailing = Gtk::manage(&widget);
  _trailing->set_valign(Gtk::ALIGN_CENTER);
  _box.pack_end(*_trailing, Gtk::PACK_SHRINK);
  _trailing->show();
}

void FormField::setObscured(bool obscured) {
  if (obscured && !_iconNamedByTooltip) {
    _iconNamedByTooltip = true;
    _entry.property_secondary_icon_tooltip_text().signal_changed().connect(
        [this] { nameSecondaryIconByTooltip(_entry); });
  }
  _entry.set_visibility(!obscured);
  _entry.set_invisible_char(U'•');
  _entry.set_input_purpose(obscured ? Gtk::INPUT_PURPOSE_PASSWORD : Gtk::INPUT_PURPOSE_FREE_FORM);
}

std::string FormField::text() const { return _entry.get_text().raw(); }

std::string_view FormField::secretView() const {
  // The entry's own buffer: GTK overwrites it when the text changes or goes.
  return gtk_entry_get_text(const_cast<GtkEntry*>(_entry.gobj()));
}

void FormField::setText(const std::string& text) {
  _settingText = true;
  _entry.set_text(text);
  _settingText = false;
  updateFloating();
}

void FormField::setError(const std::optional<std::string>& message) {
  if (_error == message) return;
  _error = message;
  _message.set_text(message.value_or(""));
  setAccessibleName(_message, message.value_or(""));
  _message.set_visible(message.has_value());
  // The entry itself carries the error too, read when focus comes back to it.
  setAccessibleDescription(_entry, message.value_or(""));
  setAccessibleState(_entry, ATK_STATE_INVALID_ENTRY, message.has_value());
  updateBoxClasses();
}

bool FormField::validate() {
  if (!_validator) return !_error;
  setError(_validator(text()));
  return !_error;
}

void FormField::onChanged(std::function<void(const std::string&)> callback) { _onChanged = std::move(callback); }

void FormField::updateFloating() {
  // Empty and unfocused: the label rests inside the entry as its placeholder;
  // otherwise it floats above the text. The floating label keeps its space.
  const bool floating = _entry.has_focus() || gtk_entry_get_text_length(const_cast<GtkEntry*>(_entry.gobj())) > 0;
  _floatingLabel.set_opacity(floating ? 1.0 : 0.0);
  _entry.set_placeholder_text(floating ? Glib::ustring() : Glib::ustring(_labelText));
}

void FormField::updateBoxClasses() {
  auto style = _box.get_style_context();
  auto toggle = [&](const char* cssClass, bool on) {
    if (on) {
      style->add_class(cssClass);
    } else {
      style->remove_class(cssClass);
    }
  };
  toggle(css::kFocused, _entry.has_focus());
  toggle(css::kError, _error.has_value());
  toggle(css::kDisabled, !is_sensitive());
}

Form::~Form() {
  for (const auto& entry : _fields) {
    if (entry->field) entry->field->remove_destroy_notify_callback(entry.get());
  }
}

void* Form::onFieldDestroyed(void* data) {
  static_cast<Entry*>(data)->field = nullptr;
  return nullptr;
}

void Form::add(FormField& field) {
  _fields.push_back(std::make_unique<Entry>(Entry{&field}));
  field.add_destroy_notify_callback(_fields.back().get(), &Form::onFieldDestroyed);
}

bool Form::validate() {
  FormField* firstInvalid = nullptr;
  for (const auto& entry : _fields) {
    if (entry->field && !entry->field->validate() && !firstInvalid) firstInvalid = entry->field;
  }
  if (firstInvalid) firstInvalid->entry().grab_focus();
  return firstInvalid == nullptr;
}

}  // namespace vdl::tk
