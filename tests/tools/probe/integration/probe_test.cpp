// verdalo-check probe against the built sandbox over HTTPS: the application's
// real sign-in and service client, step by step, for the demonstration users
// and for every fault user.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/sandbox_process.h"

namespace vdl::test {
namespace {

using nlohmann::json;

// Drives verdalo-check probe against a sandbox service started once for the whole suite, and
// checks the JSON line it prints for each step of a session: sign-in, company and context
// selection, and the requested action. probe() passes the password on stdin, parses each stdout
// line as one JSON step, and checks on every run that neither the password nor any session
// identifier appears. The tests cover paging and filtering guides, each catalog, a business
// refusal, choosing among companies, rejected sign-ins, each fault user's failure kind, refused
// invocations and a refused endpoint.
constexpr const char* kCheckBinary = VDL_BINARY_ROOT "/bin/verdalo-check";

// steps holds stdout parsed line by line, in print order; status is -1 when the output could not
// be collected or the process did not exit normally.
struct ProbeRun {
  int status = -1;
  std::vector<json> steps;  // one per printed line
  std::string out;
  std::string err;

  // Returns the first step whose "step" member equals name; a line without that member counts as
  // an empty name. With no match it throws with the whole output, which fails the calling test
  // with that output in its message.
  const json& step(const std::string& name) const {
    for (const auto& s : steps) {
      if (s.value("step", "") == name) return s;
    }
    throw std::runtime_error("no step " + name + " in: " + out);
  }
};

class ProbeTest : public ::testing::Test {
 protected:
  // One sandbox serves every test of the suite.
  static void SetUpTestSuite() { _sandbox = new SandboxProcess(); }
  // The sandbox is stopped with SIGTERM before the object is deleted and the pointer cleared.
  static void TearDownTestSuite() {
    _sandbox->stop(SIGTERM);
    delete _sandbox;
    _sandbox = nullptr;
  }

  // The sandbox's port forms the HTTPS URL that the probe gets as its endpoint unless a test gives
  // another.
  static std::string endpoint() { return "https://localhost:" + std::to_string(_sandbox->port()) + "/service.asmx"; }

  // Runs the probe with the password on stdin and the test endpoint.
  static ProbeRun probe(std::vector<std::string> arguments, const std::string& password,
                        std::optional<std::string> endpointSetting = std::nullopt) {
    // Arguments start with probe --endpoint URL, followed by the caller's arguments; url is a
    // named local, so its c_str stays valid until the spawn.
    std::vector<const char*> argv{kCheckBinary, "probe", "--endpoint"};
    const std::string url = endpointSetting.value_or(endpoint());
    argv.push_back(url.c_str());
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    GError* error = nullptr;
    // All three streams are piped: stdin carries the password, stdout the steps and stderr the
    // diagnostics.
    GSubprocess* process = g_subprocess_newv(
        argv.data(),
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                      G_SUBPROCESS_FLAGS_STDERR_PIPE),
        &error);
    // A spawn failure throws, which fails the test with the message; error is freed first.
    if (!process) {
      const std::string message = error->message;
      g_clear_error(&error);
      throw std::runtime_error("cannot start verdalo-check: " + message);
    }
    gchar* out = nullptr;
    gchar* err = nullptr;
    // The password is written to stdin exactly as given, so a trailing newline is sent only when
    // the caller includes one, as the first test does.
    const bool communicated = g_subprocess_communicate_utf8(process, password.c_str(), nullptr, &out, &err, &error);
    ProbeRun run;
    // When communication fails, the run keeps empty output and status -1; the error is only freed,
    // and the status expectations catch the failure.
    if (communicated) {
      run.out = out ? out : "";
      run.err = err ? err : "";
      run.status = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
    }
    g_free(out);
    g_free(err);
    g_clear_error(&error);
    g_object_unref(process);
    std::istringstream lines(run.out);
    // Every stdout line must be JSON: json::parse throws on any other line, failing the test.
    for (std::string line; std::getline(lines, line);) run.steps.push_back(json::parse(line));
    // Nothing secret ever reaches the output.
    EXPECT_EQ(run.out.find(password), std::string::npos);
    EXPECT_EQ(run.err.find(password), std::string::npos);
    EXPECT_EQ(run.out.find("sessionId"), std::string::npos) << run.out;
    return run;
  }

