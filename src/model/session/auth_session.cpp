/*
 * Builds a session from the trimmed text, throwing FormatError unless it is a non-zero UUID.
 * isValid applies the same test.
 */
#include "model/session/auth_session.h"

#include "model/common/format_error.h"
#include "model/text/text_rules.h"

namespace vdl {

bool AuthSession::isValid(std::string_view text) { return text::isNonZeroUuid(text::trim(text)); }

AuthSession::AuthSession(std::string_view text) : _id(text::trim(text)) {
  if (!text::isNonZeroUuid(_id)) throw FormatError(kInvalidSessionMessage);
}

}  // namespace vdl
