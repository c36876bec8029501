// verdalo-check access-payload: the `Access` answer's payload (a file holding
// its root element) through LegacyAccessResultInterpreter. Session identifiers
// are printed masked.

#include "check_command.h"
#include "model/text/text_rules.h"
#include "dataset_json.h"
#include "core/xml/xml_document.h"
#include "features/auth/access_protocol_exception.h"
#include "features/auth/legacy_access_result_interpreter.h"

namespace {

int failure(vdl::AuthFailureKind kind) {
  return vdl::check::printResult({{"ok", false}, {"failureKind", vdl::valueName(kind)}}, false);
}

int runAccessPayload(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {});
  const std::string text = vdl::check::readFileBytes(arguments.positional(0, "FILE"));
  arguments.expectPositionals(1);
  // The same text rules as an embedded payload: a declaration or an oversized
  // text is a contract failure, anything not well-formed an XML failure.
  if (!vdl::text::isValidUtf8(text)) return failure(vdl::AuthFailureKind::xml);
  std::optional<vdl::xml::Document> document;
  try {
    document.emplace(vdl::xml::parse(text, vdl::text::kDocumentLimit));
  } catch (const vdl::xml::ParseError& error) {
    return failure(error.kind() == vdl::xml::ParseFailure::syntax ? vdl::AuthFailureKind::xml
                                                                  : vdl::AuthFailureKind::contract);
  }
  try {
    const vdl::AccessResult result = vdl::LegacyAccessResultInterpreter().interpret(document->root());
    vdl::Json contexts = vdl::Json::array();
    for (const auto& context : result.contexts()) contexts.push_back(vdl::toJson(*context));
    vdl::Json out{{"ok", true}, {"success", result.success()}};
    if (result.failureKind()) out["failureKind"] = vdl::valueName(*result.failureKind());
    out["contexts"] = std::move(contexts);
    return vdl::check::printResult(out, true);
  } catch (const vdl::AccessProtocolException& error) {
    return failure(error.kind());
  }
}

}  // namespace

VDL_CHECK_COMMAND(accessPayload, "access-payload", runAccessPayload, "access-payload FILE",
                  "What the application makes of an Access answer's payload (a file holding its root element); "
                  "session identifiers are masked.");
