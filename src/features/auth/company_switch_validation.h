#pragma once
// Checks one company access with the service before a company switch adopts
// it: a validateSession request over a temporary store that holds only that
// access. Never fails: any error (network, time limit, refusal, contract) is
// false. The application's own store is not touched.
//
//   bool valid = co_await vdl::validateCompanyAccess(access, configuration);

#include <chrono>
#include <optional>

#include "core/net/https_exchange.h"
#include "features/auth/access_configuration.h"
#include "model/session/access_context.h"
#include "toolkit/core/task.h"

namespace vdl {

// No endpoint (the setting was refused) makes every access invalid.
tk::Task<bool> validateCompanyAccess(AccessContextPtr access, std::optional<AccessConfiguration> configuration,
                                     std::chrono::milliseconds timeout = net::kExchangeTimeout);

}  // namespace vdl
