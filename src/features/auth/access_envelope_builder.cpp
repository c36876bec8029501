#include "features/auth/access_envelope_builder.h"

#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"

namespace vdl {

namespace {

// Escapes TEXT straight into OUT: no intermediate copy of the password.
void appendEscaped(text::SecretText& out, std::string_view part) {
  for (const char c : part) {
    const std::string_view entity = xml::entityFor(c, /*attribute=*/false);
    if (entity.empty()) {
      out.append(c);
    } else {
      out.append(entity);
    }
  }
}

}  // namespace

text::SecretText AccessEnvelopeBuilder::build(std::string_view cellularId, std::string_view password,
                                              std::string_view username) const {
  text::SecretText out;
  // Room for every text escaped at its longest (an entity is at most 5 bytes).
  out.reserve(320 + 5 * (username.size() + password.size() + cellularId.size()));
  out.append(R"(<?xml version="1.0" encoding="utf-8"?>)");
  out.append(R"(<soap:Envelope xmlns:soap=")");
  out.append(xml::escapeAttribute(soap::kEnvelopeNamespace));
  out.append(R"("><soap:Body><Access xmlns=")");
  out.append(xml::escapeAttribute(soap::kServiceNamespace));
  out.append(R"(">)");
  out.append("<Username>");
  appendEscaped(out, username);
  out.append("</Username><Password>");
  appendEscaped(out, password);
  out.append("</Password>");
  // The service spells this element with a single "l".
  out.append("<CelularId>");
  appendEscaped(out, cellularId);
  out.append("</CelularId>");
  out.append("</Access></soap:Body></soap:Envelope>");
  return out;
}

}  // namespace vdl
