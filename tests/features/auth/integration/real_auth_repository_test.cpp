// Sign-in over real HTTPS on loopback: RealAuthRepository against a scripted
// server, with the session store and trace the application would give it.

#include "features/auth/real_auth_repository.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

#include "build_config.h"
#include "features/auth/access_response_fixtures.h"
#include "features/auth/auth_mode_configuration.h"
#include "features/auth/auth_repository_factory.h"
#include "support/scripted_https_server.h"
#include "toolkit/core/task.h"

namespace vdl {
namespace {

using Stage = AuthDiagnosticStage;
using Category = AuthDiagnosticCategory;
using Code = AuthDiagnosticCode;
using test::ScriptedHttpsServer;

// The password holds "<" and "&", so the request must carry it XML-escaped. The first test looks
// for the escaped form in the body, and the log test checks that neither form reaches a log line.
constexpr const char* kPassword = "pa<ss&w0rd";

// Answers with a fixed identifier, or fails when given none.
class FixedDeviceIdentity final : public DeviceIdentityProvider {
 public:
  explicit FixedDeviceIdentity(std::optional<std::string> identifier) : _identifier(std::move(identifier)) {}
  // Throwing when no identifier was given is how the tests reach the device-identity failure. An
  // empty or blank identifier is returned as it is, and the repository must refuse it.
  tk::Task<std::string> getCellularId() override {
    if (!_identifier) throw std::runtime_error("no device identity service");
    co_return *_identifier;
  }

 private:
  std::optional<std::string> _identifier;
};

class SignInTest : public testing::Test {
 protected:
  // Each call builds a fresh repository over the same server, session store and trace, so a later
  // sign-in sees what an earlier one left in the store. The default identifier has spaces around
  // it, and the first test checks that they reach the request unchanged.
  std::shared_ptr<RealAuthRepository> repository(std::optional<std::string> identifier = " device-1 ") {
    return std::make_shared<RealAuthRepository>(AccessConfiguration(server.url(), build::kExtraCaFile),
                                                std::make_shared<FixedDeviceIdentity>(std::move(identifier)), sessions,
                                                trace);
  }
  AuthResult signIn(std::optional<std::string> identifier = " device-1 ") {
    // Drives the sign-in coroutine to completion and returns its result. Only the shared store and
    // trace carry over between calls, since each call makes a new repository.
    return tk::runUntilComplete(repository(std::move(identifier))->signIn("ana", kPassword));
  }
  // Compares the stage, category and code that the shared trace holds after a sign-in.
  void expectTrace(Stage stage, Category category, Code code) {
    EXPECT_EQ(trace->stage(), stage);
    EXPECT_EQ(trace->category(), category);
    EXPECT_EQ(trace->code(), code);
  }
  // An empty store means no companies, no selection and no session. The failure tests expect all
  // three after a sign-in that had first filled them.
  void expectEmptyStore() {
    EXPECT_TRUE(sessions->companies().empty());
    EXPECT_EQ(sessions->selectedCompany(), nullptr);
    EXPECT_EQ(sessions->session(), std::nullopt);
  }

