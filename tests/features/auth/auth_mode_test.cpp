/*
 * Tests AuthResult, which is built either from an access answer or from a failure kind. Also tests
 * AuthModeConfiguration together with AuthRepositoryFactory. A resolved configuration picks a
 * mode, and the factory turns that mode into either a RealAuthRepository or an
 * UnavailableAuthRepository. The second configuration test shows that the unavailable repository
 * answers every signIn at once with configurationInvalid. It does so without touching the session
 * store or the diagnostic trace.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/auth/access_protocol_exception.h"
#include "features/auth/auth_mode_configuration.h"
#include "features/auth/auth_repository_factory.h"
#include "features/auth/auth_result.h"
#include "features/auth/real_auth_repository.h"
#include "features/auth/unavailable_auth_repository.h"
#include "toolkit/core/task.h"

namespace vdl {
namespace {

// Builds a company context whose second constructor argument is the key plus " Lda". The remaining
// arguments are fixed.
AccessContextPtr company(const std::string& key, const std::string& sessionId) {
  return std::make_shared<const AccessContext>(key, key + " Lda", std::nullopt, std::nullopt, sessionId, 7, "ana");
}

TEST(AuthResultTest, AccessCarriesTheAnswerAndASessionOnlyForOneCompany) {
  // The session id has a leading blank. The session's id comes back without it, and the upper case
  // is kept.
  const auto one = AuthResult::access(AccessResult::succeeded({company("E1", " 0F8FAD5B-D9CB-469F-A165-70867728950E")}));
  EXPECT_TRUE(one.success());
  EXPECT_EQ(one.message(), std::nullopt);
  EXPECT_EQ(one.failureKind(), std::nullopt);
  ASSERT_TRUE(one.session());
  EXPECT_EQ(one.session()->id(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
  ASSERT_TRUE(one.accessResult());
  EXPECT_EQ(one.accessResult()->contexts().size(), 1u);

  const auto two = AuthResult::access(AccessResult::succeeded(
      {company("E1", "0f8fad5b-d9cb-469f-a165-70867728950e"), company("E2", "7c9e6679-7425-40de-944b-e07fc1f90ae7")}));
  EXPECT_TRUE(two.success());
  // More than one company leaves session empty; only a single company yields one.
  EXPECT_EQ(two.session(), std::nullopt);

  const auto refused = AuthResult::access(AccessResult::rejected());
  EXPECT_FALSE(refused.success());
  EXPECT_EQ(refused.failureKind(), AuthFailureKind::credentialsRejected);
  // A rejection still keeps its AccessResult, unlike failed() below, and gets a fixed message.
  EXPECT_EQ(refused.message(), "Não foi possível iniciar sessão. Verifique os dados informados.");
  EXPECT_EQ(refused.session(), std::nullopt);
  EXPECT_TRUE(refused.accessResult());
}

TEST(AuthResultTest, FailedCarriesTheKindAndItsMessageOnly) {
  const auto failed = AuthResult::failed(AuthFailureKind::timeout);
  EXPECT_FALSE(failed.success());
  EXPECT_EQ(failed.failureKind(), AuthFailureKind::timeout);
  EXPECT_EQ(failed.message(), "O acesso demorou demasiado. Tente novamente.");
  EXPECT_EQ(failed.accessResult(), std::nullopt);
  EXPECT_EQ(failed.session(), std::nullopt);
  // The exception and the result give the same message text for a kind.
  EXPECT_EQ(AccessProtocolException(AuthFailureKind::timeout).what(), *failed.message());
}

TEST(AuthModeConfigurationTest, AcceptedSettingGivesTheRealMode) {
  // The second argument is empty here; the HTTPS endpoint alone resolves to the real mode.
  const auto configuration = AuthModeConfiguration::resolve("https://localhost:8443/service.asmx", "");
  EXPECT_EQ(configuration.mode(), AuthMode::real);
  ASSERT_TRUE(configuration.accessConfiguration());
  EXPECT_EQ(configuration.accessConfiguration()->endpoint(), "https://localhost:8443/service.asmx");
  EXPECT_EQ(configuration.failureKind(), std::nullopt);

  auto sessions = std::make_shared<MemorySessionStore>();
  auto trace = std::make_shared<AuthDiagnostic>();
  // dynamic_pointer_cast checks the concrete type of repository the factory returned.
  EXPECT_NE(std::dynamic_pointer_cast<RealAuthRepository>(AuthRepositoryFactory::create(configuration, trace, sessions)),
            nullptr);
  // The build's own settings are accepted too.
  EXPECT_EQ(AuthModeConfiguration::resolve().mode(), AuthMode::real);
}

TEST(AuthModeConfigurationTest, RefusedSettingMakesEverySignInFailAtOnce) {
  // The same address over plain http is refused, so the mode becomes unavailable with no access
  // configuration.
  const auto configuration = AuthModeConfiguration::resolve("http://localhost:8443/service.asmx", "");
  EXPECT_EQ(configuration.mode(), AuthMode::unavailable);
  EXPECT_EQ(configuration.accessConfiguration(), std::nullopt);
  EXPECT_EQ(configuration.failureKind(), AuthFailureKind::configurationInvalid);

  auto sessions = std::make_shared<MemorySessionStore>();
  sessions->publishCompanies({company("E1", "0f8fad5b-d9cb-469f-a165-70867728950e")});
  auto trace = std::make_shared<AuthDiagnostic>();
  // One dispatch is recorded before the repository exists, so the count and stage checked below
  // show that signIn added nothing.
  trace->accessDispatched();
  const auto repository = AuthRepositoryFactory::create(configuration, trace, sessions);
  const auto unavailable = std::dynamic_pointer_cast<UnavailableAuthRepository>(repository);
  ASSERT_NE(unavailable, nullptr);
  EXPECT_EQ(unavailable->result().message(), "Configuração inválida: VDL_API_URL deve ser uma URL HTTPS válida.");
  // Two attempts show the repository gives the same answer every time, not only once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const AuthResult result = tk::runUntilComplete(repository->signIn("ana", "secret"));
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.failureKind(), AuthFailureKind::configurationInvalid);
  }
  // Neither the store nor the trace is touched.
  EXPECT_EQ(sessions->companies().size(), 1u);
  // Still the one dispatch recorded above, and the stage that call set.
  EXPECT_EQ(trace->accessDispatches(), 1);
  EXPECT_EQ(trace->stage(), AuthDiagnosticStage::accessTransport);

  // An empty setting gives a different kind from an invalid one: configurationMissing.
  EXPECT_EQ(AuthModeConfiguration::resolve("", "").failureKind(), AuthFailureKind::configurationMissing);
}

}  // namespace
}  // namespace vdl
