#pragma once
// The sessions handed out at sign-in, one per company access, kept in memory
// only. Every `Mob` call looks its session up here: unknown and expired
// sessions are refused with the service's business codes.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "demo_data.h"

namespace vdl::sandbox {

struct Session {
  const User* user = nullptr;
  const Company* company = nullptr;
  std::int64_t startedAt = 0;       // unix seconds
  std::int64_t lastActivityAt = 0;  // unix seconds, before the current call
  bool expired = false;
};

enum class SessionStatus { active, expired, unknown };

struct SessionLookup {
  SessionStatus status = SessionStatus::unknown;
  const Session* session = nullptr;  // set for active sessions
};

class SessionRegistry {
 public:
  using Clock = std::function<std::int64_t()>;

  // Sessions idle for longer than `idleSeconds` expire.
  explicit SessionRegistry(std::int64_t idleSeconds, Clock clock = {});

  // Opens a new session and returns its identifier.
  std::string open(const User& user, const Company& company);
  // Looks a session up (identifier compared without regard to letter case)
  // and, when it is active, records this call as its latest activity.
  SessionLookup use(std::string_view id);
  // Expires every session (the control request's "expireSessions").
  void expireAll();

 private:
  static constexpr std::size_t kMaxSessions = 10000;

  std::int64_t _idleSeconds;
  Clock _clock;
  std::unordered_map<std::string, Session> _sessions;
  std::deque<std::string> _opened;  // oldest first, to bound memory
};

}  // namespace vdl::sandbox
