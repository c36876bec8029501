#include "app/standard_keys.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "app/shortcuts_window.h"
#include "toolkit/core/scoped_connection.h"
#include "toolkit/ui/toplevel_tracker.h"

namespace vdl {

namespace {

constexpr auto kIgnoredModifiers = GDK_LOCK_MASK | GDK_MOD2_MASK;  // caps and num lock
constexpr const char* kAppMenuKey = "app_menu";

// The shown, usable app menu button inside `widget`, depth first.
Gtk::Button* shownAppMenu(Gtk::Widget& widget) {
  if (!widget.get_mapped() || !widget.is_sensitive()) return nullptr;
  if (widget.get_name() == kAppMenuKey) {
    if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) return button;
  }
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return nullptr;
  for (Gtk::Widget* child : container->get_children()) {
    if (Gtk::Button* found = shownAppMenu(*child)) return found;
  }
  return nullptr;
}

}  // namespace

std::optional<StandardKey> standardKeyOf(unsigned keyval, unsigned state) {
  const unsigned modifiers = state & gtk_accelerator_get_default_mod_mask() & ~kIgnoredModifiers;
  const unsigned key = gdk_keyval_to_lower(keyval);
  if (modifiers == 0) {
    if (key == GDK_KEY_F10) return StandardKey::appMenu;
    if (key == GDK_KEY_F1) return StandardKey::shortcuts;
    return std::nullopt;
  }
  if (modifiers == GDK_CONTROL_MASK && key == GDK_KEY_q) return StandardKey::quit;
  // "?" needs Shift on most layouts, so Ctrl+Shift+? is the same key.
  if ((modifiers & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK && key == GDK_KEY_question) return StandardKey::shortcuts;
  return std::nullopt;
}

struct StandardKeys::Impl {
  Gtk::Widget& root;
  Gtk::Window* window = nullptr;
  std::unique_ptr<ShortcutsWindow> shortcuts;
  tk::ScopedConnection releaseSource;
  // Last: its first look at the window may already use the members above.
  tk::ToplevelTracker toplevel{root, [this](Gtk::Window* now, tk::ToplevelTracker& tracker) { trackWindow(now, tracker); }};

  explicit Impl(Gtk::Widget& widget) : root(widget) {}

  void trackWindow(Gtk::Window* toplevelWindow, tk::ToplevelTracker& tracker) {
    window = toplevelWindow;
    if (!window) return;
    window->add_events(Gdk::KEY_PRESS_MASK);
    tracker.keep(window->signal_key_press_event().connect(
        [this](GdkEventKey* event) {
          const auto key = standardKeyOf(event->keyval, event->state);
          return key && handle(*key);
        },
        false));
  }

  bool handle(StandardKey key) {
    switch (key) {
      case StandardKey::quit:
        window->close();
        return true;
      case StandardKey::appMenu:
        if (Gtk::Button* menu = shownAppMenu(root)) {
          menu->clicked();
          return true;
        }
        return false;
      case StandardKey::shortcuts:
        // Built anew each time, so it shows the current language.
        releaseSource.disconnect();
        shortcuts = std::make_unique<ShortcutsWindow>(*window);
        // A closed window goes on the next turn (its own handler is still running).
        shortcuts->signal_hide().connect([this] {
          releaseSource.disconnect();
          releaseSource = Glib::signal_idle().connect([this] {
            shortcuts.reset();
            return false;
          });
        });
        shortcuts->present();
        return true;
    }
    return false;
  }
};

StandardKeys::StandardKeys(Gtk::Widget& root) : _impl(std::make_unique<Impl>(root)) {}

StandardKeys::~StandardKeys() = default;

}  // namespace vdl
