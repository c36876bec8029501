#pragma once
// One company access of the signed-in user. Its session identifier is the
// credential of every later `Mob` request. Elsewhere in the system two
// accesses are the same only when they are the same object, so they travel as
// std::shared_ptr<const AccessContext>; sameData compares their contents.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vdl {

inline constexpr const char* kInvalidAccessContextMessage = "Contexto de acesso inválido.";

class AccessContext {
 public:
  // Trims `company`, `companyName` and `userName` and validates the session
  // identifier (FormatError "Identificador de sessão inválido."). An empty
  // company, company name or user name, or a userId below 1, throws
  // FormatError "Contexto de acesso inválido.".
  AccessContext(std::string_view company, std::string_view companyName,
                std::optional<std::string> country, std::optional<std::string> languageCode,
                std::string_view sessionId, std::int64_t userId, std::string_view userName,
                std::optional<std::string> language = std::nullopt,
                std::optional<std::string> level = std::nullopt);

  const std::string& company() const noexcept { return _company; }
  const std::string& sessionId() const noexcept { return _sessionId; }
  std::int64_t userId() const noexcept { return _userId; }
  const std::string& userName() const noexcept { return _userName; }
  const std::string& companyName() const noexcept { return _companyName; }
  const std::optional<std::string>& languageCode() const noexcept { return _languageCode; }
  const std::optional<std::string>& language() const noexcept { return _language; }
  const std::optional<std::string>& country() const noexcept { return _country; }
  const std::optional<std::string>& level() const noexcept { return _level; }

  // Every field equal; the session identifier without regard to letter case.
  bool sameData(const AccessContext& other) const;

 private:
  std::string _company;
  std::string _sessionId;
  std::int64_t _userId;
  std::string _userName;
  std::string _companyName;
  std::optional<std::string> _languageCode;
  std::optional<std::string> _language;
  std::optional<std::string> _country;
  std::optional<std::string> _level;
};

using AccessContextPtr = std::shared_ptr<const AccessContext>;

}  // namespace vdl
