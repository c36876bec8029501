#include "toolkit/ui/listenable_binding.h"

#include <gtkmm/widget.h>

#include "toolkit/core/listenable.h"

namespace vdl::tk {

namespace {

struct Binding {
  std::vector<ListenerSubscription> subscriptions;
};

// The widget's "destroy" ends the updates: after it the widget's C++ object may
// be gone even though the GObject lives on a little.
void onDestroy(GtkWidget*, gpointer data) { static_cast<Binding*>(data)->subscriptions.clear(); }

void freeBinding(gpointer data, GClosure*) { delete static_cast<Binding*>(data); }

}  // namespace

void listenWhileAlive(Gtk::Widget& owner, const std::vector<Listenable*>& listenables, std::function<void()> update) {
  auto* binding = new Binding();
  auto shared = std::make_shared<std::function<void()>>(std::move(update));
  for (auto* listenable : listenables) {
    if (listenable) binding->subscriptions.emplace_back(*listenable, [shared] { (*shared)(); });
  }
  g_signal_connect_data(owner.gobj(), "destroy", G_CALLBACK(onDestroy), binding, freeBinding,
                        static_cast<GConnectFlags>(0));
}

void listenWhileAlive(Gtk::Widget& owner, Listenable& listenable, std::function<void()> update) {
  listenWhileAlive(owner, std::vector<Listenable*>{&listenable}, std::move(update));
}

}  // namespace vdl::tk
