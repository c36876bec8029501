#include "toolkit/ui/navigator.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/access_keys.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/accessible_names.h"
#include "toolkit/ui/focus_recovery.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/navigator_internal.h"
#include "toolkit/ui/page.h"
#include "toolkit/ui/page_change_guard.h"
#include "toolkit/ui/scaffold.h"
#include "toolkit/ui/toplevel_tracker.h"
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

namespace {

struct StackEntry {
  RoutePtr route;
  std::unique_ptr<Gtk::Widget> page;
  std::shared_ptr<detail::OneShot<std::any>> result;
};

constexpr auto kIgnoredModifiers = GDK_LOCK_MASK | GDK_MOD2_MASK;  // caps and num lock

// Escape is not one of them: it closes popups, menus and dialogs, and one stray
// press must not leave a page (on some pages going back signs out).
bool isBackKey(const GdkEventKey& event) {
  const auto modifiers = event.state & gtk_accelerator_get_default_mod_mask() & ~kIgnoredModifiers;
  if (event.keyval == GDK_KEY_Back && modifiers == 0) return true;
  return (event.keyval == GDK_KEY_Left || event.keyval == GDK_KEY_KP_Left) && modifiers == GDK_MOD1_MASK;
}

constexpr guint kMouseBackButton = 8;

Scaffold* findScaffold(Gtk::Widget& widget) {
  if (auto* scaffold = dynamic_cast<Scaffold*>(&widget)) return scaffold;
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (!container) return nullptr;
  for (Gtk::Widget* child : container->get_children())
    if (Scaffold* found = findScaffold(*child)) return found;
  return nullptr;
}

}  // namespace

struct Navigator::Impl {
  Navigator& self;
  Options options;
  Gtk::Overlay overlay;
  Gtk::Stack stack;
  std::vector<StackEntry> entries;
  // Pages that left wait here for the next main-loop turn: one of their own
  // signal handlers may still be running.
  std::vector<std::unique_ptr<Gtk::Widget>> leaving;
  SourceId leavingSource;
  bool popPending = false;
  SourceId focusSource;
  Lifetime lifetime;
  Gtk::Window* window = nullptr;
  std::unique_ptr<detail::PageChangeGuard> inputGuard;
  FocusRecovery focusRecovery{[this] { return currentBody(); }};
  std::optional<ToplevelTracker> toplevel;  // none once torn down

  Impl(Navigator& navigator, Options opts) : self(navigator), options(std::move(opts)) {
    overlay.set_name("vdl_navigator");
    overlay.get_style_context()->add_class("vdl-navigator");
    stack.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
    stack.set_hexpand(true);
    stack.set_vexpand(true);
    stack.set_homogeneous(false);
    overlay.add(stack);
    stack.show();
    // Messages show over the pages, so one shown just before a navigation
    // stays visible on the next page.
    MessageHost::attach(overlay);
    inputGuard = std::make_unique<detail::PageChangeGuard>(overlay);
    g_object_set_data(G_OBJECT(overlay.gobj()), detail::kNavigatorKey, &self);
    toplevel.emplace(overlay, [this](Gtk::Window* now, ToplevelTracker& tracker) { trackWindow(now, tracker); });
  }

  ~Impl() {
    // A back action resumed by the teardown below finds the navigator gone.
    lifetime.end();
    toplevel.reset();
    focusRecovery.attach(nullptr);
    g_object_set_data(G_OBJECT(overlay.gobj()), detail::kNavigatorKey, nullptr);
    // Tear down from the top: pages leave, pending pushes complete empty.
    while (!entries.empty()) {
      StackEntry entry = std::move(entries.back());
      entries.pop_back();
      detach(entry);
      stack.remove(*entry.page);
      entry.result->complete(std::any{});
    }
    leaving.clear();
  }

