#pragma once
// One catalog request as both catalog controllers make it: a client from the
// controller's factory, one call, and every failure caught into the outcome,
// so that a controller only decides what each outcome shows.

#include <functional>
#include <memory>
#include <optional>

#include "core/soap/mob_client.h"
#include "toolkit/core/task.h"

namespace vdl {

struct CatalogCallOutcome {
  std::optional<ParsedDataset> dataset;
  std::optional<MobFailureKind> failure;
  bool unavailable = false;  // no client could be made (failure is `unexpected`)
  bool sessionRejected = false;  // a business refusal of the session: only signing in again helps
};

using MobClientFactory = std::function<std::unique_ptr<MobClient>()>;

tk::Task<CatalogCallOutcome> callCatalog(MobClientFactory factory, MobileAction action, MobCallParameters parameters,
                                         std::shared_ptr<AuthDiagnostic> trace);

}  // namespace vdl
