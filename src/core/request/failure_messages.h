#pragma once
// One screen's failure texts (Portuguese source texts): the refusals and
// failure kinds it words apart, and a fallback for the rest. A kind the screen
// does not word takes the text every screen shares for it (connection,
// certificate, http), else the fallback.
//
//   const FailureMessages kMessages{
//       N_("Não foi possível concluir a consulta."),
//       {{MobFailureKind::timeout, N_("A consulta demorou demasiado.")}},
//       {{Refusal::session, N_("A sessão não está válida. Entre novamente.")}}};
//   std::string text = failureMessage(kMessages, refusal, failure);

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/request/load_state.h"
#include "core/soap/mob_exception.h"
#include "model/text/source_text.h"  // the tables are written with N_

namespace vdl {

struct FailureMessages {
  const char* fallback;
  std::vector<std::pair<MobFailureKind, const char*>> kinds = {};
  std::vector<std::pair<Refusal, const char*>> refusals = {};
};

// The refusal's text when the screen words it, else the failure kind's, else the fallback.
std::string failureMessage(const FailureMessages& messages, const std::optional<Refusal>& refusal,
                           const std::optional<MobFailureKind>& failure);

}  // namespace vdl
