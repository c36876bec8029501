#pragma once
// Inherited scopes: a value attached to a widget and found from any widget
// inside it, like an inherited widget of a declarative toolkit. GTK-free header.
//
//   struct SessionScope { std::shared_ptr<Store> sessions; ... };
//   vdl::tk::InheritedScope<SessionScope>::provide(page, SessionScope{store});
//
//   const SessionScope* s = vdl::tk::InheritedScope<SessionScope>::maybeOf(*this);
//
//   // Dependants: called whenever the scope they find changes value, and when
//   // the widget is placed into a window under another scope than before
//   // (taking it out of its window changes nothing; after "destroy", no calls).
//   vdl::tk::InheritedScope<SessionScope>::depend(*this, [this](const SessionScope* s) {...});
//
// The lookup walks from the widget up through its parents; at the top of a
// popover it continues at the widget the popover points to, at a menu at its
// attach widget, and at a window at the widget set with setScopeParent() (else
// the window it is transient for). A new value notifies dependants when it
// differs from the old one: by T::updateShouldNotify(const T& old) when T has
// it, else by operator!=, else always.

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace vdl::tk {

namespace detail {

using ScopeValue = std::shared_ptr<const void>;
using ScopeChange = std::function<void(const void* value)>;

// One type-erased implementation; `key` identifies the scope type.
void provideScope(Gtk::Widget& host, const char* key, ScopeValue value,
                  const std::function<bool(const void* old)>& shouldNotify);
const void* findScope(Gtk::Widget& at, const char* key);
const void* dependOnScope(Gtk::Widget& dependant, const char* key, ScopeChange onChange);
bool removeScope(Gtk::Widget& host, const char* key);

}  // namespace detail

// Makes scope lookups from inside `window` continue at `parent` (dialogs).
void setScopeParent(Gtk::Window& window, Gtk::Widget& parent);

template <typename T>
class InheritedScope {
 public:
  // Attaches the value to `host`, or replaces the value already there.
  static void provide(Gtk::Widget& host, T value) {
    auto shared = std::make_shared<const T>(std::move(value));
    const T* fresh = shared.get();
    detail::provideScope(host, key(), std::move(shared),
                         [fresh](const void* old) { return shouldNotify(*static_cast<const T*>(old), *fresh); });
  }
  // Detaches it (dependants are told there is none). False when none was there.
  static bool remove(Gtk::Widget& host) { return detail::removeScope(host, key()); }

  // The nearest value around `at`, or nullptr. The pointer stays valid until
  // the value is replaced or its host destroyed.
  static const T* maybeOf(Gtk::Widget& at) { return static_cast<const T*>(detail::findScope(at, key())); }
  // As maybeOf; throws std::logic_error when there is none.
  static const T& of(Gtk::Widget& at) {
    if (const T* value = maybeOf(at)) return *value;
    throw std::logic_error(std::string("no enclosing scope of type ") + typeid(T).name());
  }

  // As maybeOf, and registers `dependant`: onChange runs with the new value (or
  // nullptr) whenever the scope around it changes. Lasts as long as the
  // dependant; registering again replaces the earlier callback.
  static const T* depend(Gtk::Widget& dependant, std::function<void(const T*)> onChange) {
    return static_cast<const T*>(detail::dependOnScope(
        dependant, key(), [callback = std::move(onChange)](const void* value) {
          callback(static_cast<const T*>(value));
        }));
  }

 private:
  static const char* key() { return typeid(T).name(); }
  static bool shouldNotify(const T& old, const T& fresh) {
    if constexpr (requires { fresh.updateShouldNotify(old); }) {
      return fresh.updateShouldNotify(old);
    } else if constexpr (requires { old != fresh; }) {
      return old != fresh;
    } else {
      return true;
    }
  }
};

}  // namespace vdl::tk
