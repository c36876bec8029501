#pragma once
// The names of the application's routes, one home for each, and the routes
// that belong to an operational profile (its home, guide list and guide detail).
//
//   navigator.pushReplacementNamed(route_names::kAuthorizedContexts);
//   navigator.pushNamed(route_names::guideList(context->profile()));

#include <optional>
#include <string_view>

#include "model/authorization/authorized_context.h"

namespace vdl::route_names {

inline constexpr const char* kLogin = "/";
inline constexpr const char* kCompanies = "/companies";
inline constexpr const char* kCompanySwitch = "/companies/switch";
inline constexpr const char* kSettings = "/settings";
inline constexpr const char* kAuthorizedContexts = "/authorization/contexts";

// "/producer", "/recipient", "/transporter/manager".
const char* profileHome(AuthorizedProfile profile);
// "/producer/guides", "/recipient/guides", "/transporter/manager/guides".
const char* guideList(AuthorizedProfile profile);
// The guide list's name followed by "/detail".
const char* guideDetail(AuthorizedProfile profile);

// The profile whose home, guide list or guide detail `name` is, else none.
std::optional<AuthorizedProfile> profileOfHome(std::string_view name);
std::optional<AuthorizedProfile> profileOfGuideList(std::string_view name);
std::optional<AuthorizedProfile> profileOfGuideDetail(std::string_view name);

}  // namespace vdl::route_names
