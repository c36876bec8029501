#pragma once
// Inherited scopes: a value attached to a widget and found from any widget
// inside it, like an inherited widget of a declarative toolkit. GTK-free header.
//
//   struct SessionScope { std::shared_ptr<Store> sessions; ... };
//   vdl::tk::InheritedScope<SessionScope>::provide(page, SessionScope{store});
//
//   const SessionScope* s = vdl::tk::InheritedScope<SessionScope>::maybeOf(*this);
//
// The lookup walks from the widget up through its parents; at the top of a
// popover it continues at the widget the popover points to, at a menu at its
// attach widget, and at a window at the widget set with setScopeParent() (else
// the window it is transient for). A value is looked up each time it is
// needed, so a widget always finds the scope it is under now.

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl::tk {

namespace detail {

// One type-erased implementation; `key` identifies the scope type.
void provideScope(Gtk::Widget& host, const char* key, std::shared_ptr<const void> value);
const void* findScope(Gtk::Widget& at, const char* key);

}  // namespace detail

// Makes scope lookups from inside `window` continue at `parent` (dialogs).
void setScopeParent(Gtk::Window& window, Gtk::Widget& parent);

template <typename T>
class InheritedScope {
 public:
  // Attaches the value to `host`, or replaces the value already there.
  static void provide(Gtk::Widget& host, T value) {
    detail::provideScope(host, key(), std::make_shared<const T>(std::move(value)));
  }

  // The nearest value around `at`, or nullptr. The pointer stays valid until
  // the value is replaced or its host destroyed.
  static const T* maybeOf(Gtk::Widget& at) { return static_cast<const T*>(detail::findScope(at, key())); }
  // As maybeOf; throws std::logic_error when there is none.
  static const T& of(Gtk::Widget& at) {
    if (const T* value = maybeOf(at)) return *value;
    throw std::logic_error(std::string("no enclosing scope of type ") + typeid(T).name());
  }

 private:
  static const char* key() { return typeid(T).name(); }
};

}  // namespace vdl::tk
