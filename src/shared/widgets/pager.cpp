/*
 * A row of two text buttons whose click handlers record the pressed button before running the
 * caller's callback. update sets visibility and sensitivity; settleFocus, called once the
 * requested page arrives or fails, reads and clears that record to decide where keyboard focus
 * goes.
 */
#include "shared/widgets/pager.h"

#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <utility>

#include "model/text/source_text.h"
#include "shared/widgets/control_builders.h"
#include "toolkit/core/theme_css.h"

namespace vdl {

Pager::Pager(const std::string& previousKey, const std::string& nextKey, std::function<void()> onPrevious,
             std::function<void()> onNext)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  _previous = &textButton(previousKey, N_("Anterior"), tk::css::kOutlinedButton);
  _previous->signal_clicked().connect([this, onPrevious = std::move(onPrevious)] {
    _pressed = _previous;
    onPrevious();
  });
  _next = &textButton(nextKey, N_("Próxima"), tk::css::kFilledButton);
  _next->signal_clicked().connect([this, onNext = std::move(onNext)] {
    _pressed = _next;
    onNext();
  });
  pack_start(*_previous, Gtk::PACK_SHRINK);
  pack_end(*_next, Gtk::PACK_SHRINK);
  // The row hides itself until a page is shown; its buttons are always there.
  set_no_show_all(true);
  _previous->show_all();
  _next->show_all();
}

void Pager::update(bool shown, bool canPrevious, bool canNext) {
  set_visible(shown);
  _previous->set_sensitive(canPrevious);
  _next->set_sensitive(canNext);
}

void Pager::settleFocus(bool success, const std::function<Gtk::Widget*()>& firstItem) {
  // Clearing the record means each press settles focus at most once, and a load that no button
  // started moves nothing.
  Gtk::Button* pressed = std::exchange(_pressed, nullptr);
  if (!pressed || !success) return;
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (!window || !window->get_is_toplevel()) return;
  Gtk::Widget* focus = window->get_focus();
  if (focus && focus != pressed) return;  // the user went elsewhere meanwhile
  // A button that stays sensitive keeps focus. One disabled on reaching the first or last page
  // passes focus to the first item, if firstItem is set and returns one.
  if (pressed->is_sensitive()) {
    pressed->grab_focus();
    return;
  }
  if (Gtk::Widget* item = firstItem ? firstItem() : nullptr) item->grab_focus();
}

}  // namespace vdl
