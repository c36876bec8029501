/*
 * Builders that create each control with Gtk::make_managed, name it from the caller's key where
 * one is given, add its style classes and return a reference, so whichever container the caller
 * packs it into owns it. Translated texts use LocalizedText, which retranslates itself; plainLabel
 * leaves the text for the caller to fill.
 */
#include "shared/widgets/control_builders.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "shared/widgets/app_menu.h"
#include "shared/widgets/live_region_label.h"
#include "shared/widgets/localized_text.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/app_bar.h"
#include "toolkit/ui/data_text.h"

namespace vdl {

LocalizedText& bodyText(const std::string& key, std::string source, std::vector<std::string> classes) {
  auto* text = Gtk::make_managed<LocalizedText>(std::move(source),
                                                LocalizedText::Options{.styleClasses = std::move(classes)});
  text->set_name(key);
  return *text;
}

// Wrap is off, so a long title stays on one line and ends with an ellipsis instead of growing the
// bar; the menu button is added as a bar action only when `menu` is true.
LocalizedText& setPageTitle(tk::AppBar& bar, std::string source, bool menu) {
  auto* title = Gtk::make_managed<LocalizedText>(
      std::move(source), LocalizedText::Options{.styleClasses = {tk::css::kAppBarTitle}, .wrap = false});
  bar.setTitleWidget(*title);
  if (menu) bar.addAction(*Gtk::make_managed<AppMenuButton>());
  return *title;
}

Gtk::Label& plainLabel(std::vector<std::string> classes, bool wrap) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_xalign(0.0F);
  if (wrap) tk::wrapDataText(*label);
  for (const std::string& style : classes) label->get_style_context()->add_class(style);
  return *label;
}

// `label` is packed as given, so the caller can keep its reference and change the text later; icon
// and label sit 8 pixels apart at their natural sizes.
Gtk::Button& iconTextButton(const std::string& key, const char* icon, Gtk::Widget& label, const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(key);
  button->get_style_context()->add_class(style);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->pack_start(*Gtk::make_managed<Gtk::Image>(icon, Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  row->pack_start(label, Gtk::PACK_SHRINK);
  button->add(*row);
  return *button;
}

Gtk::Button& textButton(const std::string& key, const std::string& source, const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(key);
  button->get_style_context()->add_class(style);
  // controlLabel gives a one-line mnemonic label, so Alt plus the label's access key presses this
  // button.
  button->add(controlLabel(source));
  return *button;
}

// The caller's `style` class is added on top of the body-medium class, not in place of it.
LiveRegionLabel& liveRegion(const char* key, const char* style) {
  auto* label = Gtk::make_managed<LiveRegionLabel>();
  label->set_name(key);
  label->get_style_context()->add_class(tk::css::kBodyMedium);
  label->get_style_context()->add_class(style);
  return *label;
}

}  // namespace vdl
