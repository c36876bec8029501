#pragma once
// One service action for the company (and, for the guide actions, the
// operational context) chosen in the session store, built from the pieces the
// application uses: a new ComId, the job, the envelope with the company's
// session, one exchange read by the action's parsers (the guide parsers for the
// guide actions). Unlike the application's clients it hands back a business
// refusal as the dataset, so that the caller can show the service's code;
// every other failure is a MobException.
//
//   ParsedDataset page = co_await vdl::check::callAction(store, configuration,
//       vdl::MobileAction::listGuides, {.stateCode = "E", .page = 2}, trace);

#include <memory>

#include "core/xml/mobile_job_builder.h"
#include "core/xml/parsed_dataset.h"
#include "features/auth/access_configuration.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "toolkit/core/task.h"

namespace vdl::check {

// For the guide actions `parameters.contextId` is taken from the store; the
// store must outlive the task.
tk::Task<ParsedDataset> callAction(const MemorySessionStore& store, AccessConfiguration configuration,
                                   MobileAction action, MobileJobParameters parameters,
                                   std::shared_ptr<AuthDiagnostic> trace);

}  // namespace vdl::check
