/*
 * Turns off Pango's hyphen insertion on a label or text cell renderer while keeping its other
 * attributes. Each setter copies the current attribute list (or starts a new one), changes the
 * copy, sets it back, and the unique_ptr then drops the local reference.
 */
#include "toolkit/ui/data_text.h"

#include <gtkmm/cellrenderertext.h>
#include <gtkmm/label.h>

#include <memory>

namespace vdl::tk {

namespace {

struct AttrListUnref {
  void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListUnref>;

// A copy of ATTRIBUTES (or a new list) with hyphen insertion off.
AttrListPtr withoutHyphens(PangoAttrList* attributes) {
  AttrListPtr list(attributes ? pango_attr_list_copy(attributes) : pango_attr_list_new());
  // The new attribute spans the whole text and replaces any hyphen setting the list already holds.
  pango_attr_list_change(list.get(), pango_attr_insert_hyphens_new(FALSE));
  return list;
}

}  // namespace

void wrapDataText(Gtk::Label& label) {
  label.set_line_wrap(true);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  keepDataCharacters(label);
}

void keepDataCharacters(Gtk::Label& label) {
  const AttrListPtr list = withoutHyphens(gtk_label_get_attributes(label.gobj()));
  // The label keeps its own reference, so releasing `list` on return leaves the attributes in
  // place.
  gtk_label_set_attributes(label.gobj(), list.get());
}

void keepDataCharacters(Gtk::CellRendererText& renderer) {
  PangoAttrList* raw = nullptr;
  g_object_get(renderer.gobj(), "attributes", &raw, nullptr);
  // g_object_get hands back an owned reference or null, which `current` releases; a null list
  // becomes a fresh one in withoutHyphens.
  const AttrListPtr current(raw);
  const AttrListPtr list = withoutHyphens(current.get());
  g_object_set(renderer.gobj(), "attributes", list.get(), nullptr);
}

}  // namespace vdl::tk
