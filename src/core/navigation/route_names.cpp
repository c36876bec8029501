/*
 * Maps each authorized profile to its home, guide list and guide detail through one constant
 * table. A route name is mapped back to its profile by scanning the same table, so both directions
 * always agree.
 */
#include "core/navigation/route_names.h"

#include <array>

namespace vdl::route_names {

namespace {

struct ProfileRoutes {
  AuthorizedProfile profile;
  const char* home;
  const char* guides;
  const char* detail;
};

constexpr std::array<ProfileRoutes, 3> kProfileRoutes{{
    {AuthorizedProfile::producer, "/producer", "/producer/guides", "/producer/guides/detail"},
    {AuthorizedProfile::transporter, "/transporter/manager", "/transporter/manager/guides",
     "/transporter/manager/guides/detail"},
    {AuthorizedProfile::recipient, "/recipient", "/recipient/guides", "/recipient/guides/detail"},
}};

const ProfileRoutes& routesOf(AuthorizedProfile profile) {
  for (const ProfileRoutes& routes : kProfileRoutes)
    if (routes.profile == profile) return routes;
  // A profile missing from the table falls back to the first row, the producer routes, so the
  // getters never return null.
  return kProfileRoutes.front();
}

// The pointer-to-member parameter picks the column compared, e.g.
// profileNamed<&ProfileRoutes::guides>("/recipient/guides") gives recipient.
template <const char* ProfileRoutes::*Name>
std::optional<AuthorizedProfile> profileNamed(std::string_view name) {
  for (const ProfileRoutes& routes : kProfileRoutes)
    if (name == routes.*Name) return routes.profile;
  return std::nullopt;
}

}  // namespace

const char* profileHome(AuthorizedProfile profile) { return routesOf(profile).home; }
const char* guideList(AuthorizedProfile profile) { return routesOf(profile).guides; }
const char* guideDetail(AuthorizedProfile profile) { return routesOf(profile).detail; }

std::optional<AuthorizedProfile> profileOfHome(std::string_view name) { return profileNamed<&ProfileRoutes::home>(name); }
std::optional<AuthorizedProfile> profileOfGuideList(std::string_view name) {
  return profileNamed<&ProfileRoutes::guides>(name);
}
std::optional<AuthorizedProfile> profileOfGuideDetail(std::string_view name) {
  return profileNamed<&ProfileRoutes::detail>(name);
}

}  // namespace vdl::route_names
