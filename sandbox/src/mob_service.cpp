/*
 * Builds the Dataset answering each Mob request: a RESULT row with Sequence 0, then item rows
 * numbered from 1. MobService::answer first asks the SessionRegistry about the request's session,
 * turns an unknown or expired one into a business failure, and otherwise dispatches on the job's
 * action to one builder. Builders share helpers that number item rows, add ItemCount, or cut one
 * page out of a selection; refusals go through businessFailure so they carry the fields that
 * action's answers need. LER search keys are folded once in the constructor and kept parallel to
 * the data's LER list.
 */
#include "mob_service.h"

#include <algorithm>

#include "ascii_case.h"
#include "civil_time.h"

namespace vdl::sandbox {

namespace {

// The RESULT row every answer starts with; callers add ItemCount and any action-specific fields
// after it.
DatasetRow resultRow(bool success, const std::string& code, const std::string& message) {
  DatasetRow row;
  row.add("RecordType", "RESULT").add("Sequence", "0").add("Success", success ? "true" : "false");
  row.add("Code", code).add("Message", message);
  return row;
}

// Each item row starts with the action's record type and its Sequence; callers add the remaining
// fields.
DatasetRow itemRow(MobAction action, std::int64_t sequence) {
  DatasetRow row;
  row.add("RecordType", std::string(itemRecordType(action))).add("Sequence", std::to_string(sequence));
  return row;
}

void okItem(DatasetRow& row) { row.add("Success", "true").add("Code", "OK"); }

// One successful item row per entry, numbered from 1, its own fields added by `fill`.
template <typename T, typename Fill>
std::vector<DatasetRow> numberedItems(MobAction action, const std::vector<T>& entries, Fill fill) {
  std::vector<DatasetRow> items;
  for (const T& entry : entries) {
    // The sequence is taken before the push, so rows are numbered 1, 2, 3 in the order of the
    // entries.
    DatasetRow row = itemRow(action, static_cast<std::int64_t>(items.size()) + 1);
    okItem(row);
    fill(row, entry);
    items.push_back(std::move(row));
  }
  return items;
}

Dataset listAnswer(const std::string& message, std::vector<DatasetRow> items) {
  Dataset dataset{resultRow(true, "OK", message), std::move(items)};
  // ItemCount is the number of item rows in this answer: for a paged answer, the rows of the page,
  // not the total.
  dataset.result.add("ItemCount", std::to_string(dataset.items.size()));
  return dataset;
}

void addPaging(DatasetRow& row, std::int64_t page, std::int64_t pageSize, std::int64_t total) {
  row.add("Page", std::to_string(page)).add("PageSize", std::to_string(pageSize)).add("TotalRecords", std::to_string(total));
}

std::string withoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

const ContextInfo* contextOf(const Company& company, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  for (const ContextInfo& context : company.contexts) {
    if (asciiLower(context.id) == asciiLower(*id)) return &context;
  }
  return nullptr;
}

void addOptional(DatasetRow& row, const char* name, const std::optional<std::string>& value) {
  if (value) row.add(name, *value);
}

struct PageMessages {
  const char* found;
  const char* none;
};

// One page of the selected records: item Sequences continue the whole
// selection, and the RESULT carries the page, its size and the total.
template <typename T, typename Fill>
Dataset pagedAnswer(MobAction action, const std::vector<T>& selected, std::int64_t page, std::int64_t pageSize,
                    PageMessages messages, Fill fill) {
  const std::int64_t total = static_cast<std::int64_t>(selected.size());
  // Worked example: 7 records, page 2, size 5 gives offset 5 and count 2, Sequences 6 and 7; page
  // 3 gives offset 10 and count 0, an empty page whose message still says records were found,
  // since the message goes by the total.
  const std::int64_t offset = (page - 1) * pageSize;
  const std::int64_t count = std::clamp<std::int64_t>(total - offset, 0, pageSize);
  std::vector<DatasetRow> items;
  for (std::int64_t k = 0; k < count; ++k) {
    DatasetRow row = itemRow(action, offset + k + 1);
    fill(row, selected[static_cast<std::size_t>(offset + k)], page, pageSize);
    items.push_back(std::move(row));
  }
  Dataset dataset = listAnswer(total == 0 ? messages.none : messages.found, std::move(items));
  addPaging(dataset.result, page, pageSize, total);
  return dataset;
}

}  // namespace

Dataset businessFailure(const MobJob& job, const std::string& code, const std::string& message, int expiryRuleHours) {
  Dataset dataset{resultRow(false, code, message), {}};
  dataset.result.add("ItemCount", "0");
  // Only session validation carries the expiry rule, in failures as in its success answer.
  if (job.action == MobAction::validateSession) {
    dataset.result.add("LegacyExpiryRuleHours", std::to_string(expiryRuleHours));
  }
  if (isPaged(job.action)) {
    // The same defaults listGuides (25) and listLerCodes (100) use, so a refusal reports the page
    // size a success would have; TotalRecords is 0.
    const std::int64_t defaultSize = job.action == MobAction::listGuides ? 25 : 100;
    addPaging(dataset.result, job.page.value_or(1), job.pageSize.value_or(defaultSize), 0);
  }
  return dataset;
}

MobService::MobService(const DemoData& data, const GuideBook& guides, SessionRegistry& sessions,
                       const TextFolder& folder)
    : _data(data), _guides(guides), _sessions(sessions), _folder(folder) {
  // Keys are folded once here rather than per search; index i of _lerKeys belongs to index i of
  // data.lerCodes, which listLerCodes relies on.
  for (const CodedText& ler : data.lerCodes) {
    _lerKeys.push_back({folder.fold(ler.description), withoutSpaces(folder.fold(ler.code))});
  }
}

MobOutcome MobService::answer(const MobRequest& request) {
  const MobJob& job = request.job;
  // Every action, validateSession included, first passes through the registry; an unknown or
  // expired session gets that action's failure shape and no user.
  const SessionLookup lookup = _sessions.use(request.session);
  if (lookup.status == SessionStatus::unknown) {
    return {businessFailure(job, "SESSION_NOT_FOUND", "Sessão inexistente. Inicie sessão novamente.",
                            _data.expiryRuleHours), nullptr};
  }
  if (lookup.status == SessionStatus::expired) {
    return {businessFailure(job, "SESSION_EXPIRED", "A sessão expirou. Inicie sessão novamente.",
                            _data.expiryRuleHours), nullptr};
  }
  // Any other status counts as active, and lookup.session is dereferenced.
  const Session& session = *lookup.session;
  // The user is reported even when the action then fails on its own terms, e.g.
  // CONTEXT_NOT_AUTHORIZED.
  MobOutcome outcome{{}, session.user};
  switch (job.action) {
    case MobAction::validateSession: outcome.dataset = validateSession(session); break;
    case MobAction::listCompanies: outcome.dataset = listCompanies(session); break;
    case MobAction::listStates: outcome.dataset = listStates(); break;
    case MobAction::listLerCodes: outcome.dataset = listLerCodes(job); break;
    case MobAction::listOperations: outcome.dataset = listOperations(); break;
    case MobAction::listGroupsAndFlows: outcome.dataset = listGroupsAndFlows(); break;
    case MobAction::listAuthorized: outcome.dataset = listAuthorized(session); break;
    case MobAction::listGuides: outcome.dataset = listGuides(session, job); break;
    case MobAction::getGuide: outcome.dataset = getGuide(session, job); break;
  }
  return outcome;
}

// A success with no items; the session's company and its start and last activity times travel in
// the RESULT row as UTC text.
Dataset MobService::validateSession(const Session& session) const {
  Dataset dataset{resultRow(true, "OK", "Sessão válida."), {}};
  dataset.result.add("ItemCount", "0");
  dataset.result.add("LegacyExpiryRuleHours", std::to_string(_data.expiryRuleHours));
  dataset.result.add("CompanyCode", session.company->code);
  dataset.result.add("StartedAt", formatUtc(session.startedAt));
  dataset.result.add("LastActivityAt", formatUtc(session.lastActivityAt));
  return dataset;
}

Dataset MobService::listCompanies(const Session& session) const {
  return listAnswer("Empresas do utilizador.",
                    numberedItems(MobAction::listCompanies, session.user->companies, [&](DatasetRow& row, const std::string& code) {
                      // Names come from the company list by code and are dereferenced, so each
                      // code a user holds must name a company in the data.
                      row.add("CompanyCode", code).add("CompanyName", _data.company(code)->name);
                    }));
}

Dataset MobService::listStates() const {
  return listAnswer("Estados das guias.",
                    numberedItems(MobAction::listStates, _data.states, [](DatasetRow& row, const GuideState& state) {
                      row.add("StateCode", state.code).add("Description", state.description);
                      row.add("IsOpen", state.open ? "true" : "false").add("IsFinal", state.final ? "true" : "false");
                    }));
}

Dataset MobService::listLerCodes(const MobJob& job) const {
  // An absent search becomes an empty one, which matches every code; the code form drops spaces,
  // so "13 02" and "1302" search codes alike.
  const std::string search = job.search ? _folder.fold(*job.search) : "";
  const std::string searchCode = withoutSpaces(search);
  std::vector<const CodedText*> matches;
  // Descriptions match anywhere in the text; a search of only spaces leaves searchCode empty and
  // so matches on descriptions alone.
  for (std::size_t i = 0; i < _data.lerCodes.size(); ++i) {
    // Codes match from their start ("1302" finds 13 02 05*, not 19 13 02).
    const bool found = search.empty() || _lerKeys[i].description.find(search) != std::string::npos ||
                       (!searchCode.empty() && _lerKeys[i].code.rfind(searchCode, 0) == 0);
    if (found) matches.push_back(&_data.lerCodes[i]);
  }
  return pagedAnswer(MobAction::listLerCodes, matches, job.page.value_or(1), job.pageSize.value_or(100),
                     {"Códigos LER.", "Não foram encontrados códigos LER."},
                     [](DatasetRow& row, const CodedText* ler, std::int64_t, std::int64_t) {
                       // pagedAnswer leaves Success and Code to the fill, so each page row adds
                       // them here.
                       okItem(row);
                       row.add("LerCode", ler->code).add("Description", ler->description);
                     });
}

Dataset MobService::listOperations() const {
  return listAnswer("Operações de valorização e eliminação.",
                    numberedItems(MobAction::listOperations, _data.operations, [](DatasetRow& row, const CodedText& operation) {
                      row.add("OperationCode", operation.code).add("Description", operation.description);
                    }));
}

Dataset MobService::listGroupsAndFlows() const {
  return listAnswer("Grupos e fluxos.", numberedItems(MobAction::listGroupsAndFlows, _data.groupsAndFlows,
                                                      [](DatasetRow& row, const CatalogEntry& entry) {
                                                        row.add("CatalogType", entry.type).add("CatalogCode", entry.code);
                                                        row.add("Description", entry.description);
                                                      }));
}

Dataset MobService::listAuthorized(const Session& session) const {
  return listAnswer("Contextos autorizados.",
                    numberedItems(MobAction::listAuthorized, session.company->contexts,
                                  [](DatasetRow& row, const ContextInfo& context) {
                                    // Profile and role codes both derive from the context's
                                    // profile; FunctionCode appears only when the context has one,
                                    // and RequiresEntity is always true.
                                    row.add("ContextId", context.id).add("ProfileCode", std::string(profileCode(context.profile)));
                                    row.add("ProfileDescription", context.description);
                                    row.add("RoleCode", std::string(roleCode(context.profile)));
                                    if (context.function) row.add("FunctionCode", *context.function);
                                    row.add("RequiresEntity", "true");
                                  }));
}

Dataset MobService::listGuides(const Session& session, const MobJob& job) const {
  // Context ids compare ignoring ASCII case; a job without a contextId, or with one outside the
  // session's company, is refused.
  const ContextInfo* context = contextOf(*session.company, job.contextId);
  if (!context) {
    return businessFailure(job, "CONTEXT_NOT_AUTHORIZED", "O contexto não está autorizado para esta sessão.",
                           _data.expiryRuleHours);
  }
  std::vector<const Guide*> selected;
  // The guide list of an authorized context is dereferenced, so the GuideBook must hold one for
  // each context id.
  for (const Guide& guide : *_guides.guides(context->id)) {
    const std::string date = guide.stateDate();
    if (job.stateCode && guide.stateCode != *job.stateCode) continue;
    // State dates are compared as text against the job's bounds, both inclusive; a filter left out
    // passes every guide.
    if (job.dateFrom && date < *job.dateFrom) continue;
    if (job.dateTo && date > *job.dateTo) continue;
    selected.push_back(&guide);
  }
  return pagedAnswer(MobAction::listGuides, selected, job.page.value_or(1), job.pageSize.value_or(25),
                     {"Guias do contexto.", "Não existem guias para os filtros indicados."},
                     [](DatasetRow& row, const Guide* guide, std::int64_t page, std::int64_t pageSize) {
                       // Guide rows put GuideId before Success and Code, and repeat the requested
                       // Page and PageSize on each row.
                       row.add("GuideId", std::to_string(guide->guideId));
                       okItem(row);
                       row.add("Page", std::to_string(page)).add("PageSize", std::to_string(pageSize));
                       row.add("StateCode", guide->stateCode).add("StateDescription", guide->stateDescription);
                       row.add("StateAtUtc", guide->stateAt);
                       addOptional(row, "OfficialNumber", guide->officialNumber);
                       addOptional(row, "WasteCode", guide->wasteCode);
                       addOptional(row, "WasteDescription", guide->wasteDescription);
                       addOptional(row, "Quantity", guide->quantity);
                     });
}

Dataset MobService::getGuide(const Session& session, const MobJob& job) const {
  const ContextInfo* context = contextOf(*session.company, job.contextId);
  if (!context) {
    return businessFailure(job, "CONTEXT_NOT_AUTHORIZED", "O contexto não está autorizado para esta sessão.",
                           _data.expiryRuleHours);
  }
  // A missing guideId is looked up as 0; the search stays within the authorized context, so a
  // guide of another context gives GUIDE_NOT_FOUND.
  const Guide* guide = _guides.find(context->id, job.guideId.value_or(0));
  if (!guide) {
    return businessFailure(job, "GUIDE_NOT_FOUND", "A guia não existe neste contexto.", _data.expiryRuleHours);
  }
  // The single detail row is Sequence 1 and goes through listAnswer, so ItemCount is 1.
  DatasetRow row = itemRow(MobAction::getGuide, 1);
  okItem(row);
  row.add("GuideId", std::to_string(guide->guideId));
  row.add("StateCode", guide->stateCode).add("StateDescription", guide->stateDescription);
  row.add("StateAtUtc", guide->stateAt);
  addOptional(row, "OfficialNumber", guide->officialNumber);
  // Establishment name and locality are added together, only when that side is present.
  if (guide->sender) row.add("SenderEstablishment", guide->sender->name).add("SenderLocality", guide->sender->locality);
  if (guide->recipient) {
    row.add("RecipientEstablishment", guide->recipient->name).add("RecipientLocality", guide->recipient->locality);
  }
  addOptional(row, "WasteCode", guide->wasteCode);
  addOptional(row, "WasteDescription", guide->wasteDescription);
  addOptional(row, "OperationCode", guide->operationCode);
  addOptional(row, "OperationDescription", guide->operationDescription);
  addOptional(row, "GroupCode", guide->groupCode);
  addOptional(row, "GroupDescription", guide->groupDescription);
  addOptional(row, "Quantity", guide->quantity);
  addOptional(row, "TransportEndedAt", guide->transportEndedAt);
  std::vector<DatasetRow> items;
  items.push_back(std::move(row));
  return listAnswer("Detalhe da guia.", std::move(items));
}

}  // namespace vdl::sandbox
