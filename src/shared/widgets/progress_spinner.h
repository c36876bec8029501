#pragma once
// The progress indicator of a page's request: centred, hidden until it runs,
// named for assistive technology by a source text it translates again when
// the language changes.
//
//   _spinner = Gtk::make_managed<ProgressSpinner>("guides_progress", N_("A carregar guias"));
//   _spinner->run(busy);

#include <string>

#include <gtkmm/spinner.h>

namespace vdl {

class ProgressSpinner : public Gtk::Spinner {
 public:
  ProgressSpinner(const std::string& key, const char* accessibleSource, int size = 32);

  // Starts and shows it, or stops and hides it.
  void run(bool busy);
};

}  // namespace vdl
