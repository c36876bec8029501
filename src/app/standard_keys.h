#pragma once
// The desktop's standard keys, handled once for the application's window
// (before the focused control, so no page can swallow them):
//   Ctrl+Q      closes the window, which ends the program;
//   F10         opens the app menu of the page shown, when it has one;
//   Ctrl+?, F1  open the keyboard-shortcuts window, in the current language.
// The back keys (Alt+Left, the mouse's back button) belong to the navigator.

#include <memory>
#include <optional>

namespace Gtk {
class Widget;
}

namespace vdl {

enum class StandardKey { quit, appMenu, shortcuts };

// The standard key that a key press (GDK keyval and modifier state) means.
std::optional<StandardKey> standardKeyOf(unsigned keyval, unsigned state);

class StandardKeys {
 public:
  // Follows the toplevel window of `root` for as long as this object lives.
  explicit StandardKeys(Gtk::Widget& root);
  ~StandardKeys();
  StandardKeys(const StandardKeys&) = delete;
  StandardKeys& operator=(const StandardKeys&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace vdl
