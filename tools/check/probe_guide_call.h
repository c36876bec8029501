#pragma once
// One guide action (list or detail) for the operational context chosen in the
// session store, built from the pieces the guide screens use: a new ComId, the
// job for that context, the envelope with the selected company's session, one
// exchange read by the guide parsers. Fails like MobClient::call.
//
//   ParsedDataset page = co_await vdl::check::callGuideAction(store, configuration,
//       vdl::MobileAction::listGuides, {.stateCode = "E", .page = 2}, trace);

#include <memory>

#include "core/xml/mobile_job_builder.h"
#include "core/xml/parsed_dataset.h"
#include "features/auth/access_configuration.h"
#include "features/session/auth_diagnostic.h"
#include "features/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl::check {

// `parameters.contextId` is taken from the store; the store must outlive the task.
tk::Task<ParsedDataset> callGuideAction(const MemorySessionStore& store, AccessConfiguration configuration,
                                        MobileAction action, MobileJobParameters parameters,
                                        std::shared_ptr<AuthDiagnostic> trace);

}  // namespace vdl::check
