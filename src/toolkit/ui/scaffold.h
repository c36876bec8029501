#pragma once
// A page frame: the application bar above a body that fills the rest.
//
//   auto& scaffold = *Gtk::make_managed<vdl::tk::Scaffold>();
//   scaffold.appBar().setTitle(tr("Página não encontrada"));
//   scaffold.setBody(*Gtk::make_managed<Gtk::Label>(tr("...")));
//   page.add(scaffold);
//
// CSS: the scaffold has class "vdl-scaffold", its body area "vdl-scaffold-body".
// Transient messages appear over the navigator's page stack (message_bar.h).

#include <gtkmm/box.h>

#include "toolkit/ui/app_bar.h"

namespace vdl::tk {

class Scaffold : public Gtk::Box {
 public:
  Scaffold();
  ~Scaffold() override;

  AppBar& appBar() { return _appBar; }
  // Replaces the body; the scaffold manages it and lets it fill the page.
  void setBody(Gtk::Widget& body);
  Gtk::Widget* body() const { return _body; }

  // The nearest scaffold around `widget`, or nullptr.
  static Scaffold* maybeOf(Gtk::Widget& widget);

 private:
  AppBar _appBar;
  Gtk::Widget* _body = nullptr;
};

}  // namespace vdl::tk