  // The back keys and the mouse's back button count in the whole window, after
  // the focused control had its chance.
  void trackWindow(Gtk::Window* toplevelWindow, ToplevelTracker& tracker) {
    window = toplevelWindow;
    focusRecovery.attach(window);
    if (!window) return;
    window->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK | Gdk::KEY_RELEASE_MASK | Gdk::FOCUS_CHANGE_MASK);
    tracker.keep(window->signal_key_press_event().connect(
        [this](GdkEventKey* event) {
          if (inputGuard->keyPressed(*event, window->get_focus())) return true;
          return isBackKey(*event) && backAction();
        },
        false));
    tracker.keep(window->signal_key_release_event().connect(
        [this](GdkEventKey* event) { return inputGuard->keyReleased(*event); }, false));
    tracker.keep(window->signal_focus_out_event().connect(
        [this](GdkEventFocus*) {
          // Releases are not seen while the window is not focused.
          inputGuard->forgetKeys();
          return false;
        },
        false));
    tracker.keep(window->signal_button_press_event().connect(
        [this](GdkEventButton* event) {
          return event->type == GDK_BUTTON_PRESS && event->button == kMouseBackButton && backAction();
        },
        false));
  }

  // The body of the page shown (the page itself when it has no scaffold).
  Gtk::Widget* currentBody() {
    if (entries.empty()) return nullptr;
    Gtk::Widget& page = *entries.back().page;
    Scaffold* scaffold = findScaffold(page);
    Gtk::Widget* body = scaffold ? scaffold->body() : nullptr;
    return body ? body : &page;
  }

  // True when the event belongs to this navigator: it is shown.
  bool backAction() {
    if (!overlay.get_is_drawable()) return false;
    (void)self.maybePop();
    return true;
  }

  // Builds ROUTE's page, shows it on top and gives the result its push completes with.
  std::shared_ptr<detail::OneShot<std::any>> pushEntry(RoutePtr route) {
    StackEntry entry = build(std::move(route));
    auto result = entry.result;
    show(entry);
    entries.push_back(std::move(entry));
    return result;
  }

  StackEntry build(RoutePtr route) {
    if (!route) throw std::invalid_argument("navigator: no route to push");
    if (route->navigator()) throw std::logic_error("navigator: the route is already in a navigator");
    auto page = detail::RouteAccess::build(*route);
    if (!page) throw std::logic_error("navigator: the route built no page for " + route->name());
    detail::RouteAccess::attach(*route, &self, page.get());
    if (auto* typed = dynamic_cast<Page*>(page.get())) detail::RouteAccess::attachPage(*typed, route.get());
    g_object_set_data(G_OBJECT(page->gobj()), detail::kRouteKey, route.get());
    if (options.pageWrapper) options.pageWrapper(*page);
    return StackEntry{std::move(route), std::move(page), std::make_shared<detail::OneShot<std::any>>()};
  }

  // The control focused on the page a new page covers, to focus again when the
  // user comes back (the card that opened a detail, not the page's top).
  static constexpr const char* kReturnFocusKey = "vdl-return-focus";

  void rememberFocus() {
    if (entries.empty() || !window) return;
    Gtk::Widget& page = *entries.back().page;
    GtkWidget* focus = window->get_focus() ? window->get_focus()->gobj() : focusRecovery.lastFocused();
    if (!focus || !gtk_widget_is_ancestor(focus, page.gobj())) return;
    auto* ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(ref, focus);
    g_object_set_data_full(G_OBJECT(page.gobj()), kReturnFocusKey, ref, [](gpointer data) {
      g_weak_ref_clear(static_cast<GWeakRef*>(data));
      g_free(data);
    });
  }

  // The remembered control of PAGE, if it is still there; forgets it.
  static GObjectPtr<GtkWidget> takeReturnFocus(Gtk::Widget& page) {
    auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(page.gobj()), kReturnFocusKey));
    if (!ref) return {};
    auto focus = GObjectPtr<GtkWidget>::adopt(static_cast<GtkWidget*>(g_weak_ref_get(ref)));
    g_object_set_data(G_OBJECT(page.gobj()), kReturnFocusKey, nullptr);
    if (focus && !gtk_widget_is_ancestor(focus.get(), page.gobj())) return {};
    return focus;
  }

  void show(StackEntry& entry) {
    rememberFocus();
    stack.add(*entry.page);
    entry.page->show();
  }

  void detach(StackEntry& entry) {
    if (auto* typed = dynamic_cast<Page*>(entry.page.get())) detail::RouteAccess::leavePage(*typed);
    g_object_set_data(G_OBJECT(entry.page->gobj()), detail::kRouteKey, nullptr);
    detail::RouteAccess::attach(*entry.route, nullptr, nullptr);
  }

  // Takes the entry out of the stack; its page leaves now and is destroyed on
  // the next turn; its push completes with `result`.
  void remove(std::size_t index, std::any result) {
    StackEntry entry = std::move(entries[index]);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    detach(entry);
    entry.page->hide();
    stack.remove(*entry.page);
    leaving.push_back(std::move(entry.page));
    if (!leavingScheduled) {
      leavingScheduled = true;
      leavingSource = SourceId(g_idle_add_full(G_PRIORITY_HIGH_IDLE, &Impl::destroyLeaving, this, nullptr));
    }
    entry.result->complete(std::move(result));
  }

  bool leavingScheduled = false;

  static gboolean destroyLeaving(gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    impl->leavingSource.forget();
    impl->leavingScheduled = false;
    auto pages = std::move(impl->leaving);
    impl->leaving.clear();
    pages.clear();
    return G_SOURCE_REMOVE;
  }

  void changed() {
    inputGuard->pageChanged();
    if (!entries.empty()) stack.set_visible_child(*entries.back().page);
    // Once the new page has built its content (pages build on "show").
    focusSource = SourceId(g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &Impl::settleFocus, this, nullptr));
    self.notifyListeners();
  }

  // Keyboard and screen-reader users land on the new page's first control (not
  // the bar's back button), and the window is named after the page.
  static gboolean settleFocus(gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    impl->focusSource.forget();
    if (impl->entries.empty() || !impl->window) return G_SOURCE_REMOVE;
    Gtk::Widget& page = *impl->entries.back().page;
    Scaffold* scaffold = findScaffold(page);
    if (scaffold) {
      const std::string title = scaffold->appBar().title();
      if (!title.empty()) atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(impl->window->gobj())), title.c_str());
    }
    detail::assignAccessKeys(page.gobj());
    const GObjectPtr<GtkWidget> returning = takeReturnFocus(page);
    impl->focusRecovery.settleOn(page, scaffold ? scaffold->body() : nullptr,
                                 scaffold ? &scaffold->appBar() : nullptr, returning.get());
    return G_SOURCE_REMOVE;
  }
};

