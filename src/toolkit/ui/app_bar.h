#pragma once
// The application bar at the top of a page: an optional back button, the title,
// and action widgets on the right.
//
//   auto& bar = scaffold.appBar();
//   bar.setTitle(tr("Configurações"));
//   bar.addAction(*Gtk::make_managed<LanguageMenuButton>());
//
// The back button (widget name "app_bar_back", tooltip: the built-in "Back"
// text) is shown while the page's route has a route below it, and runs the
// navigator's back action. CSS: the bar has class "vdl-app-bar", the title label
// "vdl-app-bar-title" (widget name "app_bar_title"), the back button
// "vdl-app-bar-back".

#include <gtkmm/box.h>

#include <memory>
#include <string>

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace vdl::tk {

class AppBar : public Gtk::Box {
 public:
  AppBar();
  ~AppBar() override;

  void setTitle(const std::string& text);
  std::string title() const;
  // Replaces the title label with a widget of the caller's (e.g. a localized
  // label); the bar manages it.
  void setTitleWidget(Gtk::Widget& widget);
  // Adds a widget to the right end, after those added before; the bar manages it.
  void addAction(Gtk::Widget& widget);

  Gtk::Button& backButton();

 private:
  void updateBack();
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace vdl::tk
