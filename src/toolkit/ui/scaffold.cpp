/*
 * Builds a page frame as a vertical box: the app bar is packed to shrink at the top, and the body
 * is packed to expand below it. A pointer to the scaffold is stored as GObject data so that
 * maybeOf can find it from any descendant by walking ancestors.
 */
#include "toolkit/ui/scaffold.h"

#include "toolkit/ui/widget_disposal.h"
#include "toolkit/ui/widget_ancestry.h"

namespace vdl::tk {

namespace {
constexpr const char* kScaffoldKey = "vdl-scaffold";
}

Scaffold::Scaffold() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("vdl-scaffold");
  set_hexpand(true);
  set_vexpand(true);
  pack_start(_appBar, Gtk::PACK_SHRINK);
  _appBar.show();
  // The key is cleared again in the destructor, so a lookup never reaches a deleted scaffold
  // through a still-living GObject.
  g_object_set_data(G_OBJECT(gobj()), kScaffoldKey, this);
}

Scaffold::~Scaffold() {
  // Managed scaffolds are deleted after GTK destroyed their object.
  if (gobj()) g_object_set_data(G_OBJECT(gobj()), kScaffoldKey, nullptr);
}


void Scaffold::setBody(Gtk::Widget& body) {
  // Setting the same body again returns early; otherwise the widget about to be packed would first
  // be discarded.
  if (_body == &body) return;
  // The old body is disposed of before the new one is packed, so the box holds at most one body
  // below the app bar.
  if (_body) discardManaged(*_body);
  _body = &body;
  body.get_style_context()->add_class("vdl-scaffold-body");
  body.set_hexpand(true);
  body.set_vexpand(true);
  pack_start(body, Gtk::PACK_EXPAND_WIDGET);
  body.show();
}

Scaffold* Scaffold::maybeOf(Gtk::Widget& widget) {
  return static_cast<Scaffold*>(detail::findAncestorData(widget.gobj(), kScaffoldKey));
}

}  // namespace vdl::tk
