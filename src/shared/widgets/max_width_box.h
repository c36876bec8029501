#pragma once
// Holds one child at most `maxWidth` pixels wide, centred in whatever width the
// parent gives (the readable column of a settings or sign-in page). Narrower
// parents shrink the child down to its minimum width.

#include <gtkmm/bin.h>

namespace Gtk {
class Box;
class ScrolledWindow;
}

namespace vdl {

class MaxWidthBox : public Gtk::Bin {
 public:
  explicit MaxWidthBox(int maxWidth);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  int _maxWidth;
};

// The usual page body: `column` at most `maxWidth` wide, centred, scrolling
// vertically when the window is short. Managed; the caller adds it to a page.
// `centred` also centres it vertically while the window is taller than it.
Gtk::ScrolledWindow& scrollingColumn(Gtk::Widget& column, int maxWidth, bool centred = false);

// The vertical box of a page body with the usual margins around it. Managed.
Gtk::Box& pageColumn(int spacing);

}  // namespace vdl
