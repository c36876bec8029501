/*
 * Keeps the untranslated source and shows tr(_source), translating again at construction, on
 * setSource and on each CurrentLanguage notification through a listener that listenWhileAlive ties
 * to the label.
 */
#include "shared/widgets/localized_text.h"

#include "core/localization/current_language.h"
#include "shared/widgets/translate.h"
#include "toolkit/core/mnemonic.h"
#include "toolkit/ui/listenable_binding.h"

namespace vdl {

LocalizedText::LocalizedText(std::string source) : LocalizedText(std::move(source), Options{}) {}

LocalizedText::LocalizedText(std::string source, Options options)
    : _source(std::move(source)), _mnemonic(options.mnemonic) {
  auto style = get_style_context();
  for (const auto& styleClass : options.styleClasses) style->add_class(styleClass);
  set_xalign(options.xalign);
  set_justify(options.justify);
  if (options.wrap) {
    set_line_wrap(true);
    set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  }
  // Both a line limit and a single line end with an ellipsis; with wrap off the count is forced to
  // 1, so maxLines 3 with wrap false still gives one line.
  if (options.maxLines > 0 || !options.wrap) {
    set_ellipsize(Pango::ELLIPSIZE_END);
    set_lines(options.wrap ? options.maxLines : 1);
  }
  retranslate();
  tk::listenWhileAlive(*this, CurrentLanguage::instance(), [this] { retranslate(); });
}

void LocalizedText::setSource(std::string source) {
  _source = std::move(source);
  retranslate();
}

void LocalizedText::retranslate() {
  // The translated text goes through tk::withMnemonic before set_text_with_mnemonic, so a
  // control's label gets its access key in every language.
  if (_mnemonic) {
    set_text_with_mnemonic(tk::withMnemonic(tr(_source)));
  } else {
    set_text(tr(_source));
  }
}

LocalizedText& controlLabel(std::string source) {
  return *Gtk::make_managed<LocalizedText>(std::move(source), LocalizedText::Options{.styleClasses = {}, .wrap = false, .mnemonic = true});
}

}  // namespace vdl
