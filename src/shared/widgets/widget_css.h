#pragma once
// Styles one widget only (not its children) with CSS declarations, above the
// theme: for colours a page picks at run time, such as a profile's accent.
//
//   vdl::styleOnly(icon, " color: " + accent.css() + ";");

#include <string>

namespace Gtk {
class Widget;
}

namespace vdl {

void styleOnly(Gtk::Widget& widget, const std::string& declarations);

}  // namespace vdl
