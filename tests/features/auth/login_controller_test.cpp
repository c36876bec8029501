/*
 * Checks LoginController from the screen's side: field validation before any sign-in, one
 * repository call per accepted submit, the busy flag, the user message, error clearing, and what
 * dispose stops. ScriptedRepository takes the place of the network. It records each call, marks a
 * dispatch and a success record in the shared trace, and waits 5 ms so the submit stays in flight.
 * Then it returns the scripted answer or throws. The fixture wires the repository and the
 * controller to the same trace and counts listener notifications.
 */
#include "features/auth/login_controller.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "features/auth/unavailable_auth_repository.h"
#include "model/session/auth_diagnostic.h"
#include "toolkit/core/awaitables.h"

namespace vdl {
namespace {

using namespace std::chrono_literals;

AccessContextPtr access(const char* company, const char* id) {
  // The company string serves as both key and name, and the user id is always 1.
  return std::make_shared<const AccessContext>(company, company, std::nullopt, std::nullopt, id, 1, "ana");
}

std::vector<AccessContextPtr> companies(std::size_t count) {
  static const char* ids[] = {"0f8fad5b-d9cb-469f-a165-70867728950e", "7c9e6679-7425-40de-944b-e07fc1f90ae7",
                              "16fd2706-8baf-433b-82eb-8c7fada847da"};
  std::vector<AccessContextPtr> out;
  // Builds contexts named A, B and C in that order, each with its own session id.
  for (std::size_t i = 0; i < count; ++i) out.push_back(access(i == 0 ? "A" : i == 1 ? "B" : "C", ids[i]));
  return out;
}

// Answers after a short wait with a scripted result, or fails when none is set;
// records a stage in the trace as a real sign-in does.
class ScriptedRepository : public AuthRepository {
 public:
  std::optional<AuthResult> answer;
  std::vector<std::pair<std::string, std::string>> calls;
  std::shared_ptr<AuthDiagnostic> trace;

  tk::Task<AuthResult> signIn(std::string username, text::SecretText password) override {
    // The password is copied out of SecretText only so the tests can compare what was sent.
    calls.emplace_back(username, std::string(password.view()));
    if (trace) {
      trace->accessDispatched();
      trace->record(AuthDiagnosticStage::accessParser, AuthDiagnosticCategory::success, AuthDiagnosticCode::accessOk);
    }
    // The wait keeps the sign-in pending across an idle turn, which the busy and dispose tests
    // need in order to act while it runs.
    co_await tk::delay(5ms);
    // With no scripted answer the call throws, which is the path the fixed-message test takes.
    if (!answer) throw std::runtime_error("transport broke");
    co_return *answer;
  }
};

class LoginControllerTest : public ::testing::Test {
 protected:
  std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>();
  std::shared_ptr<AuthDiagnostic> trace = std::make_shared<AuthDiagnostic>();
  std::shared_ptr<LoginController> controller = std::make_shared<LoginController>(repository, trace, std::nullopt);
  int notifications = 0;

  void SetUp() override {
    repository->trace = trace;
    controller->addListener([this] { ++notifications; });
  }
};

TEST_F(LoginControllerTest, BlankFieldsAreRefusedWithoutSigningIn) {
  struct Case {
    std::string username, password;
    std::optional<std::string> usernameError, passwordError;
  };
  const Case cases[] = {
      {"", "", "Informe o utilizador.", "Informe a senha."},
      {"   ", "secret", "Informe o utilizador.", std::nullopt},
      {"ana", " \t ", std::nullopt, "Informe a senha."},
  };
  for (const Case& c : cases) {
    // A dispatch is marked before each submit, so a zero count below shows that submit clears the
    // trace even when validation stops it.
    trace->accessDispatched();
    const auto result = tk::runUntilComplete(controller->submit(c.username, c.password));
    EXPECT_FALSE(result);
    EXPECT_EQ(controller->usernameError(), c.usernameError) << c.username;
    EXPECT_EQ(controller->passwordError(), c.passwordError) << c.password;
    EXPECT_FALSE(controller->submitting());
    EXPECT_EQ(trace->accessDispatches(), 0) << "the trace is cleared";
  }
  EXPECT_TRUE(repository->calls.empty());
}

TEST_F(LoginControllerTest, SendsUsernameTrimmedAndPasswordAsTyped) {
  repository->answer = AuthResult::failed(AuthFailureKind::credentialsRejected);
  // The username loses its surrounding whitespace, newline included, while the password keeps
  // every space. A refusal still comes back as a result, with its message set and the trace
  // finished.
  const auto result = tk::runUntilComplete(controller->submit("  ana \n", "  pass "));
  ASSERT_EQ(repository->calls.size(), 1U);
  EXPECT_EQ(repository->calls[0].first, "ana");
  EXPECT_EQ(repository->calls[0].second, "  pass ");
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->success());
  EXPECT_EQ(controller->message(), "Não foi possível iniciar sessão. Verifique os dados informados.");
  EXPECT_TRUE(trace->finished());
}

TEST_F(LoginControllerTest, SecondSubmitWhileRunningDoesNothing) {
  repository->answer = AuthResult::access(AccessResult::succeeded(companies(1)));
  bool busySeen = false;
  controller->addListener([&] { busySeen = busySeen || controller->submitting(); });
  auto first = controller->submit("ana", "pw");
  std::optional<std::optional<AuthResult>> second;
  // The arguments go in as coroutine parameters rather than lambda captures. The lambda object is
  // gone once the call returns, while parameters live in the coroutine frame. Waiting for the next
  // idle turn makes the second submit arrive while the first is still in its delay.
  tk::spawn([](LoginController& c, std::optional<std::optional<AuthResult>>& out) -> tk::Task<void> {
    co_await tk::nextIdle();
    out = co_await c.submit("ana", "pw");
  }(*controller, second));
  const auto result = tk::runUntilComplete(std::move(first));
  ASSERT_TRUE(second.has_value());
  // The outer optional being set shows the second submit finished; its empty inner value is the
  // refusal to start another sign-in.
  EXPECT_FALSE(*second);
  EXPECT_EQ(repository->calls.size(), 1U);
  EXPECT_TRUE(busySeen);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->success());
  EXPECT_FALSE(controller->submitting());
  EXPECT_FALSE(controller->message());
}

