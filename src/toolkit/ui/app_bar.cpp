/*
 * Builds a page's top bar as a horizontal box holding a back button, a title and a box of actions,
 * with all three widgets owned by a private State. A hierarchy-changed handler finds the Navigator
 * the bar sits in and subscribes to it. On each change it shows the back button only when the
 * bar's Route is active and not the first. setTitleWidget swaps what fills the title slot and
 * keeps it second among the bar's children.
 */
#include "toolkit/ui/app_bar.h"

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "toolkit/core/listenable.h"
#include "toolkit/core/scoped_connection.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/builtin_texts.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/route.h"
#include "toolkit/ui/widget_disposal.h"

namespace vdl::tk {

struct AppBar::State {
  Gtk::Button back;
  Gtk::Image backIcon;
  Gtk::Label title;
  Gtk::Widget* titleWidget = nullptr;  // title or the caller's replacement
  Gtk::Box actions{Gtk::ORIENTATION_HORIZONTAL, 4};
  ListenerSubscription navigatorSubscription;
  Navigator* navigator = nullptr;
  ScopedConnection hierarchy;
};

AppBar::AppBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8), _state(std::make_unique<State>()) {
  set_name("app_bar");
  get_style_context()->add_class("vdl-app-bar");
  set_hexpand(true);

  auto& back = _state->back;
  back.set_name("app_bar_back");
  back.get_style_context()->add_class("vdl-app-bar-back");
  back.set_relief(Gtk::RELIEF_NONE);
  back.set_valign(Gtk::ALIGN_CENTER);
  _state->backIcon.set_from_icon_name("go-previous-symbolic", Gtk::ICON_SIZE_BUTTON);
  back.set_image(_state->backIcon);
  back.set_always_show_image(true);
  bindBuiltinTooltip(back, BuiltinText::back);
  // Keeps a show_all on an ancestor from revealing the button, so only updateBack decides whether
  // it is visible.
  back.set_no_show_all(true);
  back.set_margin_end(8);  // with the bar's spacing, the title starts clear of the arrow
  back.signal_clicked().connect([this] {
    // Looks the navigator up at click time instead of using the cached one, and does nothing when
    // the bar is outside any navigator.
    if (auto* navigator = Navigator::maybeOf(*this)) navigator->maybePop();
  });
  pack_start(back, Gtk::PACK_SHRINK);

  auto& title = _state->title;
  title.set_name("app_bar_title");
  title.get_style_context()->add_class("vdl-app-bar-title");
  title.set_xalign(0.0f);
  title.set_ellipsize(Pango::ELLIPSIZE_END);
  setAccessibleRole(title, ATK_ROLE_HEADING);
  pack_start(title, Gtk::PACK_EXPAND_WIDGET);
  title.show();
  _state->titleWidget = &title;

  _state->actions.set_name("app_bar_actions");
  _state->actions.set_valign(Gtk::ALIGN_CENTER);
  pack_end(_state->actions, Gtk::PACK_SHRINK);
  _state->actions.show();

  // The back button follows the stack of the navigator the bar lives in.
  _state->hierarchy = signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    auto* navigator = Navigator::maybeOf(*this);
    if (navigator != _state->navigator) {
      _state->navigator = navigator;
      _state->navigatorSubscription =
          navigator ? ListenerSubscription(*navigator, [this] { updateBack(); }) : ListenerSubscription();
    }
    // Runs on every hierarchy change, not only when the navigator changes, so the button follows
    // the Route found from the bar's new place.
    updateBack();
  });
}

// GTK unparents the bar after this body ran; the handler must not see it.
AppBar::~AppBar() { _state->hierarchy.disconnect(); }

void AppBar::updateBack() {
  const Route* route = Route::of(*this);
  // Hidden when there is no route, when it is not the active one, or when it is the first in the
  // stack, since then there is nothing to go back to.
  const bool show = route && route->isActive() && !route->isFirst();
  _state->back.set_visible(show);
}

void AppBar::setTitle(const std::string& text) { _state->title.set_text(text); }

std::string AppBar::title() const { return _state->title.get_text(); }

void AppBar::setTitleWidget(Gtk::Widget& widget) {
  if (_state->titleWidget == &widget) return;
  // The built-in title is a member; a caller's widget replaced earlier is managed.
  if (_state->titleWidget == &_state->title) {
    remove(_state->title);
  } else {
    discardManaged(*_state->titleWidget);
  }
  _state->titleWidget = &widget;
  setAccessibleRole(widget, ATK_ROLE_HEADING);
  widget.set_hexpand(true);
  pack_start(widget, Gtk::PACK_EXPAND_WIDGET);
  // Position 1 is right after the back button, the place the built-in title held.
  reorder_child(widget, 1);
  widget.show();
}

void AppBar::addAction(Gtk::Widget& widget) {
  _state->actions.pack_start(widget, Gtk::PACK_SHRINK);
  widget.show();
}

Gtk::Button& AppBar::backButton() { return _state->back; }

}  // namespace vdl::tk
