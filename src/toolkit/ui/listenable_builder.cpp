/*
 * Hosts one child widget made by a builder function. Each non-null listenable's notification sets
 * scheduled and adds one idle source just above redraw priority, so several notifications before
 * it runs give one rebuild. rebuild() cancels any pending source, discards the old child and packs
 * the new one.
 */
#include "toolkit/ui/listenable_builder.h"

#include <gdk/gdk.h>

#include "toolkit/ui/widget_disposal.h"
#include "toolkit/core/gobject_ptr.h"
#include "toolkit/core/listenable.h"

namespace vdl::tk {

struct ListenableBuilder::State {
  std::vector<ListenerSubscription> subscriptions;
  SourceId pending;
  bool scheduled = false;
};

ListenableBuilder::ListenableBuilder(std::vector<Listenable*> listenables, Builder builder)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _state(std::make_unique<State>()), _builder(std::move(builder)) {
  for (auto* listenable : listenables) {
    if (!listenable) continue;
    _state->subscriptions.emplace_back(*listenable, [this] {
      if (_state->scheduled) return;
      _state->scheduled = true;
      // Before the next redraw, and outside the notifier's call chain.
      _state->pending = SourceId(g_idle_add_full(
          GDK_PRIORITY_REDRAW - 10,
          [](gpointer self) -> gboolean {
            auto* target = static_cast<ListenableBuilder*>(self);
            // The id is dropped before rebuild() resets pending, since the source removes itself
            // by returning G_SOURCE_REMOVE.
            target->_state->pending.forget();
            target->_state->scheduled = false;
            target->rebuild();
            return G_SOURCE_REMOVE;
          },
          this, nullptr));
    });
  }
  rebuild();
}

ListenableBuilder::~ListenableBuilder() = default;

void ListenableBuilder::rebuild() {
  // Clearing the pending source here lets a direct rebuild() absorb one already scheduled.
  _state->pending.reset();
  _state->scheduled = false;
  if (_child) {
    Gtk::Widget* old = _child;
    // _child is cleared before discarding, so child() never returns the widget being thrown away.
    _child = nullptr;
    discardManaged(*old);
  }
  _child = _builder ? _builder() : nullptr;
  if (_child) {
    pack_start(*_child, Gtk::PACK_EXPAND_WIDGET);
    _child->show();
  }
}

}  // namespace vdl::tk
