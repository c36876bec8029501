#pragma once
// The label every page uses to show a source text: it shows the text translated
// into the current language and translates it again whenever the shared
// settings notify.
//
//   auto* title = Gtk::make_managed<vdl::LocalizedText>(N_("Configurações"),
//       vdl::LocalizedText::Options{.styleClasses = {vdl::tk::css::kTitleMedium}});

#include <gtkmm/label.h>

#include "model/text/source_text.h"

#include <string>
#include <vector>

namespace vdl {

class LocalizedText : public Gtk::Label {
 public:
  struct Options {
    std::vector<std::string> styleClasses;    // e.g. vdl::tk::css::kBodyMedium
    float xalign = 0.0F;                      // 0 start, 0.5 centre, 1 end
    Gtk::Justification justify = Gtk::JUSTIFY_LEFT;
    int maxLines = 0;                         // 0: no limit; otherwise wraps and ends with "…"
    bool wrap = true;                         // false: one line, shortened with "…"
    bool mnemonic = false;                    // a button's label: Alt + its first letter presses it
  };

  explicit LocalizedText(std::string source);
  LocalizedText(std::string source, Options options);

  const std::string& source() const { return _source; }
  // Shows another source text (translated now and on every change).
  void setSource(std::string source);

 private:
  void retranslate();
  std::string _source;
  bool _mnemonic = false;
};

// A control's label (a button's): one line, Alt + its access key presses the
// control. Managed: the container it is added to owns it.
LocalizedText& controlLabel(std::string source);

}  // namespace vdl
