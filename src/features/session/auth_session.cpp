/*
 * A session id is accepted only after trimming, both in the validity check and in the constructor,
 * so surrounding whitespace never makes it invalid and the trimmed form is the one stored.
 */
#include "features/session/auth_session.h"

#include "core/models/format_error.h"
#include "core/text/text_rules.h"

namespace vdl {

bool AuthSession::isValid(std::string_view text) { return text::isNonZeroUuid(text::trim(text)); }

AuthSession::AuthSession(std::string_view text) : _id(text::trim(text)) {
  if (!text::isNonZeroUuid(_id)) throw FormatError(kInvalidSessionMessage);
}

}  // namespace vdl
