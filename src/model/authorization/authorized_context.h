#pragma once
// One operational context (profile) under which the signed-in user may work,
// as listed by `listAuthorized`. The session store keeps these by identity, so
// they travel as std::shared_ptr<const AuthorizedContext>.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vdl {

enum class AuthorizedProfile { producer, transporter, recipient };

std::string_view profileCode(AuthorizedProfile profile);  // "PRODUCER", "TRANSPORTER", "RECIPIENT"
std::string_view roleCode(AuthorizedProfile profile);     // "P", "T", "D"
std::string_view valueName(AuthorizedProfile profile);    // "producer", ...
// The profile whose profile code equals the text exactly; none otherwise.
std::optional<AuthorizedProfile> authorizedProfileFromCode(std::string_view code);

class AuthorizedContext {
 public:
  AuthorizedContext(std::int64_t sequence, std::string contextId, AuthorizedProfile profile,
                    std::string profileDescription, std::optional<std::string> functionCode);

  std::int64_t sequence() const noexcept { return _sequence; }
  const std::string& contextId() const noexcept { return _contextId; }
  AuthorizedProfile profile() const noexcept { return _profile; }
  const std::string& profileDescription() const noexcept { return _profileDescription; }
  const std::optional<std::string>& functionCode() const noexcept { return _functionCode; }

  // A transporter context whose function code is exactly "MANAGER".
  bool isTransporterManager() const;
  // A transporter manager, or a producer / recipient context without function code.
  bool isSupportedOperational() const;

  bool operator==(const AuthorizedContext&) const = default;

 private:
  std::int64_t _sequence;
  std::string _contextId;
  AuthorizedProfile _profile;
  std::string _profileDescription;
  std::optional<std::string> _functionCode;
};

using AuthorizedContextPtr = std::shared_ptr<const AuthorizedContext>;

}  // namespace vdl
