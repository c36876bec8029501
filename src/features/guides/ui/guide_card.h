#pragma once
// One guide of the list as a clickable card. The list keeps a card per row of
// a page and refills it when the page changes, so that paging only changes
// texts instead of building some ten widgets per guide again.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "model/guides/guide_summary.h"

namespace vdl {

class GuideCard : public Gtk::Button {
 public:
  GuideCard();

  // Shows GUIDE as the INDEX-th card (from 1) in the current language.
  void fill(const GuideSummary& guide, int index);
  // Hides the card and drops its key, so that a spare card is never found.
  void clear();

 private:
  Gtk::Box _content{Gtk::ORIENTATION_VERTICAL, 4};
  Gtk::Label _title;
  Gtk::Label _badge;
  Gtk::Label _stateTime;
  Gtk::Label _wasteCode;
  Gtk::Label _wasteDescription;
  Gtk::Label _quantity;
  Gtk::Box _more{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Label _moreText;
  Gtk::Image _moreIcon{"go-next-symbolic", Gtk::ICON_SIZE_BUTTON};
};

}  // namespace vdl
