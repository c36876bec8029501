/*
 * Assembles Access answers as strings in layers. accessEnvelope wraps body content in a SOAP
 * envelope, accessResponse wraps a result in AccessResponse and AccessResult in the service
 * namespace, and accessSession builds one Session entry. The payload helpers combine Sessions into
 * Message documents, and accessAnswer stacks all the layers, escaping the payload by default.
 * Tests can therefore swap any single layer for a broken variant.
 */
#pragma once
// Builders of `Access` answers for the parser and sign-in tests.

#include <string>

#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"

namespace vdl::test {

// beforeBody goes between the Envelope start tag and Body, which lets tests add a Header or an
// extra Body.
inline std::string accessEnvelope(const std::string& bodyContent, const std::string& beforeBody = "") {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") +
         soap::kEnvelopeNamespace + "\">" + beforeBody + "<soap:Body>" + bodyContent +
         "</soap:Body></soap:Envelope>";
}

inline std::string accessResponse(const std::string& resultContent) {
  return std::string("<AccessResponse xmlns=\"") + soap::kServiceNamespace + "\"><AccessResult>" + resultContent +
         "</AccessResult></AccessResponse>";
}

// Every session has the same Utilizador and UserID. extra is appended inside Session after them.
inline std::string accessSession(const std::string& company, const std::string& sessionId,
                                 const std::string& extra = "") {
  return "<Session><Empresa>" + company + "</Empresa><Sessao>" + sessionId +
         "</Sessao><Utilizador>ana</Utilizador><UserID>7</UserID>" + extra + "</Session>";
}

inline constexpr const char* kSessionA = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline constexpr const char* kSessionB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// xmlns="" resets the default namespace, so Message stays in no namespace even when it is embedded
// unescaped inside the service-namespaced AccessResult.
inline std::string oneCompanyPayload() { return "<Message xmlns=\"\">" + accessSession("E1", kSessionA) + "</Message>"; }
inline std::string twoCompaniesPayload() {
  return "<Message xmlns=\"\">" + accessSession("E1", kSessionA) + accessSession("E2", kSessionB) + "</Message>";
}
// A Session that holds a nested Session with text instead of Empresa and Sessao. The parser tests
// expect this shape to be read as rejected credentials.
inline std::string refusalPayload() { return "<Message xmlns=\"\"><Session><Session>Nop</Session></Session></Message>"; }

// The whole answer with the payload as element content or as escaped text.
inline std::string accessAnswer(const std::string& payload, bool escaped = true) {
  // With escaped false, the payload becomes child elements of AccessResult instead of text.
  return accessEnvelope(accessResponse(escaped ? xml::escapeText(payload) : payload));
}

// The fault text is fixed; the parser tests only check the kind it yields.
inline std::string soapFault() {
  return accessEnvelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault>");
}

}  // namespace vdl::test