Navigator::Navigator(Options options) : _impl(std::make_unique<Impl>(*this, std::move(options))) {
  treatUnnamedImagesAsDecorative();
  detail::announceNamesFromChangingLabels();
  detail::keepAccessKeysUnique();
  if (!_impl->options.initialRoute.empty()) pushNamed(_impl->options.initialRoute);
}

Navigator::~Navigator() = default;

Gtk::Widget& Navigator::widget() { return _impl->overlay; }

Navigator* Navigator::maybeOf(Gtk::Widget& widget) {
  return static_cast<Navigator*>(detail::findAncestorData(widget.gobj(), detail::kNavigatorKey));
}

Navigator& Navigator::of(Gtk::Widget& widget) {
  if (auto* navigator = maybeOf(widget)) return *navigator;
  throw std::logic_error("no navigator around this widget");
}

RoutePtr Navigator::generate(const RouteSettings& settings) const {
  RoutePtr route;
  if (_impl->options.onGenerateRoute) route = _impl->options.onGenerateRoute(settings);
  if (!route && _impl->options.onUnknownRoute) route = _impl->options.onUnknownRoute(settings);
  if (!route) throw std::invalid_argument("navigator: no route for " + settings.name);
  return route;
}

Pending<std::any> Navigator::push(RoutePtr route) {
  auto result = _impl->pushEntry(std::move(route));
  _impl->changed();
  return Pending<std::any>(result);
}

