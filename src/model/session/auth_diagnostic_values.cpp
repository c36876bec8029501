/*
 * Turns each diagnostic enumerator into text by using its declared position as an index into a
 * fixed table. Codes and structure names have two spellings: a lowerCamel value name, and either
 * an upper-snake code or the capitalised element name. Each table must list its entries in the
 * enum's declaration order, with as many entries as the enum has enumerators (7, 12, 36 and 6).
 */
#include "model/session/auth_diagnostic_values.h"

#include <array>
#include <utility>

namespace vdl {
namespace {

// N is deduced from the table. The enumerator's underlying value is the index, so value must be a
// declared enumerator.
template <typename E, std::size_t N>
std::string_view lookup(const std::array<std::string_view, N>& table, E value) {
  return table[static_cast<std::size_t>(value)];
}

constexpr std::array<std::string_view, 7> kStages{
    "accessTransport", "accessParser", "contextSelection", "mobTransport",
    "mobSoapParser",   "datasetParser", "sessionValidation"};

constexpr std::array<std::string_view, 12> kCategories{
    "success", "http",        "contract",    "xml",     "soapFault",  "business",
    "timeout", "connection", "certificate", "context", "unexpected", "deviceIdentity"};

// Positions follow AuthDiagnosticCode. For example, mobSoapFault is enumerator 28, and kCodes[28]
// is {"mobSoapFault", "MOB_SOAP_FAULT"}. The second string is not always the value name in upper
// snake case: the three context codes read CONTEXT_SELECTION_REQUIRED, CONTEXT_SELECTED and
// CONTEXT_SELECTION_CANCELLED.
constexpr std::array<std::pair<std::string_view, std::string_view>, 36> kCodes{{
    {"accessHttp", "ACCESS_HTTP"},
    {"accessSoapStructure", "ACCESS_SOAP_STRUCTURE"},
    {"accessResultStructure", "ACCESS_RESULT_STRUCTURE"},
    {"accessLegacyContract", "ACCESS_LEGACY_CONTRACT"},
    {"accessUnexpected", "ACCESS_UNEXPECTED"},
    {"accessXml", "ACCESS_XML"},
    {"accessSoapFault", "ACCESS_SOAP_FAULT"},
    {"accessResponseLimit", "ACCESS_RESPONSE_LIMIT"},
    {"accessDtd", "ACCESS_DTD"},
    {"accessTimeout", "ACCESS_TIMEOUT"},
    {"accessConnection", "ACCESS_CONNECTION"},
    {"accessCertificate", "ACCESS_CERTIFICATE"},
    {"accessDeviceIdentity", "ACCESS_DEVICE_IDENTITY"},
    {"accessRejected", "ACCESS_REJECTED"},
    {"accessOk", "ACCESS_OK"},
    {"contextRequired", "CONTEXT_SELECTION_REQUIRED"},
    {"contextSelected", "CONTEXT_SELECTED"},
    {"contextCancelled", "CONTEXT_SELECTION_CANCELLED"},
    {"mobHttp", "MOB_HTTP"},
    {"mobSoapStructure", "MOB_SOAP_STRUCTURE"},
    {"mobResultMissing", "MOB_RESULT_MISSING"},
    {"mobResultStructure", "MOB_RESULT_STRUCTURE"},
    {"mobDatasetXml", "MOB_DATASET_XML"},
    {"mobDatasetContract", "MOB_DATASET_CONTRACT"},
    {"mobBusinessFailure", "MOB_BUSINESS_FAILURE"},
    {"mobContextMismatch", "MOB_CONTEXT_MISMATCH"},
    {"mobContextMissing", "MOB_CONTEXT_MISSING"},
    {"mobUnexpected", "MOB_UNEXPECTED"},
    {"mobSoapFault", "MOB_SOAP_FAULT"},
    {"mobSoapXml", "MOB_SOAP_XML"},
    {"mobResponseLimit", "MOB_RESPONSE_LIMIT"},
    {"mobDtd", "MOB_DTD"},
    {"mobTimeout", "MOB_TIMEOUT"},
    {"mobConnection", "MOB_CONNECTION"},
    {"mobCertificate", "MOB_CERTIFICATE"},
    {"mobDatasetOk", "MOB_DATASET_OK"},
}};

// The second column is the element's capitalised name, returned by wireName. The first column is
// the enumerator spelling, returned by valueName.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kStructureNames{{
    {"body", "Body"},
    {"mobResponse", "MobResponse"},
    {"mobResult", "MobResult"},
    {"message", "Message"},
    {"fault", "Fault"},
    {"other", "Other"},
}};

}  // namespace

std::string_view valueName(AuthDiagnosticStage stage) { return lookup(kStages, stage); }
std::string_view valueName(AuthDiagnosticCategory category) { return lookup(kCategories, category); }
// Reads the second column of the same row that valueName reads the first column of.
std::string_view code(AuthDiagnosticCode value) { return kCodes[static_cast<std::size_t>(value)].second; }
std::string_view valueName(AuthDiagnosticCode value) { return kCodes[static_cast<std::size_t>(value)].first; }
std::string_view wireName(MobStructureName name) { return kStructureNames[static_cast<std::size_t>(name)].second; }
std::string_view valueName(MobStructureName name) { return kStructureNames[static_cast<std::size_t>(name)].first; }

}  // namespace vdl
