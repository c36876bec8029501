#pragma once
// Sign-in: checks the user name and password against the demonstration users
// and opens one session per company the user may act for.

#include <string>

#include "demo_data.h"
#include "session_registry.h"
#include "soap_request.h"

namespace vdl::sandbox {

struct AccessOutcome {
  std::string payload;          // the `Message` element of the answer
  const User* user = nullptr;   // the signed-in user; none on refusal
};

class AccessService {
 public:
  AccessService(const DemoData& data, SessionRegistry& sessions) : _data(data), _sessions(sessions) {}

  AccessOutcome signIn(const AccessRequest& request);

 private:
  const DemoData& _data;
  SessionRegistry& _sessions;
};

}  // namespace vdl::sandbox
