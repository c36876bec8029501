#pragma once
// How one service action went, read from the RESULT row of its dataset.

#include <optional>
#include <string>

#include "model/catalogs/catalog_pagination.h"
#include "model/session/session_validation.h"

namespace vdl {

class ActionResult {
 public:
  ActionResult(bool success, std::string code, std::optional<std::string> message,
               std::optional<SessionValidation> sessionValidation = std::nullopt,
               std::optional<CatalogPagination> pagination = std::nullopt)
      : _success(success),
        _code(std::move(code)),
        _message(std::move(message)),
        _sessionValidation(std::move(sessionValidation)),
        _pagination(pagination) {}

  bool success() const noexcept { return _success; }
  const std::string& code() const noexcept { return _code; }  // "OK" or a refusal code
  const std::optional<std::string>& message() const noexcept { return _message; }
  // Only for `validateSession`.
  const std::optional<SessionValidation>& sessionValidation() const noexcept { return _sessionValidation; }
  // Only for `listLerCodes` and `listGuides`.
  const std::optional<CatalogPagination>& pagination() const noexcept { return _pagination; }

 private:
  bool _success;
  std::string _code;
  std::optional<std::string> _message;
  std::optional<SessionValidation> _sessionValidation;
  std::optional<CatalogPagination> _pagination;
};

}  // namespace vdl