Pending<std::any> Navigator::pushNamed(std::string name, std::any arguments) {
  return push(generate(RouteSettings{std::move(name), std::move(arguments)}));
}

Pending<std::any> Navigator::pushReplacementNamed(std::string name, std::any arguments, std::any result) {
  auto pending = _impl->pushEntry(generate(RouteSettings{std::move(name), std::move(arguments)}));
  if (_impl->entries.size() > 1) _impl->remove(_impl->entries.size() - 2, std::move(result));
  _impl->changed();
  return Pending<std::any>(pending);
}

Pending<std::any> Navigator::pushNamedAndRemoveUntil(std::string name, RoutePredicate until, std::any arguments) {
  auto pending = _impl->pushEntry(generate(RouteSettings{std::move(name), std::move(arguments)}));
  // Remove from just below the new route downwards until one is kept.
  while (_impl->entries.size() > 1) {
    const std::size_t below = _impl->entries.size() - 2;
    if (until && until(*_impl->entries[below].route)) break;
    _impl->remove(below, std::any{});
  }
  _impl->changed();
  return Pending<std::any>(pending);
}

void Navigator::pop(std::any result) {
  if (!canPop()) return;
  _impl->remove(_impl->entries.size() - 1, std::move(result));
  _impl->changed();
}

namespace {

Task<void> runBackAction(Navigator& navigator, Lifetime::Watch navigatorLifetime, bool& pending,
                         std::shared_ptr<detail::OneShot<bool>> answer, std::any result) {
  auto finish = [&](bool popped) { answer->complete(popped); };
  if (pending || navigator.current() == nullptr) {
    finish(false);
    co_return;
  }
  Route* route = const_cast<Route*>(navigator.current());
  auto* page = dynamic_cast<Page*>(route->page());
  // The bottom page is asked too: it may turn the back action into something
  // else (a sign-out, a cancel) even though there is nothing to pop.
  if (page) {
    pending = true;
    bool allowed = false;
    try {
      allowed = co_await page->willPop();
    } catch (...) {
      // A failing handler keeps the page: refusing is the safe answer.
      allowed = false;
    }
    if (navigatorLifetime.ended()) {
      finish(false);
      co_return;
    }
    pending = false;
    // The stack may have changed while the page was deciding.
    if (!allowed || !navigator.isCurrent(*route)) {
      finish(false);
      co_return;
    }
  }
  if (!navigator.canPop()) {
    finish(false);
    co_return;
  }
  navigator.pop(std::move(result));
  finish(true);
}

}  // namespace

Pending<bool> Navigator::maybePop(std::any result) {
  auto answer = std::make_shared<detail::OneShot<bool>>();
  spawn(runBackAction(*this, _impl->lifetime.watch(), _impl->popPending, answer, std::move(result)));
  return Pending<bool>(answer);
}

bool Navigator::canPop() const { return _impl->entries.size() > 1; }

bool Navigator::isCurrent(const Route& route) const {
  return !_impl->entries.empty() && _impl->entries.back().route.get() == &route;
}

const Route* Navigator::current() const {
  return _impl->entries.empty() ? nullptr : _impl->entries.back().route.get();
}

std::vector<const Route*> Navigator::routes() const {
  std::vector<const Route*> routes;
  for (const auto& entry : _impl->entries) routes.push_back(entry.route.get());
  return routes;
}

std::vector<std::string> Navigator::routeNames() const {
  std::vector<std::string> names;
  for (const auto& entry : _impl->entries) names.push_back(entry.route->name());
  return names;
}

RoutePredicate Navigator::removeAll() {
  return [](const Route&) { return false; };
}


}  // namespace vdl::tk
