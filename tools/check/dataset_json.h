#pragma once
// JSON renderings of parsed datasets, access results and traces for the
// contract checker. Field names are the records' lower-camel names, enum
// values their value names, absent optionals null, dataset fields their
// element names and dates ISO 8601 local date-times without zone.
//
// Usage:
//   nlohmann::ordered_json out = {{"ok", true}};
//   vdl::appendJson(out, dataset);              // result, companies, ..., guideDetail
//   out["trace"] = vdl::traceToJson(trace);

#include <nlohmann/json.hpp>

#include "model/trace/dataset_diagnostic.h"
#include "core/xml/parsed_dataset.h"
#include "model/session/access_context.h"
#include "model/session/auth_diagnostic.h"

namespace vdl {

using Json = nlohmann::ordered_json;

Json toJson(const Company& company);
Json toJson(const RecyclingState& state);
Json toJson(const LerCode& code);
Json toJson(const RecyclingOperation& operation);
Json toJson(const CatalogItem& item);
Json toJson(const AuthorizedContext& context);
Json toJson(const SessionValidation& validation);
Json toJson(const CatalogPagination& pagination);
Json toJson(const GuideSummary& guide);
Json toJson(const GuideDetail& detail);
Json toJson(const ActionResult& result);
Json toJson(const DatasetDiagnostic& diagnostic);  // {"code":"ITEM_COUNT_MISMATCH","fields":["ItemCount"]}
// The session identifier is a credential: only its last four characters are
// shown, every other hexadecimal digit is masked with '*'.
Json toJson(const AccessContext& context);
Json toJson(const AuthDiagnosticSnapshot& snapshot);

// {"result":...,"companies":[...],...,"guideDetail":...|null}
Json toJson(const ParsedDataset& dataset);
// Adds the members of toJson(dataset) to an existing object, in order.
void appendJson(Json& target, const ParsedDataset& dataset);

// {"stage","category","code","httpStatus","mobStructure","datasetDiagnostic"};
// stage and category as value names, code as its code text, null when absent.
Json traceToJson(const AuthDiagnostic& trace);

// The masked form of a session identifier used in JSON output.
std::string maskedSessionId(std::string_view id);

}  // namespace vdl
