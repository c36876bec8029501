// The password leaves no copy behind in freed memory: a sign-in against the
// sandbox, with every block this program frees searched for the password
// first. This program replaces operator new and delete for that, which is why
// it is a program of its own.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "build_config.h"
#include "features/auth/login_controller.h"
#include "features/auth/real_auth_repository.h"
#include "model/session/auth_diagnostic.h"
#include "model/session/memory_session_store.h"
#include "support/sandbox_process.h"
#include "toolkit/core/task.h"

namespace {

// The size of each block sits in front of it, so that delete can search it.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t size;
};

std::atomic<bool> gWatching{false};
std::atomic<int> gFreedWithSecret{0};
char gSecret[32] = {};
std::size_t gSecretLength = 0;

}  // namespace

void* operator new(std::size_t size) {
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (header == nullptr) throw std::bad_alloc();
  header->size = size;
  return header + 1;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  if (gWatching && gSecretLength > 0 && memmem(block, header->size, gSecret, gSecretLength) != nullptr)
    ++gFreedWithSecret;
  std::free(header);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace vdl {
namespace {

class FixedDeviceIdentity final : public DeviceIdentityProvider {
 public:
  tk::Task<std::string> getCellularId() override { co_return "device-1"; }
};

TEST(PasswordMemoryTest, ASignInFreesNoBlockHoldingThePassword) {
  test::SandboxProcess sandbox;
  // Assembled here rather than kept as one literal, so that only copies made
  // from this buffer can match.
  const std::string user = "ana.silva";
  memcpy(gSecret, "ana", 3);
  memcpy(gSecret + 3, ".demo", 5);
  gSecretLength = 8;

  auto sessions = std::make_shared<MemorySessionStore>();
  auto trace = std::make_shared<AuthDiagnostic>();
  auto repository = std::make_shared<RealAuthRepository>(
      AccessConfiguration(sandbox.url("/service.asmx"), build::kExtraCaFile),
      std::make_shared<FixedDeviceIdentity>(), sessions, trace);
  auto controller = std::make_shared<LoginController>(repository, trace, std::nullopt);

  gWatching = true;
  {
    text::SecretText password(std::string_view(gSecret, gSecretLength));
    const auto result = tk::runUntilComplete(controller->submit(user, std::move(password)));
    ASSERT_TRUE(result && result->success()) << "the sandbox refused the sign-in";
  }
  controller.reset();
  repository.reset();
  gWatching = false;
  EXPECT_EQ(gFreedWithSecret.load(), 0) << "freed blocks still holding the password";
}

}  // namespace
}  // namespace vdl
