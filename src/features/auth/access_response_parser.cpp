/*
 * Reads the Access answer in layers. `_document` parses and limits the text, and `parse` walks
 * Envelope, a single Body and AccessResponse down to AccessResult. `_payload` takes the payload as
 * one child element, or reparses escaped text as a second document. The interpreter then turns
 * that payload into an AccessResult. Structural failures go through `_fail`, which records in the
 * trace and throws kind contract; a SOAP Fault is thrown as kind soapFault instead.
 */
#include "features/auth/access_response_parser.h"

#include <string>

#include "core/soap/soap_namespaces.h"
#include "model/text/text_rules.h"
#include "features/auth/access_protocol_exception.h"

namespace vdl {

namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;

// Both the local name and the namespace URI must match, so the prefix never decides and a right
// name in another namespace fails.
bool is(const xmlNode* node, std::string_view localName, std::string_view namespaceUri) {
  return xml::localName(node) == localName && xml::namespaceUri(node) == namespaceUri;
}

}  // namespace

void AccessResponseParser::_fail(AuthDiagnostic& trace, AuthDiagnosticCategory category,
                                 AuthDiagnosticCode code) const {
  trace.record(Stage::accessParser, category, code);
  throw AccessProtocolException(AuthFailureKind::contract);
}

xml::Document AccessResponseParser::_document(std::string_view text, AuthDiagnostic& trace,
                                              AuthDiagnosticCode structureCode) const {
  // Held in an optional so the parse can run inside the try while the document is still used after
  // it.
  std::optional<xml::Document> document;
  try {
    document.emplace(xml::parse(text, text::kDocumentLimit));
  } catch (const xml::ParseError& error) {
    // The tooLarge and declaration cases cannot fall through because `_fail` never returns; only
    // syntax errors reach the xml-kind throw below.
    switch (error.kind()) {
      case xml::ParseFailure::tooLarge: _fail(trace, Category::contract, Code::accessResponseLimit);
      case xml::ParseFailure::declaration: _fail(trace, Category::contract, Code::accessDtd);
      case xml::ParseFailure::syntax: break;
    }
    trace.record(Stage::accessParser, Category::xml, Code::accessXml);
    throw AccessProtocolException(AuthFailureKind::xml);
  }
  // Only elements are counted, so comments or processing instructions beside the root pass; zero
  // or two root elements fail with `structureCode`.
  std::size_t elements = 0;
  for (const xmlNode* node : document->topLevelNodes()) {
    if (xml::isElement(node)) ++elements;
  }
  if (elements != 1 || document->root() == nullptr) _fail(trace, Category::contract, structureCode);
  return std::move(*document);
}

const xmlNode* AccessResponseParser::_payload(const xmlNode* accessResult, AuthDiagnostic& trace,
                                              std::optional<xml::Document>& embedded) const {
  const auto children = xml::childElements(accessResult);
  if (children.empty()) {
    // The payload as escaped text: itself an XML document, read with the same limits.
    const std::string content = xml::textContent(accessResult);
    const std::string_view payloadText = text::trim(content);
    // Whitespace-only text is refused before any reparse.
    if (payloadText.empty()) _fail(trace, Category::contract, Code::accessResultStructure);
    // The reparse passes accessResultStructure, so a bad embedded document is reported against
    // AccessResult rather than the envelope.
    embedded.emplace(_document(payloadText, trace, Code::accessResultStructure));
    return embedded->root();
  }
  // Element content must be exactly one element with no text beside it; two children, or text next
  // to a child, go to `_fail`.
  if (children.size() == 1 && !xml::hasMixedText(accessResult)) return children.front();
  _fail(trace, Category::contract, Code::accessResultStructure);
}

AccessResult AccessResponseParser::parse(std::string_view body, AuthDiagnostic& trace) const {
  trace.enter(Stage::accessParser);
  const xml::Document document = _document(body, trace);

  const xmlNode* envelope = document.root();
  if (!is(envelope, "Envelope", soap::kEnvelopeNamespace)) _fail(trace);

  const xmlNode* soapBody = nullptr;
  for (const xmlNode* child : xml::childElements(envelope)) {
    if (!is(child, "Body", soap::kEnvelopeNamespace)) continue;  // a Header, or anything else, is not read
    if (soapBody != nullptr) _fail(trace);
    soapBody = child;
  }
  if (soapBody == nullptr) _fail(trace);

  const auto bodyChildren = xml::childElements(soapBody);
  // Fault is sought before the single-child check, so a Body holding a Fault plus other elements
  // reports soapFault, not a structure error.
  for (const xmlNode* child : bodyChildren) {
    if (is(child, "Fault", soap::kEnvelopeNamespace)) {
      trace.record(Stage::accessParser, Category::soapFault, Code::accessSoapFault);
      throw AccessProtocolException(AuthFailureKind::soapFault);
    }
  }
  if (bodyChildren.size() != 1 || !is(bodyChildren.front(), "AccessResponse", soap::kServiceNamespace)) {
    _fail(trace);
  }

  const auto responseChildren = xml::childElements(bodyChildren.front());
  if (responseChildren.size() != 1 || !is(responseChildren.front(), "AccessResult", soap::kServiceNamespace)) {
    _fail(trace, Category::contract, Code::accessResultStructure);
  }

  // Declared here so an escaped payload's document outlives the payload pointer until interpret
  // returns.
  std::optional<xml::Document> embedded;
  const xmlNode* payload = _payload(responseChildren.front(), trace, embedded);

  try {
    AccessResult result = _interpreter.interpret(payload);
    if (result.success()) {
      trace.record(Stage::accessParser, Category::success, Code::accessOk);
    } else {
      trace.record(Stage::accessParser, Category::business, Code::accessRejected);
    }
    return result;
  } catch (const AccessProtocolException&) {
    trace.record(Stage::accessParser, Category::contract, Code::accessLegacyContract);
    throw;
  } catch (...) {
    _fail(trace, Category::unexpected, Code::accessUnexpected);
  }
}

}  // namespace vdl
