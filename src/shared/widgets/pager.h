#pragma once
// The one pager of the paged lists (guides, LER codes): "Anterior" outlined at
// the start of the row, "Próxima" filled at its end, hidden until the list
// shows a page. After a page change it keeps keyboard users where they were:
// on the button they pressed, or on the first new item once that button can no
// longer be pressed (the first or last page).
//
//   auto& pager = *Gtk::make_managed<Pager>("previous_guides", "next_guides",
//                                           [this] { tk::spawn(_controller->previous()); },
//                                           [this] { tk::spawn(_controller->next()); });
//   pager.update(shown, canPrevious, canNext);
//   pager.settleFocus(success, [this] { return firstCard(); });

#include <functional>
#include <string>

#include <gtkmm/box.h>

namespace Gtk {
class Button;
}  // namespace Gtk

namespace vdl {

class Pager : public Gtk::Box {
 public:
  Pager(const std::string& previousKey, const std::string& nextKey, std::function<void()> onPrevious,
        std::function<void()> onNext);

  // Shows the row (or hides it) and enables each button.
  void update(bool shown, bool canPrevious, bool canNext);
  // After the page a press asked for has arrived (or failed): focus stays on
  // the pressed button, or moves to FIRST_ITEM when the button went inactive.
  // Nothing moves when the user went elsewhere meanwhile or the load failed.
  void settleFocus(bool success, const std::function<Gtk::Widget*()>& firstItem);

 private:
  Gtk::Button* _previous = nullptr;
  Gtk::Button* _next = nullptr;
  Gtk::Button* _pressed = nullptr;
};

}  // namespace vdl
