/*
 * Keeps sign-in sessions in memory, keyed by random lower-case UUIDs, with a cap on how many are
 * stored. `open` records sessions oldest first, `use` checks idle time and updates activity, and
 * `expireAll` marks every session as expired.
 */
#include "session_registry.h"

#include <glib.h>

#include <algorithm>

#include "ascii_case.h"
#include "secure_random.h"

namespace vdl::sandbox {

SessionRegistry::SessionRegistry(std::int64_t idleSeconds, Clock clock)
    : _idleSeconds(idleSeconds), _clock(std::move(clock)) {
  // With no clock given, real time in whole seconds is used; tests can pass their own clock.
  if (!_clock) _clock = [] { return static_cast<std::int64_t>(g_get_real_time() / G_USEC_PER_SEC); };
}

std::string SessionRegistry::open(const User& user, const Company& company) {
  std::string id = randomUuid();
  while (_sessions.count(id) != 0) id = randomUuid();
  const std::int64_t now = _clock();
  _sessions.emplace(id, Session{&user, &company, now, now, false});
  _opened.push_back(id);
  // Past the cap, the oldest sessions are dropped whatever their state, so the map never holds
  // more than kMaxSessions entries.
  while (_opened.size() > kMaxSessions) {
    _sessions.erase(_opened.front());
    _opened.pop_front();
  }
  return id;
}

SessionLookup SessionRegistry::use(std::string_view id) {
  // Stored identifiers are lower case, so lower-casing the lookup makes the match ignore case.
  const auto it = _sessions.find(asciiLower(id));
  if (it == _sessions.end()) return {};
  Session& session = it->second;
  const std::int64_t now = _clock();
  // Once marked expired, a session stays expired even if it is later used in time. It is only
  // removed when the cap pushes it out.
  if (session.expired || now - session.lastActivityAt > _idleSeconds) {
    session.expired = true;
    return {SessionStatus::expired, nullptr};
  }
  session.lastActivityAt = now;
  return {SessionStatus::active, &session};
}

void SessionRegistry::expireAll() {
  for (auto& entry : _sessions) entry.second.expired = true;
}

}  // namespace vdl::sandbox
