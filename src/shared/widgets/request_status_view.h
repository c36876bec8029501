#pragma once
// The status part of a page that loads something: the hint before the first
// request, the progress spinner, the failure message with its retry and
// back-to-login buttons, and the text for an answer with nothing in it. It
// shows one state at a time and is hidden (leaving no spacing) for none.
//
// Keys, from Options::key K: "K_initial", "K_progress", "K_message",
// "retry_K", "K_login", "K_empty".
//
//   _status = Gtk::make_managed<RequestStatusView>(RequestStatusView::Options{
//       .key = "states", .progressSource = N_("A carregar estados"), .onLogin = [this] { ... }});
//   _status->showState(requestViewOf(state.status(), busy, empty), {.message = tr(message), .login = refused});

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <gtkmm/stack.h>

#include "core/request/load_state.h"

namespace Gtk {
class Button;
}  // namespace Gtk

namespace vdl {

class LiveRegionLabel;
class ProgressSpinner;

enum class RequestView { none, initial, loading, failure, empty };

// What a page shows for its request: the spinner while BUSY, otherwise what
// STATUS came to (EMPTY: a success with nothing to list).
RequestView requestViewOf(LoadStatus status, bool busy, bool empty);

// The source text of a page's load button: LOAD before the first answer,
// REFRESH after one, "Tentar novamente" after a failure.
const char* loadButtonSource(LoadStatus status, const char* load, const char* refresh);

class RequestStatusView : public Gtk::Stack {
 public:
  struct Options {
    std::string key;               // names the parts, as above
    const char* progressSource;    // what assistive technology reads for the spinner
    std::function<void()> onLogin;
    const char* loginStyle = nullptr;    // a button style class; the text button when null
    std::function<void()> onRetry = {};  // none: no retry button
    const char* retryStyle = nullptr;    // as loginStyle
    std::optional<std::string> initialSource = std::nullopt;  // none: nothing shown before the first request
    std::optional<std::string> emptySource = std::nullopt;    // none: nothing shown for an empty answer
  };
  // The failure shown: the message (translated) and the ways out offered.
  struct Failure {
    std::string message;
    bool retry = false;
    bool login = false;
  };

  explicit RequestStatusView(Options options);

  // Shows STATE alone (FAILURE for the failure state); a state the page has
  // no part for shows nothing.
  void showState(RequestView state, const Failure& failure);
  void showState(RequestView state) { showState(state, Failure{}); }

  // Null without Options::onRetry; a page disables it while retrying cannot help.
  Gtk::Button* retryButton() { return _retry; }

 private:
  // The stack's child for each state, by RequestView; null where it shows nothing.
  std::array<Gtk::Widget*, 5> _pages{};
  ProgressSpinner* _spinner = nullptr;
  LiveRegionLabel* _message = nullptr;
  Gtk::Button* _retry = nullptr;
  Gtk::Button* _login = nullptr;
};

}  // namespace vdl