  static inline SandboxProcess* _sandbox = nullptr;
};

std::vector<std::string> user(const std::string& name, std::vector<std::string> rest) {
  std::vector<std::string> all{"--username", name, "--password-stdin"};
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

TEST_F(ProbeTest, SignsInListsContextsPagesFilteredGuidesAndOpensOne) {
  // First page of guides in context 1, filtered by state CO; each step is then looked up by name
  // among the printed lines.
  const ProbeRun page1 = probe(user("ana.silva", {"--context-sequence", "1", "Vdl.Guide.List", "--state-code", "CO"}),
                               "ana.demo\n");
  ASSERT_EQ(page1.status, 0) << page1.out << page1.err;
  const json& signIn = page1.step("signIn");
  EXPECT_TRUE(signIn["ok"]);
  ASSERT_EQ(signIn["companies"].size(), 1u);
  EXPECT_EQ(signIn["companies"][0]["company"], "503217845");
  EXPECT_EQ(signIn["companies"][0]["companyName"], "Metalúrgica do Vouga, S.A.");
  const json& contexts = page1.step("listAuthorized");
  EXPECT_TRUE(contexts["ok"]);
  EXPECT_GE(contexts["contexts"].size(), 2u);
  EXPECT_EQ(contexts["selectedSequence"], 1);

  const json& guides = page1.step("listGuides");
  EXPECT_TRUE(guides["ok"]);
  ASSERT_FALSE(guides["guides"].empty()) << guides;
  for (const auto& guide : guides["guides"]) EXPECT_EQ(guide["stateCode"], "CO") << guide;
  // A well-formed dataset answer is traced as MOB_DATASET_OK.
  EXPECT_EQ(guides["trace"]["code"], "MOB_DATASET_OK") << guides["trace"];

  const ProbeRun page2 = probe(
      user("ana.silva", {"--context-sequence", "1", "Vdl.Guide.List", "--state-code", "CO", "--page", "2"}),
      "ana.demo");
  ASSERT_EQ(page2.status, 0) << page2.out;
  const json& second = page2.step("listGuides");
  EXPECT_EQ(second["result"]["pagination"]["page"], 2) << second["result"];
  // Pages of 25: the second holds what the first could not.
  const auto total = guides["result"]["pagination"]["totalRecords"].get<std::int64_t>();
  // With 30 matching records the second page holds 5, with 60 it is full at 25, and with 20 it is
  // empty.
  EXPECT_EQ(static_cast<std::int64_t>(second["guides"].size()), std::clamp<std::int64_t>(total - 25, 0, 25)) << total;
  for (const auto& guide : second["guides"]) {
    EXPECT_EQ(guide["stateCode"], "CO");
    // No guide on page two may repeat the first guide of page one.
    EXPECT_NE(guide["guideId"], guides["guides"][0]["guideId"]);
  }

  // The first guide of page one is then opened by its id in a third run.
  const auto guideId = guides["guides"][0]["guideId"].get<std::int64_t>();
  const ProbeRun detail =
      probe(user("ana.silva", {"--context-sequence", "1", "Vdl.Guide.Get", "--guide-id", std::to_string(guideId)}),
            "ana.demo");
  ASSERT_EQ(detail.status, 0) << detail.out;
  const json& opened = detail.step("getGuide")["guideDetail"];
  ASSERT_TRUE(opened.is_object()) << detail.out;
  EXPECT_EQ(opened["stateCode"], "CO");
}

TEST_F(ProbeTest, LoadsEachCatalog) {
  // Each catalog action with the options it needs; ListLerCodes is given a search text.
  const std::vector<std::vector<std::string>> cases{
      {"Vdl.Catalog.ListStates"},
      {"Vdl.Catalog.ListLerCodes", "--search", "embalagens"},
      {"Vdl.Catalog.ListOperations"},
      {"Vdl.Catalog.ListGroupsAndFlows"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    const ProbeRun run = probe(user("ana.silva", arguments), "ana.demo");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Without --context-sequence, no context step is printed: only sign-in, company selection and
    // the action.
    ASSERT_EQ(run.steps.size(), 3u) << run.out;  // signIn, selectCompany, the action
    const json& result = run.steps.back();
    EXPECT_TRUE(result["ok"]);
    EXPECT_EQ(result["trace"]["code"], "MOB_DATASET_OK");
    // The service's own result code, as for every action.
    EXPECT_TRUE(result["result"]["success"]) << result;
    EXPECT_EQ(result["result"]["code"], "OK") << result;
    std::size_t items = 0;
    // Each action fills a different list member, so the sizes of whichever lists are present are
    // summed, and the sum must be above zero.
    for (const char* list : {"states", "lerCodes", "operations", "catalogItems"}) {
      if (result.contains(list)) items += result[list].size();
    }
    EXPECT_GT(items, 0u) << result;
  }
}

TEST_F(ProbeTest, ShowsTheServicesCodeWhenAGuideActionIsRefused) {
  // The sandbox holds no guide with this id, so the service refuses the action with its own code
  // while the session stays valid.
  const ProbeRun run = probe(
      user("ana.silva", {"--context-sequence", "1", "Vdl.Guide.Get", "--guide-id", "999999999"}), "ana.demo");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  const json& refusal = run.step("getGuide");
  EXPECT_FALSE(refusal["ok"]);
  EXPECT_EQ(refusal["failureKind"], "business");
  EXPECT_EQ(refusal["result"]["success"], false) << refusal;
  EXPECT_EQ(refusal["result"]["code"], "GUIDE_NOT_FOUND") << refusal;
  EXPECT_FALSE(refusal["result"]["message"].get<std::string>().empty()) << refusal;
  EXPECT_EQ(refusal["trace"]["code"], "MOB_BUSINESS_FAILURE") << refusal["trace"];
  // What the guide detail screen shows and records for that code, not a refused session.
  EXPECT_EQ(refusal["message"], "A guia não está disponível para este contexto.") << refusal;
  // The refusal is classified where the dataset is parsed, as a business failure.
  EXPECT_EQ(refusal["trace"]["stage"], "datasetParser") << refusal["trace"];
  EXPECT_EQ(refusal["trace"]["category"], "business") << refusal["trace"];
}

TEST_F(ProbeTest, ChoosesAmongSeveralCompaniesOnlyWhenOneIsNamed) {
  // rui.costa has three companies; without --company, selection fails and lists all three in this
  // order.
  const ProbeRun unnamed = probe(user("rui.costa", {"Vdl.Catalog.ListStates"}), "rui.demo");
  EXPECT_EQ(unnamed.status, 1);
  const json& refusal = unnamed.step("selectCompany");
  EXPECT_FALSE(refusal["ok"]);
  EXPECT_EQ(refusal["companies"], json::array({"510482391", "507918264", "509331702"}));

  // 503217845 belongs to ana.silva, not to this user, so naming it is refused as well.
  const ProbeRun unknown = probe(user("rui.costa", {"--company", "503217845", "Vdl.Catalog.ListStates"}), "rui.demo");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_FALSE(unknown.step("selectCompany")["ok"]);

  const ProbeRun named = probe(user("rui.costa", {"--company", "507918264", "Vdl.Catalog.ListStates"}), "rui.demo");
  EXPECT_EQ(named.status, 0) << named.out;
  EXPECT_EQ(named.step("selectCompany")["company"], "507918264");
}

TEST_F(ProbeTest, ReportsSignInFailuresWithTheirKind) {
  struct Case {
    std::string username, password, kind;
  };
  // A wrong password and a suspended account both give credentialsRejected.
  for (const Case& c : std::vector<Case>{{"ana.silva", "errada", "credentialsRejected"},
                                         {"conta.suspensa", "suspensa.demo", "credentialsRejected"}}) {
    SCOPED_TRACE(c.username);
    const ProbeRun run = probe(user(c.username, {"Vdl.Catalog.ListStates"}), c.password);
    EXPECT_EQ(run.status, 1);
    // A failed sign-in ends the run, so it prints exactly one step.
    ASSERT_EQ(run.steps.size(), 1u) << run.out;
    EXPECT_FALSE(run.steps[0]["ok"]);
    EXPECT_EQ(run.steps[0]["failureKind"], c.kind) << run.out;
    EXPECT_TRUE(run.steps[0]["message"].is_string());
    EXPECT_TRUE(run.steps[0]["trace"].is_object());
  }
}

TEST_F(ProbeTest, MapsEveryFaultUserToItsFailureKind) {
  struct Case {
    std::string username, kind, code;
  };
  // Each fault user signs in normally and then gets one kind of broken answer to the action; the
  // table pairs each user with the failure kind and trace code the probe must report.
  const std::vector<Case> cases{
      {"falha.redirecionamento", "http", "MOB_HTTP"},
      {"falha.500", "http", "MOB_HTTP"},
      {"falha.500.soap", "soapFault", "MOB_SOAP_FAULT"},
      {"falha.soap", "soapFault", "MOB_SOAP_FAULT"},
      {"falha.grande", "contract", "MOB_RESPONSE_LIMIT"},
      {"falha.grande.sem.tamanho", "contract", "MOB_RESPONSE_LIMIT"},
      {"falha.utf8", "xml", "MOB_SOAP_XML"},
      {"falha.dtd", "contract", "MOB_DTD"},
      {"falha.paginacao", "contract", "MOB_DATASET_CONTRACT"},
      {"falha.sequencia", "contract", "MOB_DATASET_CONTRACT"},
      {"falha.contagem", "contract", "MOB_DATASET_CONTRACT"},
      {"falha.corte", "connection", "MOB_CONNECTION"},
      {"falha.atraso", "timeout", "MOB_TIMEOUT"},  // held longer than the exchange's time limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.username);
    // All fault users share one password.
    const ProbeRun run = probe(user(c.username, {"Vdl.Catalog.ListLerCodes"}), "falha.demo");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // Sign-in and company selection succeed, so the failure is always the third step.
    ASSERT_EQ(run.steps.size(), 3u) << run.out;
    EXPECT_TRUE(run.step("signIn")["ok"]);
    const json& failure = run.step("listLerCodes");
    EXPECT_FALSE(failure["ok"]);
    EXPECT_EQ(failure["failureKind"], c.kind) << failure;
    EXPECT_TRUE(failure["message"].is_string());
    EXPECT_EQ(failure["trace"]["code"], c.code) << failure;
  }
}

TEST_F(ProbeTest, RefusesBadInvocationsWithoutSendingAnything) {
  // Each invocation must be refused before anything is sent: a password on the command line, no
  // password source, Vdl.Guide.List without a context, an option the action does not take,
  // Vdl.Guide.Get without --guide-id, and an unknown action.
  const std::vector<std::vector<std::string>> cases{
      {"--username", "ana.silva", "--password", "ana.demo", "Vdl.Catalog.ListStates"},
      {"--username", "ana.silva", "Vdl.Catalog.ListStates"},  // no password source
      {"--username", "ana.silva", "--password-stdin", "Vdl.Guide.List"},  // no context sequence
      {"--username", "ana.silva", "--password-stdin", "Vdl.Catalog.ListStates", "--search", "x"},
      {"--username", "ana.silva", "--password-stdin", "--context-sequence", "1", "Vdl.Guide.Get"},
      {"--username", "ana.silva", "--password-stdin", "Vdl.Nope"},
  };
  for (const auto& arguments : cases) {
    const ProbeRun run = probe(arguments, "ana.demo");
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    // No printed step means no exchange with the service took place.
    EXPECT_TRUE(run.steps.empty()) << run.out;
  }
}

TEST_F(ProbeTest, RefusesAnEndpointTheApplicationWouldRefuse) {
  // Plain HTTP to port 1: the probe reports the endpoint as an invalid configuration as its only
  // step.
  const ProbeRun run =
      probe(user("ana.silva", {"Vdl.Catalog.ListStates"}), "ana.demo", "http://127.0.0.1:1/service.asmx");
  EXPECT_EQ(run.status, 1) << run.err;
  ASSERT_EQ(run.steps.size(), 1u) << run.out;
  EXPECT_EQ(run.steps[0]["failureKind"], "configurationInvalid") << run.out;
}

}  // namespace
}  // namespace vdl::test
