#pragma once
// A Gtk::Expander as a disclosure panel: while it is closed its content is
// hidden, not only unmapped, so none of its controls is a tab stop, answers an
// access key or counts as showing for assistive technology; the whole header
// row (not only its text) opens and closes it.
//
//   auto* panel = Gtk::make_managed<Gtk::Expander>();
//   panel->set_label_widget(*heading);
//   panel->add(*content);                 // content and its children built
//   vdl::tk::makeDisclosure(*panel);      // before this call

namespace Gtk {
class Expander;
}  // namespace Gtk

namespace vdl::tk {

// Shows the content's children now (they are shown with the panel from now
// on) and keeps the content hidden whenever the panel is closed.
void makeDisclosure(Gtk::Expander& panel);

}  // namespace vdl::tk
