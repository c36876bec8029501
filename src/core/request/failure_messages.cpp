/*
 * Resolves a failure text through three tables in a fixed order, each lookup giving nullptr to
 * pass on to the next: for a `connection` failure with a refusal the screen does not word, the
 * screen's kinds table is tried, then kSharedTexts, and only then the fallback.
 */
#include "core/request/failure_messages.h"

#include <array>

#include "model/text/source_text.h"

namespace vdl {

namespace {

// Worded alike on every screen unless the screen words them itself.
const std::array<std::pair<MobFailureKind, const char*>, 3> kSharedTexts{{
    {MobFailureKind::connection, N_("Não foi possível ligar ao serviço.")},
    {MobFailureKind::certificate, N_("Não foi possível validar a ligação segura.")},
    {MobFailureKind::http, N_("O serviço não respondeu com sucesso.")},
}};

// Returns the first match, so a duplicate key further down a table is never reached.
template <typename Table, typename Key>
const char* find(const Table& table, const Key& key) {
  for (const auto& [candidate, text] : table)
    if (candidate == key) return text;
  return nullptr;
}

}  // namespace

std::string failureMessage(const FailureMessages& messages, const std::optional<Refusal>& refusal,
                           const std::optional<MobFailureKind>& failure) {
  if (refusal)
    if (const char* text = find(messages.refusals, *refusal)) return text;
  if (failure) {
    if (const char* text = find(messages.kinds, *failure)) return text;
    if (const char* text = find(kSharedTexts, *failure)) return text;
  }
  return messages.fallback;
}

}  // namespace vdl
