// verdalo-check translate LOCALE TEXT: the text the application shows for a
// source text in the given language, {"text":"..."}.

#include "check_command.h"
#include "core/localization/app_translations.h"

namespace {

int runTranslate(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {});
  const auto& locale = arguments.positional(0, "LOCALE");
  const auto& text = arguments.positional(1, "TEXT");
  arguments.expectPositionals(2);
  nlohmann::ordered_json result;
  result["text"] = vdl::AppTranslations::text(locale, text);
  return vdl::check::printResult(result, true);
}

}  // namespace

VDL_CHECK_COMMAND(translate, "translate", runTranslate, "translate LOCALE TEXT",
                  "The text the application shows for a source text in the given language.");
