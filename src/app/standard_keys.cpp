#include "app/standard_keys.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include "app/shortcuts_window.h"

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
  sigc::connection hierarchyConnection;
  sigc::connection keyConnection;
  std::unique_ptr<ShortcutsWindow> shortcuts;
  sigc::connection releaseSource;

  explicit Impl(Gtk::Widget& widget) : root(widget) {
    hierarchyConnection = root.signal_hierarchy_changed().connect([this](Gtk::Widget*) { trackWindow(); });
    trackWindow();
  }

  ~Impl() {
    hierarchyConnection.disconnect();
    keyConnection.disconnect();
    releaseSource.disconnect();
  }

  void trackWindow() {
    auto* toplevel = dynamic_cast<Gtk::Window*>(root.get_toplevel());
    if (toplevel == window) return;
    keyConnection.disconnect();
    window = toplevel;
    if (!window) return;
    window->add_events(Gdk::KEY_PRESS_MASK);
    keyConnection = window->signal_key_press_event().connect(
        [this](GdkEventKey* event) {
          const auto key = standardKeyOf(event->keyval, event->state);
          return key && handle(*key);
        },
        false);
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
