#pragma once
// Checks the SOAP answer of the `Access` operation, finds the payload inside
// AccessResult (element content or escaped text) and hands it to the legacy
// interpreter. Each failure is recorded in the trace and thrown as
// AccessProtocolException; a refusal of the credentials is a normal result.
//
//   vdl::AccessResult result = vdl::AccessResponseParser().parse(body, trace);

#include <string_view>

#include "core/xml/xml_document.h"
#include "features/auth/access_result.h"
#include "features/auth/legacy_access_result_interpreter.h"
#include "model/session/auth_diagnostic.h"

namespace vdl {

class AccessResponseParser {
 public:
  AccessResult parse(std::string_view body, AuthDiagnostic& trace) const;

 private:
  // Size and declaration checks, then the XML parse; the document must have one
  // top-level element, else `structureCode`.
  xml::Document _document(std::string_view text, AuthDiagnostic& trace,
                          AuthDiagnosticCode structureCode = AuthDiagnosticCode::accessSoapStructure) const;
  // Records (accessParser, category, code) and throws kind contract.
  [[noreturn]] void _fail(AuthDiagnostic& trace,
                          AuthDiagnosticCategory category = AuthDiagnosticCategory::contract,
                          AuthDiagnosticCode code = AuthDiagnosticCode::accessSoapStructure) const;
  // The payload element inside AccessResult; `embedded` keeps an escaped
  // payload's document alive.
  const xmlNode* _payload(const xmlNode* accessResult, AuthDiagnostic& trace,
                          std::optional<xml::Document>& embedded) const;

  LegacyAccessResultInterpreter _interpreter;
};

}  // namespace vdl