TEST_F(LoginControllerTest, TraceContinuesOnlyIntoCompanyChoice) {
  // With one company the trace is finished; with three it is left open for the company choice.
  for (const std::size_t count : {1U, 3U}) {
    repository->answer = AuthResult::access(AccessResult::succeeded(companies(count)));
    trace->clear();
    const auto result = tk::runUntilComplete(controller->submit("ana", "pw"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->accessResult()->contexts().size(), count);
    EXPECT_EQ(trace->finished(), count == 1) << count;
  }
}

TEST_F(LoginControllerTest, RepositoryFailureShowsFixedMessage) {
  // No answer is scripted, so the repository throws. Submit then gives no result, and the
  // controller shows its fixed message, not the exception text.
  const auto result = tk::runUntilComplete(controller->submit("ana", "pw"));
  EXPECT_FALSE(result);
  EXPECT_FALSE(controller->result());
  EXPECT_EQ(controller->message(), "Não foi possível entrar na demonstração. Tente novamente.");
  EXPECT_FALSE(controller->submitting());
  controller->clearPasswordError();
  EXPECT_FALSE(controller->message());
}

TEST_F(LoginControllerTest, EditingClearsItsErrorAndTheResult) {
  repository->answer = AuthResult::failed(AuthFailureKind::timeout);
  tk::runUntilComplete(controller->submit("ana", "pw"));
  ASSERT_TRUE(controller->message());
  // A blank submit sets both field errors. Each clear call removes only its own error, and
  // clearing the password error also drops the message left by the earlier failure.
  tk::runUntilComplete(controller->submit("", ""));
  controller->clearUsernameError();
  EXPECT_FALSE(controller->usernameError());
  EXPECT_TRUE(controller->passwordError());
  controller->clearPasswordError();
  EXPECT_FALSE(controller->passwordError());
  EXPECT_FALSE(controller->message());
}

TEST_F(LoginControllerTest, ResultAfterDisposeIsDropped) {
  repository->answer = AuthResult::failed(AuthFailureKind::credentialsRejected);
  auto running = controller->submit("ana", "pw");
  // Disposing at the next idle turn happens while the repository is still waiting.
  tk::spawn([](LoginController& c) -> tk::Task<void> {
    co_await tk::nextIdle();
    c.dispose();
  }(*controller));
  EXPECT_FALSE(tk::runUntilComplete(std::move(running)));
  EXPECT_TRUE(controller->submitting()) << "no state is touched after dispose";
  EXPECT_FALSE(controller->result());
  EXPECT_FALSE(trace->finished());
  EXPECT_EQ(notifications, 1) << "only the start of the sign-in was announced";
  // After dispose, a submit returns nothing at once and the repository is not called again.
  EXPECT_FALSE(tk::runUntilComplete(controller->submit("ana", "pw")));
  EXPECT_EQ(repository->calls.size(), 1U);
}

TEST(LoginControllerInitial, OpensWithGivenFailureOrRefusedEndpoint) {
  // With no failure given, an unavailable repository supplies the configuration message. A given
  // failure kind takes precedence, and the scripted repository opens with no result.
  const UnavailableAuthRepository unavailable(AuthFailureKind::configurationInvalid);
  const auto fromEndpoint = LoginController::initialResult(unavailable, std::nullopt);
  ASSERT_TRUE(fromEndpoint);
  EXPECT_EQ(fromEndpoint->message(), "Configuração inválida: VDL_API_URL deve ser uma URL HTTPS válida.");
  const auto given = LoginController::initialResult(unavailable, AuthFailureKind::sessionInvalid);
  EXPECT_EQ(given->failureKind(), AuthFailureKind::sessionInvalid);
  const ScriptedRepository real;
  EXPECT_FALSE(LoginController::initialResult(real, std::nullopt));
}

}  // namespace
}  // namespace vdl
