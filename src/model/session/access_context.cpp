/*
 * Builds a validated company access and compares two of them by content. The constructor trims the
 * text fields and hands the session identifier to AuthSession for checking. It then rejects empty
 * required fields or a non-positive user id. The optional fields are stored without any check, and
 * sameData is the content comparison.
 */
#include "model/session/access_context.h"

#include "model/common/format_error.h"
#include "model/text/text_rules.h"
#include "model/session/auth_session.h"

namespace vdl {

// The session identifier is stored as AuthSession returns it from id(), and a FormatError from
// AuthSession propagates out of this constructor.
AccessContext::AccessContext(std::string_view company, std::string_view companyName,
                             std::optional<std::string> country,
                             std::optional<std::string> languageCode, std::string_view sessionId,
                             std::int64_t userId, std::string_view userName,
                             std::optional<std::string> language, std::optional<std::string> level)
    : _company(text::trim(company)),
      _sessionId(AuthSession(sessionId).id()),
      _userId(userId),
      _userName(text::trim(userName)),
      _companyName(text::trim(companyName)),
      _languageCode(std::move(languageCode)),
      _language(std::move(language)),
      _country(std::move(country)),
      _level(std::move(level)) {
  // The checks run on the trimmed values, so a company of "  " counts as empty. They run after the
  // session identifier has been checked, so a bad identifier is reported first even when other
  // fields are also invalid.
  if (_company.empty() || _userName.empty() || _companyName.empty() || _userId < 1)
    throw FormatError(kInvalidAccessContextMessage);
}

bool AccessContext::sameData(const AccessContext& other) const {
  // Only the session identifier is lowered, and only for ASCII letters. The company, the names and
  // the optional fields must match exactly, and two absent optionals count as equal.
  return _company == other._company &&
         text::asciiLower(_sessionId) == text::asciiLower(other._sessionId) &&
         _userId == other._userId && _userName == other._userName &&
         _companyName == other._companyName && _languageCode == other._languageCode &&
         _language == other._language && _country == other._country && _level == other._level;
}

}  // namespace vdl
