/*
 * A height-for-width container caps its one child at _maxWidth, never below the child's minimum,
 * and centres it; the builders wrap a page column in it inside a vertical scroller. Width queries
 * report the cap as natural width, height queries measure the child at the width it will get, and
 * allocation repeats that clamp, so measurement and layout agree.
 */
#include "shared/widgets/max_width_box.h"

#include <gtkmm/box.h>

#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace vdl {

MaxWidthBox::MaxWidthBox(int maxWidth) : _maxWidth(maxWidth) { set_has_window(false); }

Gtk::SizeRequestMode MaxWidthBox::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void MaxWidthBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  child->get_preferred_width(minimum, natural);
  // Ask for the whole column: the parent decides how much of it there is room for.
  natural = std::max(minimum, _maxWidth);
}

void MaxWidthBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // With no width from the parent, the height is measured at the full _maxWidth.
  get_preferred_height_for_width_vfunc(_maxWidth, minimum, natural);
}

void MaxWidthBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  int childMinimum = 0;
  int childNatural = 0;
  child->get_preferred_width(childMinimum, childNatural);
  // Measured at the same clamped width on_size_allocate gives: with a 600 cap and a 300 minimum,
  // width 800 measures at 600 and width 200 at 300.
  child->get_preferred_height_for_width(std::max(childMinimum, std::min(width, _maxWidth)), minimum, natural);
}

void MaxWidthBox::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void MaxWidthBox::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  int childMinimum = 0;
  int childNatural = 0;
  child->get_preferred_width(childMinimum, childNatural);
  // With 900 allocated and a 600 cap, the child is 600 wide and moves right by 150; when its
  // minimum exceeds the allocation, the offset clamps to 0 and the child runs past the right edge.
  const int width = std::max(childMinimum, std::min(allocation.get_width(), _maxWidth));
  Gtk::Allocation inner(allocation.get_x() + std::max(0, (allocation.get_width() - width) / 2), allocation.get_y(),
                        width, allocation.get_height());
  child->size_allocate(inner);
}

Gtk::ScrolledWindow& scrollingColumn(Gtk::Widget& column, int maxWidth, bool centred) {
  auto* width = Gtk::make_managed<MaxWidthBox>(maxWidth);
  if (centred) width->set_valign(Gtk::ALIGN_CENTER);
  width->add(column);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // Tab goes to the controls, not to a nameless scroll pane; the pane follows
  // the keyboard focus instead.
  scroller->set_can_focus(false);
  width->set_focus_vadjustment(scroller->get_vadjustment());
  scroller->add(*width);
  return *scroller;
}

Gtk::Box& pageColumn(int spacing) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  column->set_margin_top(24);
  column->set_margin_bottom(32);
  column->set_margin_start(24);
  column->set_margin_end(24);
  return *column;
}

}  // namespace vdl
