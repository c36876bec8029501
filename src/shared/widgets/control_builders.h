#pragma once
// Small builders of the controls pages share; every widget returned is managed
// by the container it is packed into.

#include <string>
#include <vector>

namespace Gtk {
class Button;
class Label;
class Widget;
}  // namespace Gtk

namespace vdl {
namespace tk {
class AppBar;
}

class LiveRegionLabel;
class LocalizedText;

// A text named `key` showing the translated `source` with the given style classes.
LocalizedText& bodyText(const std::string& key, std::string source, std::vector<std::string> classes);
// Puts the translated `source` in `bar` as the page's title and, with `menu`, the application menu beside it.
LocalizedText& setPageTitle(tk::AppBar& bar, std::string source, bool menu = true);

// A left-aligned label with the given style classes, wrapped as data text unless `wrap` is false.
Gtk::Label& plainLabel(std::vector<std::string> classes, bool wrap = true);
// A button named `key` in `style` showing `icon` beside `label` (which the caller may change later).
Gtk::Button& iconTextButton(const std::string& key, const char* icon, Gtk::Widget& label, const char* style);
// A button named `key` in `style` showing the translated `source` with its access key.
Gtk::Button& textButton(const std::string& key, const std::string& source, const char* style);
// A live region named `key` in body text.
LiveRegionLabel& liveRegion(const char* key, const char* style);

}  // namespace vdl
