/*
 * Stores each scope value as a heap-allocated shared_ptr in the host's GObject data, under a key
 * derived from the scope type. Lookups reuse the same ancestor walk as other widget data. The
 * value lives until GLib drops the slot, which happens on replacement or when the host is
 * destroyed.
 */
#include "toolkit/ui/scope.h"

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

namespace detail {

namespace {

using ScopeValue = std::shared_ptr<const void>;

// The prefix keeps scope slots apart from other data keys on the same widget, such as the
// scaffold's.
std::string slotKey(const char* key) { return std::string("vdl-scope:") + key; }

// Called by GLib whenever a slot's value is dropped; it deletes the holder and releases the
// holder's reference to the value.
void freeValue(gpointer data) { delete static_cast<ScopeValue*>(data); }

}  // namespace

void provideScope(Gtk::Widget& host, const char* key, ScopeValue value) {
  // GLib frees a replaced value once the new one is in place.
  g_object_set_data_full(G_OBJECT(host.gobj()), slotKey(key).c_str(), new ScopeValue(std::move(value)), freeValue);
}

const void* findScope(Gtk::Widget& at, const char* key) {
  // The data found is the holder, and get() yields the type-erased object that InheritedScope
  // casts back to T.
  const auto* value = static_cast<const ScopeValue*>(findAncestorData(at.gobj(), slotKey(key).c_str()));
  return value ? value->get() : nullptr;
}

}  // namespace detail

void setScopeParent(Gtk::Window& window, Gtk::Widget& parent) {
  detail::setLogicalParent(window.gobj(), parent.gobj());
}

}  // namespace vdl::tk
