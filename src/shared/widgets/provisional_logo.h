#pragma once
// The provisional brand mark: a rounded primary-container tile with a recycling
// symbol, and the word "Tarnix" in bold title type beside it. Both stay on one
// line; the word is shortened when space runs out.

#include <gtkmm/box.h>

namespace vdl {

class ProvisionalLogo : public Gtk::Box {
 public:
  ProvisionalLogo();
};

}  // namespace vdl
