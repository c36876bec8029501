/*
 * Enumerators and their text forms for the diagnostic trace. The text tables in
 * auth_diagnostic_values.cpp are indexed by declared position.
 */
#pragma once
// The vocabulary of the diagnostic trace: stages, outcome categories, outcome
// codes and the element names that summarise a `Mob` answer's structure.

#include <string_view>

namespace vdl {

// Order is fixed by kStages. accessTransport and mobTransport are the stages at which
// AuthDiagnostic::enter also drops the HTTP status.
enum class AuthDiagnosticStage {
  accessTransport,
  accessParser,
  contextSelection,
  mobTransport,
  mobSoapParser,
  datasetParser,
  sessionValidation,
};
std::string_view valueName(AuthDiagnosticStage stage);

// Order is fixed by the 12 entries of kCategories.
enum class AuthDiagnosticCategory {
  success,
  http,
  contract,
  xml,
  soapFault,
  business,
  timeout,
  connection,
  certificate,
  context,
  unexpected,
  deviceIdentity,
};
std::string_view valueName(AuthDiagnosticCategory category);

// Adding, removing or reordering a code requires the same change at the same position in kCodes.
// That table holds both the value name and the upper-snake code.
enum class AuthDiagnosticCode {
  accessHttp,
  accessSoapStructure,
  accessResultStructure,
  accessLegacyContract,
  accessUnexpected,
  accessXml,
  accessSoapFault,
  accessResponseLimit,
  accessDtd,
  accessTimeout,
  accessConnection,
  accessCertificate,
  accessDeviceIdentity,
  accessRejected,
  accessOk,
  contextRequired,
  contextSelected,
  contextCancelled,
  mobHttp,
  mobSoapStructure,
  mobResultMissing,
  mobResultStructure,
  mobDatasetXml,
  mobDatasetContract,
  mobBusinessFailure,
  mobContextMismatch,
  mobContextMissing,
  mobUnexpected,
  mobSoapFault,
  mobSoapXml,
  mobResponseLimit,
  mobDtd,
  mobTimeout,
  mobConnection,
  mobCertificate,
  mobDatasetOk,
};
std::string_view code(AuthDiagnosticCode value);       // "MOB_SOAP_FAULT"
std::string_view valueName(AuthDiagnosticCode value);  // "mobSoapFault"

// Order is fixed by kStructureNames.
enum class MobStructureName { body, mobResponse, mobResult, message, fault, other };
std::string_view wireName(MobStructureName name);   // "Body", ..., "Other"
std::string_view valueName(MobStructureName name);  // "body", ...

}  // namespace vdl
