#pragma once
// A widget that rebuilds its child whenever a Listenable notifies: for the few
// parts of a page (lists, mostly) that are rebuilt rather than updated.
//
//   auto& list = *Gtk::make_managed<vdl::tk::ListenableBuilder>(
//       std::vector<vdl::tk::Listenable*>{_controller.get()},
//       [this]() -> Gtk::Widget* { return buildRows(); });   // a managed widget
//
// Notifications are coalesced: the child is rebuilt once, before the next frame
// (on a main-loop turn after the notification), so a handler inside the old
// child may trigger the rebuild safely. rebuild() rebuilds at once.

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <vector>

namespace vdl::tk {

class Listenable;

class ListenableBuilder : public Gtk::Box {
 public:
  // Builds a managed widget (Gtk::make_managed), or nullptr for no child.
  using Builder = std::function<Gtk::Widget*()>;

  ListenableBuilder(std::vector<Listenable*> listenables, Builder builder);
  ~ListenableBuilder() override;

  void rebuild();
  Gtk::Widget* child() const { return _child; }

 private:
  struct State;
  std::unique_ptr<State> _state;
  Builder _builder;
  Gtk::Widget* _child = nullptr;
};

}  // namespace vdl::tk
