// The sandbox as a program: it starts, says how to sign in, refuses clearly
// what it cannot do, keeps secrets out of its output and stops on a signal.

#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>

#include "build_config.h"
#include "core/soap/mob_exception.h"
#include "core/soap/soap_mob_transport.h"
#include "core/soap/soap_namespaces.h"
#include "demo_file.h"
#include "support/sandbox_process.h"
#include "service_conversation.h"

namespace vdl::test {
namespace {

// Runs the sandbox as a separate program through SandboxProcess and judges it only by exit status,
// standard output and standard error. A sandbox started by the constructor is driven over HTTPS
// through ServiceConversation and its raw client, then ended with stop, which yields a
// SandboxExit; SandboxProcess::runToExit instead runs it with given arguments and waits for it to
// end by itself. Every test that keeps a sandbox running stops it at the end and expects status 0.
// contains is the plain substring test behind every output check.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SandboxProgram, StopsCleanlyOnInterruptAndTerminate) {
  // Each signal gets its own fresh process, since stopping ends the one it is sent to.
  for (int signal : {SIGINT, SIGTERM}) {
    SandboxProcess sandbox;
    const SandboxExit exit = sandbox.stop(signal);
    EXPECT_EQ(exit.status, 0) << exit.err;
    EXPECT_TRUE(contains(exit.out, "stopped")) << exit.out;
  }
}

TEST(SandboxProgram, SaysHowToSignInAndNeverWritesSecrets) {
  SandboxProcess sandbox(std::vector<std::string>{});  // with a line per request
  ServiceConversation service(sandbox);
  std::vector<std::string> sessions;
  for (const auto& user : demoData()["users"]) {
    const AccessResult result = service.signIn(user["username"], user["password"]);
    for (const auto& access : result.contexts()) {
      sessions.push_back(access->sessionId());
      // Users marked with "fault" still have their sessions recorded, so those ids are also
      // checked against the output, but no further calls are made with them.
      if (user.contains("fault")) continue;
      service.mob(access->sessionId(), MobileAction::listAuthorized);
      service.mob(access->sessionId(), MobileAction::validateSession);
    }
  }
  // front() needs at least one context among all demo users; with none it would be undefined
  // behaviour.
  service.mob(sessions.front(), MobileAction::listStates);
  const SandboxExit exit = sandbox.stop(SIGTERM);
  ASSERT_EQ(exit.status, 0) << exit.err;
  // Secrets are searched in both streams together, while the sign-in guidance is expected on
  // standard output alone.
  const std::string output = exit.out + exit.err;
  EXPECT_TRUE(contains(exit.out, "sandbox/README.md"));
  for (const auto& user : demoData()["users"]) {
    EXPECT_TRUE(contains(exit.out, user["username"])) << user["username"];
    // Each username must be printed while its password appears on neither stream.
    EXPECT_FALSE(contains(output, user["password"])) << "password of " << user["username"];
  }
  for (const std::string& session : sessions) EXPECT_FALSE(contains(output, session));
}

TEST(SandboxProgram, TellsItsVersion) {
  for (const char* option : {"--version", "-V"}) {
    const SandboxExit exit = SandboxProcess::runToExit({option});
    EXPECT_EQ(exit.status, 0) << option << ": " << exit.err;
    // Standard output must be exactly the name, the build version and one newline, with nothing
    // before or after.
    EXPECT_EQ(exit.out, std::string("verdalo-sandbox ") + build::kVersion + "\n") << option;
  }
}

TEST(SandboxProgram, RefusesClearlyWhenItCannotStart) {
  // This sandbox holds a port so that the first case finds it already taken.
  SandboxProcess running;
  const std::string port = std::to_string(running.port());
  gchar* directory = g_dir_make_tmp("verdalo-sandbox-data-XXXXXX", nullptr);
  const std::string broken = std::string(directory) + "/broken.json";
  const std::string badCode = std::string(directory) + "/bad-code.json";
  // An unclosed array, so the data file cannot be parsed.
  std::ofstream(broken) << "{ \"companies\": [";
  {
    nlohmann::json data = demoData();
    // The first LER code is rewritten to "1501", which the sandbox must refuse and quote in its
    // message.
    data["lerCodes"][0]["code"] = "1501";
    std::ofstream(badCode) << data.dump();
  }
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const std::string missing = std::string(directory) + "/missing.pem";
  // Startup failures exit with 1 and bad command-line options with 2; a port of 70000 lies outside
  // 0 to 65535 yet exits with 1. missing.pem is never created, so it serves both as a missing
  // certificate and as unreadable data.
  const std::vector<Case> cases{
      {{"--port", port, "--cert", kServerCert, "--key", kServerKey}, 1, "already in use"},
      {{"--port", "0", "--cert", missing, "--key", kServerKey}, 1, "gen-certs.sh"},
      {{"--port", "0", "--key", kServerKey}, 1, "certificate file not found"},
      {{"--port", "0", "--cert", kServerCert, "--key", kCaFile}, 1, "cannot load the TLS certificate"},
      {{"--port", "0", "--cert", kServerCert, "--key", kServerKey, "--data", broken}, 1, "broken.json"},
      {{"--port", "0", "--cert", kServerCert, "--key", kServerKey, "--data", badCode}, 1, "\"1501\""},
      {{"--port", "0", "--cert", kServerCert, "--key", kServerKey, "--data", missing}, 1, "cannot read"},
      {{"--port", "70000", "--cert", kServerCert, "--key", kServerKey}, 1, "--port"},
      {{"--payload-form", "xml"}, 2, "--payload-form"},
      {{"--colour"}, 2, "--help"},
  };
  for (const Case& test : cases) {
    std::string line;
    // Builds a space-separated copy of the arguments so a failing case names its command line.
    for (const auto& argument : test.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const SandboxExit exit = SandboxProcess::runToExit(test.arguments);
    EXPECT_EQ(exit.status, test.status);
    EXPECT_TRUE(contains(exit.err, test.message)) << exit.err;
  }
  // The files go first because g_rmdir only removes an empty directory.
  std::remove(broken.c_str());
  std::remove(badCode.c_str());
  g_rmdir(directory);
  g_free(directory);
  // The sandbox holding the port must have survived the failed starts and still stop with status
  // 0.
  EXPECT_EQ(running.stop().status, 0);
}

TEST(SandboxProgram, RefusesRequestsTheServiceWouldNot) {
  SandboxProcess sandbox;
  ServiceConversation service(sandbox);
  PlainHttpsClient& http = service.http();
  const std::string endpoint = sandbox.url("/service.asmx");
  // The session of ana.silva's first company, used to build a valid envelope.
  const std::string session = service.signIn("ana.silva", demoUser("ana.silva")["password"]).contexts()[0]->sessionId();
  const std::string envelope = ServiceConversation::mobEnvelope(session, MobileAction::listStates, {});
  const std::string mobAction = std::string("\"") + soap::kServiceNamespace + "Mob\"";

  // A wrong method gives 405 and an unknown path 404, both plain HTTP answers and not SOAP faults.
  EXPECT_EQ(http.send("GET", endpoint, "", {}, "").status, 405u);
  EXPECT_EQ(http.post(sandbox.url("/other.asmx"), "text/xml", envelope, {{"SOAPAction", mobAction}}).status, 404u);

  // Each answers with a SOAP client fault, which the client reads as such.
  std::string job = envelope;
  // 22 is the length of "Vdl.Catalog.ListStates"; the envelope must contain it, or find returns
  // npos and replace throws.
  job.replace(job.find("Vdl.Catalog.ListStates"), 22, "Vdl.Catalog.Unknown");
  struct Case {
    std::string name, contentType, soapAction, body;
  };
  for (const Case& test : std::vector<Case>{
           {"wrong SOAPAction", "text/xml; charset=utf-8", std::string("\"") + soap::kServiceNamespace + "Access\"", envelope},
           {"no SOAPAction", "text/xml; charset=utf-8", "", envelope},
           {"plain text", "text/plain", mobAction, envelope},
           {"not XML", "text/xml; charset=utf-8", mobAction, "<soap:Envelope"},
           {"DOCTYPE", "text/xml; charset=utf-8", mobAction, "<!DOCTYPE x [<!ENTITY e \"e\">]>" + envelope},
           {"unknown action", "text/xml; charset=utf-8", mobAction, job},
       }) {
    SCOPED_TRACE(test.name);
    std::vector<std::pair<std::string, std::string>> headers;
    // An empty soapAction sends no SOAPAction header at all, rather than an empty one.
    if (!test.soapAction.empty()) headers.emplace_back("SOAPAction", test.soapAction);
    const HttpAnswer answer = http.post(endpoint, test.contentType, test.body, headers);
    EXPECT_EQ(answer.status, 500u);
    try {
      AuthDiagnostic trace;
      // The answer goes through the client's own receive path, which must throw a MobException of
      // kind soapFault; returning normally fails the case.
      SoapMobTransport::receiveCaptured(MobResponseParser(), static_cast<int>(answer.status), answer.body,
                                        MobileAction::listStates, trace);
      ADD_FAILURE() << "accepted";
    } catch (const MobException& e) {
      EXPECT_EQ(e.kind(), MobFailureKind::soapFault);
    }
  }
  EXPECT_EQ(sandbox.stop().status, 0);
}

}  // namespace
}  // namespace vdl::test
