/*
 * Writes the SOAP 1.1 envelopes the sandbox sends and decides which payload form each answer uses.
 * `response` wraps a result in the "XResponse/XResult" pair, and `envelope` wraps that in the SOAP
 * Body. `accessEnvelope` and `mobEnvelope` either embed the result as elements or send it as one
 * escaped XML document.
 */
#include "soap_answers.h"

#include "soap_names.h"
#include "xml_text.h"

namespace vdl::sandbox {

namespace {

std::string envelope(std::string_view bodyContent) {
  std::string out;
  out += kXmlDeclaration;
  out += R"(<soap:Envelope xmlns:soap=")";
  out += kEnvelopeNamespace;
  out += R"(" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">)";
  out += "<soap:Body>";
  out += bodyContent;
  out += "</soap:Body></soap:Envelope>";
  return out;
}

// The default namespace is declared on the Response element, so unprefixed result elements
// embedded inside it take the service namespace.
std::string response(std::string_view operation, std::string_view result) {
  std::string out = "<";
  out += operation;
  out += R"(Response xmlns=")";
  out += kServiceNamespace;
  out += R"("><)";
  out += operation;
  out += "Result>";
  out += result;
  out += "</";
  out += operation;
  out += "Result></";
  out += operation;
  out += "Response>";
  return out;
}

}  // namespace

std::string_view wireName(PayloadMode mode) {
  switch (mode) {
    case PayloadMode::alternate: return "alternate";
    case PayloadMode::element: return "element";
    case PayloadMode::text: return "text";
  }
  // Reached only for a value outside the enum.
  return "";
}

std::optional<PayloadMode> payloadModeFromName(std::string_view name) {
  for (PayloadMode mode : {PayloadMode::alternate, PayloadMode::element, PayloadMode::text}) {
    // Names are matched exactly, with case; an unknown name gives nullopt.
    if (wireName(mode) == name) return mode;
  }
  return std::nullopt;
}

PayloadForm payloadForm(PayloadMode mode, Operation operation, std::optional<MobAction> action) {
  if (mode == PayloadMode::element) return PayloadForm::element;
  if (mode == PayloadMode::text) return PayloadForm::escapedText;
  // In alternate mode, Access answers and calls without an action always use escaped text. Only
  // the Mob actions listed below are embedded as elements, so a normal session sees both forms.
  if (operation == Operation::access || !action) return PayloadForm::escapedText;
  switch (*action) {
    case MobAction::validateSession:
    case MobAction::listStates:
    case MobAction::listOperations:
    case MobAction::listAuthorized:
    case MobAction::getGuide:
      return PayloadForm::element;
    default:
      return PayloadForm::escapedText;
  }
}

std::string accessEnvelope(std::string_view payload, PayloadForm form) {
  if (form == PayloadForm::element) return envelope(response("Access", payload));
  // In text form the payload gets its own XML declaration before it is escaped, so the Result text
  // reads as a complete standalone document.
  std::string document(kXmlDeclaration);
  document += payload;
  return envelope(response("Access", escapeXml(document)));
}

std::string mobEnvelope(const Dataset& dataset, PayloadForm form) {
  const std::string result = form == PayloadForm::element
                                 ? datasetXml(dataset, DatasetMarkup::embedded)
                                 : escapeXml(datasetXml(dataset, DatasetMarkup::standalone));
  return envelope(response("Mob", result));
}

std::string faultEnvelope(bool clientFault, std::string_view message) {
  std::string fault = "<soap:Fault>";
  appendElement(fault, "faultcode", clientFault ? "soap:Client" : "soap:Server");
  appendElement(fault, "faultstring", message);
  fault += "</soap:Fault>";
  return envelope(fault);
}

}  // namespace vdl::sandbox
