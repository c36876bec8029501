#include "features/auth/access_envelope_builder.h"

#include "core/soap/soap_namespaces.h"
#include "core/xml/xml_document.h"

namespace vdl {

std::string AccessEnvelopeBuilder::build(std::string_view cellularId, std::string_view password,
                                         std::string_view username) const {
  std::string out;
  out.reserve(320 + username.size() + password.size() + cellularId.size());
  out += R"(<?xml version="1.0" encoding="utf-8"?>)";
  out += R"(<soap:Envelope xmlns:soap=")";
  out += xml::escapeAttribute(soap::kEnvelopeNamespace);
  out += R"("><soap:Body><Access xmlns=")";
  out += xml::escapeAttribute(soap::kServiceNamespace);
  out += R"(">)";
  out += "<Username>" + xml::escapeText(username) + "</Username>";
  out += "<Password>" + xml::escapeText(password) + "</Password>";
  // The service spells this element with a single "l".
  out += "<CelularId>" + xml::escapeText(cellularId) + "</CelularId>";
  out += "</Access></soap:Body></soap:Envelope>";
  return out;
}

}  // namespace vdl
