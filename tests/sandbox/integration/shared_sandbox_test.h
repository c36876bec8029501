#pragma once
// A test fixture whose tests share one sandbox, started before the first and
// required to stop cleanly (exit status 0, so also without leaks in sanitizer
// builds) after the last.

#include <gtest/gtest.h>

#include "demo_file.h"
#include "support/sandbox_process.h"
#include "service_conversation.h"

namespace vdl::test {

class SharedSandboxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { _sandbox = new SandboxProcess(); }
  static void TearDownTestSuite() {
    const SandboxExit exit = _sandbox->stop(SIGTERM);
    EXPECT_EQ(exit.status, 0) << exit.err;
    delete _sandbox;
    _sandbox = nullptr;
  }

  // Signs a demonstration user in with the password of the data.
  std::vector<AccessContextPtr> signIn(const std::string& username) {
    const AccessResult result = service.signIn(username, demoUser(username)["password"]);
    EXPECT_TRUE(result.success()) << username;
    return result.contexts();
  }
  std::string sessionOf(const std::string& username) { return signIn(username).front()->sessionId(); }

  static inline SandboxProcess* _sandbox = nullptr;
  ServiceConversation service{*_sandbox};
};

}  // namespace vdl::test
