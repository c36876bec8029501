#pragma once
// Taking a managed widget out of its container does not destroy it in gtkmm 3:
// whoever replaces a managed child must delete the old one. discardManaged
// removes it now and deletes it on a later main-loop turn, so a handler of the
// old widget that caused the replacement can still return into it.
// GTK-free header.

namespace Gtk {
class Widget;
}

namespace vdl::tk {

void discardManaged(Gtk::Widget& child);

}  // namespace vdl::tk
