/*
 * Renders parsed records, datasets, dataset diagnostics and authentication traces as ordered JSON.
 * Small helpers turn an optional into its value or null, a date into toIsoString text, a vector
 * into an array by calling the matching toJson overload on each element, and structure paths into
 * nested arrays of value names. appendJson writes a dataset's members in a fixed order into an
 * existing object, and toJson of a dataset is that same call on an empty object, so both produce
 * identical keys. Session identifiers leave only through maskedSessionId.
 */
#include "dataset_json.h"

namespace vdl {
namespace {

// An absent value becomes null instead of dropping the key, so every object keeps the same set of
// keys; T must be convertible to Json.
template <typename T>
Json optional(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json optionalDate(const std::optional<LocalDateTime>& value) {
  return value ? Json(value->toIsoString()) : Json(nullptr);
}

// Needs a toJson overload for T, chosen when the template is instantiated; an empty vector gives
// [].
template <typename T>
Json list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(toJson(item));
  return out;
}

// Each path becomes its own inner array, e.g. two paths of three names give
// [[n1,n2,n3],[n4,n5,n6]]; an empty path gives [] inside the outer array.
Json structure(const std::vector<MobStructurePath>& paths) {
  Json out = Json::array();
  for (const auto& path : paths) {
    Json names = Json::array();
    for (const MobStructureName name : path) names.push_back(valueName(name));
    out.push_back(std::move(names));
  }
  return out;
}

Json optionalDiagnostic(const std::optional<DatasetDiagnostic>& diagnostic) {
  return diagnostic ? toJson(*diagnostic) : Json(nullptr);
}

}  // namespace

Json toJson(const Company& c) { return {{"code", c.code()}}; }

Json toJson(const RecyclingState& s) {
  return {{"code", s.code()}, {"description", s.description()}, {"isOpen", s.isOpen()},
          {"isFinal", s.isFinal()}};
}

Json toJson(const LerCode& l) {
  return {{"sequence", l.sequence()}, {"code", l.code()}, {"description", l.description()}};
}

Json toJson(const RecyclingOperation& o) {
  return {{"code", o.code()}, {"description", o.description()}};
}

Json toJson(const CatalogItem& i) {
  return {{"type", valueName(i.type())}, {"code", i.code()}, {"description", i.description()}};
}

// functionCode is the only optional member and is null when absent.
Json toJson(const AuthorizedContext& c) {
  return {{"sequence", c.sequence()},
          {"contextId", c.contextId()},
          {"profile", valueName(c.profile())},
          {"profileDescription", c.profileDescription()},
          {"functionCode", optional(c.functionCode())}};
}

Json toJson(const SessionValidation& v) { return {{"companyCode", optional(v.companyCode())}}; }

Json toJson(const CatalogPagination& p) {
  return {{"page", p.page()}, {"pageSize", p.pageSize()}, {"totalRecords", p.totalRecords()}};
}

Json toJson(const GuideSummary& g) {
  return {{"sequence", g.sequence()},
          {"guideId", g.guideId()},
          {"stateCode", g.stateCode()},
          {"stateDescription", g.stateDescription()},
          {"stateAtUtc", g.stateAtUtc().toIsoString()},
          {"officialNumber", optional(g.officialNumber())},
          {"wasteCode", optional(g.wasteCode())},
          {"wasteDescription", optional(g.wasteDescription())},
          {"quantity", optional(g.quantity())}};
}

Json toJson(const GuideDetail& d) {
  return {{"stateCode", d.stateCode()},
          {"stateDescription", d.stateDescription()},
          {"stateAtUtc", d.stateAtUtc().toIsoString()},
          {"officialNumber", optional(d.officialNumber())},
          {"senderEstablishment", optional(d.senderEstablishment())},
          {"senderLocality", optional(d.senderLocality())},
          {"recipientEstablishment", optional(d.recipientEstablishment())},
          {"recipientLocality", optional(d.recipientLocality())},
          {"wasteCode", optional(d.wasteCode())},
          {"wasteDescription", optional(d.wasteDescription())},
          {"operationCode", optional(d.operationCode())},
          {"operationDescription", optional(d.operationDescription())},
          {"groupCode", optional(d.groupCode())},
          {"groupDescription", optional(d.groupDescription())},
          {"quantity", optional(d.quantity())},
          {"transportEndedAt", optionalDate(d.transportEndedAt())}};
}

// The nested sessionValidation and pagination records are full objects when present and null
// otherwise.
Json toJson(const ActionResult& r) {
  return {{"success", r.success()},
          {"code", r.code()},
          {"message", optional(r.message())},
          {"sessionValidation", r.sessionValidation() ? toJson(*r.sessionValidation()) : Json(nullptr)},
          {"pagination", r.pagination() ? toJson(*r.pagination()) : Json(nullptr)}};
}

// Fields keep the diagnostic's order and are written by their wire names; the code goes through
// code(), not valueName.
Json toJson(const DatasetDiagnostic& d) {
  Json fields = Json::array();
  for (const DatasetField field : d.fields()) fields.push_back(wireName(field));
  return {{"code", code(d.code())}, {"fields", std::move(fields)}};
}

// The first size minus four characters become '*' except '-', which stays; e.g. "ab-cdef12" (9
// characters) masks 5 and gives "**-**ef12". Four characters or fewer are all masked: "abcd" gives
// "****", and an empty id stays empty.
std::string maskedSessionId(std::string_view id) {
  std::string out(id);
  const std::size_t keep = out.size() > 4 ? out.size() - 4 : 0;
  for (std::size_t i = 0; i < keep; ++i)
    if (out[i] != '-') out[i] = '*';
  if (keep == 0) out.assign(out.size(), '*');
  return out;
}

// Only sessionId is altered on output; every other member is written as stored.
Json toJson(const AccessContext& c) {
  return {{"company", c.company()},
          {"sessionId", maskedSessionId(c.sessionId())},
          {"userId", c.userId()},
          {"userName", c.userName()},
          {"companyName", c.companyName()},
          {"languageCode", optional(c.languageCode())},
          {"language", optional(c.language())},
          {"country", optional(c.country())},
          {"level", optional(c.level())}};
}

Json toJson(const AuthDiagnosticSnapshot& s) {
  return {{"code", code(s.code)},
          {"mobStructure", structure(s.mobStructure)},
          {"datasetDiagnostic", optionalDiagnostic(s.datasetDiagnostic)}};
}

Json toJson(const ParsedDataset& dataset) {
  Json out = Json::object();
  appendJson(out, dataset);
  return out;
}

// Assignment order fixes the key order of the ordered_json; a key already in target is overwritten
// where it stands. target must be an object, or null, which nlohmann turns into one.
void appendJson(Json& target, const ParsedDataset& d) {
  target["result"] = toJson(d.result());
  target["companies"] = list(d.companies());
  target["states"] = list(d.states());
  target["lerCodes"] = list(d.lerCodes());
  target["operations"] = list(d.operations());
  target["catalogItems"] = list(d.catalogItems());
  // authorizedContexts holds pointers, so list() does not fit; each is dereferenced, so the vector
  // must hold no null pointer.
  Json contexts = Json::array();
  for (const auto& context : d.authorizedContexts()) contexts.push_back(toJson(*context));
  target["authorizedContexts"] = std::move(contexts);
  target["guides"] = list(d.guides());
  target["guideDetail"] = d.guideDetail() ? toJson(*d.guideDetail()) : Json(nullptr);
}

// Every member is optional in the trace and is written as null when absent, so a trace recorded
// before any stage still has all six keys.
Json traceToJson(const AuthDiagnostic& t) {
  return {{"stage", t.stage() ? Json(valueName(*t.stage())) : Json(nullptr)},
          {"category", t.category() ? Json(valueName(*t.category())) : Json(nullptr)},
          {"code", t.code() ? Json(code(*t.code())) : Json(nullptr)},
          {"httpStatus", optional(t.httpStatus())},
          {"mobStructure", structure(t.mobStructure())},
          {"datasetDiagnostic", optionalDiagnostic(t.datasetDiagnostic())}};
}

}  // namespace vdl