  // A new scripted server per test, so requests() counts only this test's traffic.
  ScriptedHttpsServer server;
  std::shared_ptr<MemorySessionStore> sessions = std::make_shared<MemorySessionStore>();
  std::shared_ptr<AuthDiagnostic> trace = std::make_shared<AuthDiagnostic>();
};

TEST_F(SignInTest, OneCompanyIsSelectedAndGivesTheSession) {
  server.reply({.body = test::accessAnswer(test::oneCompanyPayload())});
  int notifications = 0;
  // The listener counts store change notifications during the sign-in and is removed before the
  // checks.
  const auto id = sessions->addListener([&] { ++notifications; });
  const AuthResult result = signIn();
  sessions->removeListener(id);

  EXPECT_TRUE(result.success());
  EXPECT_EQ(result.message(), std::nullopt);
  ASSERT_TRUE(result.session());
  EXPECT_EQ(result.session()->id(), test::kSessionA);
  ASSERT_EQ(sessions->companies().size(), 1u);
  // With a single company the repository selects it itself. The selection is the very context the
  // result carries, compared here as a pointer, and the session comes from it.
  EXPECT_EQ(sessions->selectedCompany(), sessions->companies()[0]);
  EXPECT_EQ(sessions->selectedCompany(), result.accessResult()->contexts()[0]);
  EXPECT_EQ(sessions->session()->id(), test::kSessionA);
  EXPECT_GE(notifications, 2);  // cleared at the start, then the selection
  expectTrace(Stage::accessParser, Category::success, Code::accessOk);
  EXPECT_EQ(trace->httpStatus(), 200);
  EXPECT_EQ(trace->accessDispatches(), 1);

  // The identifier goes out as received; the request goes to the endpoint only.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/service.asmx");
  EXPECT_NE(server.requests()[0].body.find("<CelularId> device-1 </CelularId>"), std::string::npos);
  // The password goes out XML-escaped: "<" as "&lt;" and "&" as "&amp;".
  EXPECT_NE(server.requests()[0].body.find("<Password>pa&lt;ss&amp;w0rd</Password>"), std::string::npos);
}

TEST_F(SignInTest, TwoCompaniesLeaveTheChoiceToTheUser) {
  server.reply({.body = test::accessAnswer(test::twoCompaniesPayload(), false)});
  // Two companies give a successful result with no session. Both contexts are stored in the order
  // the result gives them, none is selected, and the trace stops at the context-selection stage.
  const AuthResult result = signIn();

  EXPECT_TRUE(result.success());
  EXPECT_EQ(result.session(), std::nullopt);
  ASSERT_EQ(sessions->companies().size(), 2u);
  EXPECT_EQ(sessions->companies(), result.accessResult()->contexts());
  EXPECT_EQ(sessions->selectedCompany(), nullptr);
  EXPECT_EQ(sessions->session(), std::nullopt);
  expectTrace(Stage::contextSelection, Category::context, Code::contextRequired);
}

TEST_F(SignInTest, RefusalAndEveryFailureEmptyTheStoreOfAnEarlierSignIn) {
  struct Case {
    const char* name;
    test::ScriptedReply reply;
    bool refusal;
    AuthFailureKind kind;
    Stage stage;
    Category category;
    Code code;
  };
  // Each case pairs a scripted reply with the result kind and trace record it must produce. A SOAP
  // fault is judged by its body whatever the status. A 500 carrying a valid answer or an empty
  // body, and a 302, fail as HTTP errors at the transport stage. Only the refusal keeps an access
  // result.
  const Case cases[] = {
      {"refusal", {.body = test::accessAnswer(test::refusalPayload())}, true, AuthFailureKind::credentialsRejected,
       Stage::accessParser, Category::business, Code::accessRejected},
      {"500 with a SOAP fault", {.status = 500, .body = test::soapFault()}, false, AuthFailureKind::soapFault,
       Stage::accessParser, Category::soapFault, Code::accessSoapFault},
      {"200 with a SOAP fault", {.body = test::soapFault()}, false, AuthFailureKind::soapFault, Stage::accessParser,
       Category::soapFault, Code::accessSoapFault},
      {"500 with an empty body", {.status = 500, .body = ""}, false, AuthFailureKind::http, Stage::accessTransport,
       Category::http, Code::accessHttp},
      {"500 with a valid answer", {.status = 500, .body = test::accessAnswer(test::oneCompanyPayload())}, false,
       AuthFailureKind::http, Stage::accessTransport, Category::http, Code::accessHttp},
      {"302 elsewhere", {.status = 302, .body = "", .headers = {{"Location", "https://127.0.0.1:1/"}}}, false,
       AuthFailureKind::http, Stage::accessTransport, Category::http, Code::accessHttp},
      {"broken payload", {.body = test::accessAnswer("<Message xmlns=\"\"/>")}, false, AuthFailureKind::contract,
       Stage::accessParser, Category::contract, Code::accessLegacyContract},
      {"not XML", {.body = "<html>"}, false, AuthFailureKind::xml, Stage::accessParser, Category::xml,
       Code::accessXml},
  };
  // Every case first signs in with two companies so the store is full. The failing sign-in must
  // then empty it, which shows it clears what a previous sign-in stored rather than just storing
  // nothing.
  for (const Case& c : cases) {
    server.reply({.body = test::accessAnswer(test::twoCompaniesPayload())});
    ASSERT_TRUE(signIn().success()) << c.name;
    ASSERT_EQ(sessions->companies().size(), 2u);

    server.reply(c.reply);
    const AuthResult result = signIn();
    EXPECT_FALSE(result.success()) << c.name;
    EXPECT_EQ(result.failureKind(), c.kind) << c.name;
    // The user message is compared with message(kind) for the case's kind, so each kind maps to
    // one text.
    EXPECT_EQ(result.message(), std::string(message(c.kind))) << c.name;
    EXPECT_EQ(result.accessResult().has_value(), c.refusal) << c.name;
    EXPECT_EQ(result.session(), std::nullopt) << c.name;
    expectEmptyStore();
    EXPECT_EQ(trace->stage(), c.stage) << c.name;
    EXPECT_EQ(trace->category(), c.category) << c.name;
    EXPECT_EQ(trace->code(), c.code) << c.name;
    EXPECT_EQ(trace->accessDispatches(), 1) << c.name;  // the trace starts afresh with each sign-in
  }
}

TEST_F(SignInTest, WithoutADeviceIdentifierNothingIsSent) {
  // Whitespace-only, empty and absent identifiers all end the same way: a device-identity failure,
  // an empty store and no dispatch. The absent one makes FixedDeviceIdentity throw; the repository
  // refuses the other two.
  for (const std::optional<std::string>& identifier : {std::optional<std::string>(" \t "),
                                                       std::optional<std::string>(""), std::optional<std::string>()}) {
    // A successful sign-in first fills the store, so the failure is seen to clear it. These are
    // the only requests the server receives.
    server.reply({.body = test::accessAnswer(test::oneCompanyPayload())});
    ASSERT_TRUE(signIn().success());

    const AuthResult result = signIn(identifier);
    EXPECT_EQ(result.failureKind(), AuthFailureKind::deviceIdentity);
    EXPECT_EQ(result.message(), "Não foi possível identificar este dispositivo para o acesso.");
    expectEmptyStore();
    expectTrace(Stage::accessTransport, Category::deviceIdentity, Code::accessDeviceIdentity);
    EXPECT_EQ(trace->accessDispatches(), 0);
  }
  EXPECT_EQ(server.requests().size(), 3u);  // only the successful sign-ins
}

TEST_F(SignInTest, TransportFailureEndsTheSignInWithItsKind) {
  // The endpoint points at a port nothing listens on. The connection is refused before any HTTP
  // exchange, and the result is a transport failure with a connection record.
  const auto closed = std::make_shared<RealAuthRepository>(
      AccessConfiguration("https://127.0.0.1:" + std::to_string(ScriptedHttpsServer::closedPort()) + "/service.asmx",
                          build::kExtraCaFile),
      std::make_shared<FixedDeviceIdentity>("device-1"), sessions, trace);
  const AuthResult result = tk::runUntilComplete(closed->signIn("ana", kPassword));
  EXPECT_EQ(result.failureKind(), AuthFailureKind::transport);
  expectEmptyStore();
  expectTrace(Stage::accessTransport, Category::connection, Code::accessConnection);
}

TEST_F(SignInTest, RefusedEndpointSettingMakesEverySignInFailWithoutTraffic) {
  server.reply({.body = test::accessAnswer(test::oneCompanyPayload())});
  const std::string base = server.url();  // https://127.0.0.1:PORT/service.asmx
  for (const std::string& setting : {"http" + base.substr(5), base + " ", base + "#x",
                                     "https://user@" + base.substr(8)}) {
    const auto configuration = AuthModeConfiguration::resolve(setting, build::kExtraCaFile);
    const auto repository = AuthRepositoryFactory::create(configuration, trace, sessions,
                                                           std::make_shared<FixedDeviceIdentity>("device-1"));
    // Two attempts per setting show that the refusal holds on every sign-in, not only the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const AuthResult result = tk::runUntilComplete(repository->signIn("ana", kPassword));
      EXPECT_FALSE(result.success()) << setting;
      EXPECT_EQ(result.failureKind(), AuthFailureKind::configurationInvalid) << setting;
    }
  }
  // The reply queued at the start is never taken: no setting reached the server, and the shared
  // trace records no dispatch.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(trace->accessDispatches(), 0);
}

TEST_F(SignInTest, RepositoryOutlivesItsOwnerWhileSigningIn) {
  // The 100 ms delay keeps the exchange running after owned.reset(), so the task must finish with
  // the repository's only outside reference already dropped.
  server.reply({.body = test::accessAnswer(test::oneCompanyPayload()), .delay = std::chrono::milliseconds(100)});
  auto owned = repository();
  tk::Task<AuthResult> task = owned->signIn("ana", kPassword);
  // Drops the test's only shared_ptr to the repository before the task is run. Success shows that
  // the sign-in does not rely on the caller keeping the repository alive.
  owned.reset();
  EXPECT_TRUE(tk::runUntilComplete(std::move(task)).success());
}

TEST_F(SignInTest, ThePasswordAppearsInNoLogLine) {
  // Every GLib log line, debug included, of a whole sign-in is captured.
  // The scripted server logs from its own thread: the capture is locked.
  static std::string* captured = new std::string();
  static std::mutex* lock = new std::mutex();
  // Both settings ask GLib to emit debug lines too, so debug-level messages of the sign-in reach
  // the writer.
  g_setenv("G_MESSAGES_DEBUG", "all", TRUE);
  g_log_set_debug_enabled(TRUE);
  g_log_set_writer_func(
      [](GLogLevelFlags, const GLogField* fields, gsize count, gpointer) {
        const std::lock_guard<std::mutex> guard(*lock);
        for (gsize i = 0; i < count; ++i) {
          // A GLogField length below zero marks a NUL-terminated string value, and only those
          // fields are appended. A newline is added after every field, whether it was appended or
          // not.
          if (fields[i].length < 0) *captured += static_cast<const char*>(fields[i].value);
          *captured += '\n';
        }
        return G_LOG_WRITER_HANDLED;
      },
      nullptr, nullptr);
  // Proves the writer really captures debug lines, so the searches below cannot pass with a
  // capture that saw nothing.
  g_debug("capture check");
  server.reply({.body = test::accessAnswer(test::oneCompanyPayload())});
  EXPECT_TRUE(signIn().success());
  // A failed sign-in is included, so both the success path and the HTTP-failure path are covered.
  server.reply({.status = 500, .body = ""});
  EXPECT_FALSE(signIn().success());
  const std::lock_guard<std::mutex> guard(*lock);
  EXPECT_NE(captured->find("capture check"), std::string::npos);
  // Both the raw password and its XML-escaped form must be absent.
  EXPECT_EQ(captured->find("pa<ss"), std::string::npos);
  EXPECT_EQ(captured->find("pa&lt;ss"), std::string::npos);
}

}  // namespace
}  // namespace vdl
