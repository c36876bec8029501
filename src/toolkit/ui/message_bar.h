#pragma once
// Transient message bars: a short text in a bar at the bottom of a page that
// disappears after a duration. A newer message replaces the one shown. The bar
// is announced to assistive technology (ATK notification role, with the text as
// its name and an "announcement" of the text).
//
// Where bars appear: a MessageHost attached to a Gtk::Overlay. Attach ONE host
// at window level (over the navigator's page stack) so that a message shown just
// before a navigation stays visible on the next page:
//
//   vdl::tk::MessageHost::attach(overlay);        // once, by the scaffold/view
//   vdl::tk::showMessage(*button, tr("Configurações guardadas."));
//
// Stable widget names: the bar "vdl_message_bar", its label "vdl_message_text".

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Overlay;
class Widget;
}  // namespace Gtk

namespace vdl::tk {

inline constexpr std::chrono::milliseconds kDefaultMessageDuration{4000};

class MessageHost {
 public:
  // Attaches a host to the overlay (or returns the one already attached). The
  // host lives as long as the overlay.
  static MessageHost& attach(Gtk::Overlay& overlay);
  // The nearest host among the widget and its ancestors; failing that, the first
  // host inside the widget's toplevel window. Nothing when there is none.
  static MessageHost* find(Gtk::Widget& from);

  // Shows the text (already translated) for the duration, replacing any message.
  void show(const std::string& text, std::chrono::milliseconds duration = kDefaultMessageDuration);
  void hide();
  // The text on screen, if any.
  std::optional<std::string> currentText() const;

  ~MessageHost();
  MessageHost(const MessageHost&) = delete;
  MessageHost& operator=(const MessageHost&) = delete;

 private:
  explicit MessageHost(Gtk::Overlay& overlay);
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// Shows the message on the host found from `context` (see MessageHost::find).
// Returns false (and logs a warning) when there is no host.
bool showMessage(Gtk::Widget& context, const std::string& text,
                 std::chrono::milliseconds duration = kDefaultMessageDuration);

}  // namespace vdl::tk
