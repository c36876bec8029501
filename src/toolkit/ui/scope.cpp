#include "toolkit/ui/scope.h"

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

namespace detail {

namespace {

struct Slot {
  ScopeValue value;
};

struct Dependency {
  GtkWidget* widget;
  std::string key;
  ScopeChange onChange;
  std::weak_ptr<Slot> slot;
  gulong hierarchyHandler = 0;
  gulong destroyHandler = 0;
};

// Every live dependency: a new or removed scope may change what they find.
std::vector<Dependency*>& dependencies() {
  static std::vector<Dependency*> all;
  return all;
}

std::string slotKey(const char* key) { return std::string("vdl-scope:") + key; }
std::string dependencyKey(const char* key) { return std::string("vdl-scope-dependant:") + key; }

std::shared_ptr<Slot> findSlot(GtkWidget* at, const std::string& key) {
  auto* holder = static_cast<std::shared_ptr<Slot>*>(findAncestorData(at, slotKey(key.c_str()).c_str()));
  return holder ? *holder : nullptr;
}

// Looks again for the dependant's scope and tells it when it found another one.
void resolve(Dependency& dependency) {
  auto found = findSlot(dependency.widget, dependency.key);
  if (found == dependency.slot.lock()) return;
  dependency.slot = found;
  const void* value = found ? found->value.get() : nullptr;
  auto callback = dependency.onChange;  // the callback may replace the dependency
  callback(value);
}

void resolveAll(const std::string& key) {
  const auto snapshot = dependencies();
  for (auto* dependency : snapshot) {
    const auto& live = dependencies();
    if (std::find(live.begin(), live.end(), dependency) == live.end()) continue;
    if (dependency->key == key) resolve(*dependency);
  }
}

// Only a widget placed into a window looks again. Taken out of its window it
// keeps what it had: it may be on its way to destruction, with its C++ object
// already gone, and must not be called then.
void onHierarchyChanged(GtkWidget* widget, GtkWidget*, gpointer data) {
  if (gtk_widget_is_toplevel(gtk_widget_get_toplevel(widget)) && !gtk_widget_in_destruction(widget)) {
    resolve(*static_cast<Dependency*>(data));
  }
}

// After "destroy" the dependant hears nothing more.
void onDestroy(GtkWidget*, gpointer data) { static_cast<Dependency*>(data)->onChange = [](const void*) {}; }

void freeDependency(gpointer data) {
  auto* dependency = static_cast<Dependency*>(data);
  auto& all = dependencies();
  all.erase(std::remove(all.begin(), all.end(), dependency), all.end());
  for (const gulong handler : {dependency->hierarchyHandler, dependency->destroyHandler}) {
    if (handler && g_signal_handler_is_connected(dependency->widget, handler)) {
      g_signal_handler_disconnect(dependency->widget, handler);
    }
  }
  delete dependency;
}

void freeSlotHolder(gpointer data) { delete static_cast<std::shared_ptr<Slot>*>(data); }

}  // namespace

void provideScope(Gtk::Widget& host, const char* key, ScopeValue value,
                  const std::function<bool(const void* old)>& shouldNotify) {
  const std::string dataKey = slotKey(key);
  auto* holder = static_cast<std::shared_ptr<Slot>*>(g_object_get_data(G_OBJECT(host.gobj()), dataKey.c_str()));
  if (!holder) {
    auto slot = std::make_shared<Slot>();
    slot->value = std::move(value);
    g_object_set_data_full(G_OBJECT(host.gobj()), dataKey.c_str(), new std::shared_ptr<Slot>(slot),
                           freeSlotHolder);
    resolveAll(key);
    return;
  }
  auto slot = *holder;
  const ScopeValue old = std::exchange(slot->value, std::move(value));
  if (!shouldNotify(old.get())) return;
  const auto snapshot = dependencies();
  for (auto* dependency : snapshot) {
    const auto& live = dependencies();
    if (std::find(live.begin(), live.end(), dependency) == live.end()) continue;
    if (dependency->key == key && dependency->slot.lock() == slot) {
      auto callback = dependency->onChange;
      callback(slot->value.get());
    }
  }
}

bool removeScope(Gtk::Widget& host, const char* key) {
  const std::string dataKey = slotKey(key);
  if (!g_object_get_data(G_OBJECT(host.gobj()), dataKey.c_str())) return false;
  g_object_set_data(G_OBJECT(host.gobj()), dataKey.c_str(), nullptr);
  resolveAll(key);
  return true;
}

const void* findScope(Gtk::Widget& at, const char* key) {
  auto slot = findSlot(at.gobj(), key);
  return slot ? slot->value.get() : nullptr;
}

const void* dependOnScope(Gtk::Widget& dependant, const char* key, ScopeChange onChange) {
  auto* dependency = new Dependency{dependant.gobj(), key, std::move(onChange), {}, 0, 0};
  auto found = findSlot(dependant.gobj(), key);
  dependency->slot = found;
  dependency->hierarchyHandler =
      g_signal_connect(dependant.gobj(), "hierarchy-changed", G_CALLBACK(onHierarchyChanged), dependency);
  dependency->destroyHandler = g_signal_connect(dependant.gobj(), "destroy", G_CALLBACK(onDestroy), dependency);
  dependencies().push_back(dependency);
  // Replaces (and frees) an earlier registration of the same widget and type.
  g_object_set_data_full(G_OBJECT(dependant.gobj()), dependencyKey(key).c_str(), dependency, freeDependency);
  return found ? found->value.get() : nullptr;
}

}  // namespace detail

void setScopeParent(Gtk::Window& window, Gtk::Widget& parent) {
  detail::setLogicalParent(window.gobj(), parent.gobj());
}

}  // namespace vdl::tk
