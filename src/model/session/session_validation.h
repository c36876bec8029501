#pragma once
// What a `validateSession` answer says about the session: the company it belongs to.

#include <optional>
#include <string>

namespace vdl {

class SessionValidation {
 public:
  explicit SessionValidation(std::optional<std::string> companyCode)
      : _companyCode(std::move(companyCode)) {}

  const std::optional<std::string>& companyCode() const noexcept { return _companyCode; }
  bool operator==(const SessionValidation&) const = default;

 private:
  std::optional<std::string> _companyCode;
};

}  // namespace vdl
