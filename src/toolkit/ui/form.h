#pragma once
// Forms with field checks. A FormField is a labelled text entry in the filled,
// outlined field style with a floating label: while the entry is empty and not
// focused the label sits inside it (as its placeholder); otherwise it floats
// above the text. A validator returns an error message (already translated) or
// nothing; the message is shown under the field. Form::validate() checks every
// field and moves the focus to the first invalid one.
//
//   auto* port = Gtk::manage(new vdl::tk::FormField(tr("Porta")));
//   port->setKey("settings_port");                 // names the entry
//   port->setValidator([](const std::string& t) -> std::optional<std::string> {
//     return isPort(t) ? std::nullopt : std::optional(tr("Indique uma porta válida."));
//   });
//   form.add(*port);
//   if (!form.validate()) return;
//
// A message set by the validator or by setError() is removed as soon as the user
// edits the field. Stable widget names: the entry carries the key, the message
// label "<key>_error".

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::tk {

using FieldValidator = std::function<std::optional<std::string>(const std::string& text)>;

class FormField : public Gtk::Box {
 public:
  explicit FormField(const std::string& label = {});

  void setLabel(const std::string& label);
  // Names the entry (its control key) and the message label ("<key>_error").
  void setKey(const std::string& key);
  void setValidator(FieldValidator validator);
  // Icon at the start of the field (icon theme name); empty removes it.
  void setIcon(const std::string& iconName);
  // A widget at the end of the field (e.g. a show/hide button); managed by the field.
  void setTrailing(Gtk::Widget& widget);
  // Hidden input ("•") for passwords.
  void setObscured(bool obscured);
  // A secret (a password): its text is never copied out on a change (change
  // callbacks receive an empty text); read it once with secretView().
  void setSecret(bool secret) { _secret = secret; }

  Gtk::Entry& entry() { return _entry; }
  std::string text() const;
  // The text where the entry keeps it, without a copy; valid until the next edit.
  std::string_view secretView() const;
  void setText(const std::string& text);

  // Shows (or with nothing removes) a message under the field.
  void setError(const std::optional<std::string>& message);
  const std::optional<std::string>& error() const { return _error; }

  // Runs the validator on the text, shows or removes its message; true when valid.
  bool validate();

  // Called on every edit, after the field removed its message.
  void onChanged(std::function<void(const std::string& text)> callback);

 private:
  void updateFloating();
  void updateBoxClasses();

  std::string _labelText;
  Gtk::Label _floatingLabel;
  Gtk::Box _box;
  Gtk::Image _icon;
  Gtk::Box _column;
  Gtk::Entry _entry;
  Gtk::Label _message;
  Gtk::Widget* _trailing = nullptr;
  FieldValidator _validator;
  std::optional<std::string> _error;
  std::function<void(const std::string&)> _onChanged;
  bool _settingText = false;
  bool _secret = false;
  bool _iconNamedByTooltip = false;
};

// Groups fields for one validate(). Holds no ownership: a field destroyed before
// the form is dropped from it automatically.
class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  ~Form();

  void add(FormField& field);
  // Validates every field (all messages shown at once); focuses the first invalid
  // one. True when all are valid. Hidden fields count too (their texts are used).
  bool validate();

 private:
  static void* onFieldDestroyed(void* data);
  struct Entry {
    FormField* field;
  };
  std::vector<std::unique_ptr<Entry>> _fields;
};

}  // namespace vdl::tk
