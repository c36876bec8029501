#pragma once
// A wrapping label for a status or error message that assistive technology
// announces whenever it changes (ATK notification role; the text is its name).
// Hidden while it holds no text.

#include <gtkmm/label.h>

#include <string>

namespace vdl {

class LiveRegionLabel : public Gtk::Label {
 public:
  LiveRegionLabel();
  // Shows `text` (already translated); an empty text hides the label.
  void setMessage(const std::string& text);
};

}  // namespace vdl
