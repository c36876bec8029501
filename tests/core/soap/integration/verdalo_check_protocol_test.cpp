// verdalo-check's protocol subcommands as a support engineer runs them: one
// line of JSON on stdout and the exit code (0 accepted, 1 refused, 2 usage).

#include <gtest/gtest.h>
#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Built from roots the build supplies. run() passes it as argv[0] without path search, so the
// binary must exist at exactly this path.
const std::string kProgram = VDL_BINARY_ROOT "/bin/verdalo-check";
// The second test looks for this session's first eight characters to show stdout never echoes
// them.
const std::string kSession = "9b2c1e7a-0d4f-4c1e-8a55-1f0e2d3c4b5a";
const std::string kFixtures = VDL_SOURCE_ROOT "/tests/core/xml/fixtures/";

// Outcome of one spawned run. exitCode stays -1 when the process did not exit normally or could
// not be started, and out stays empty when spawning failed.
struct CheckRun {
  int exitCode = -1;
  std::string out;
};

// Runs verdalo-check synchronously with the working directory and environment inherited, capturing
// stdout and discarding stderr. args is taken by value because the program path is prepended, and
// argv points into these strings until g_spawn_sync returns.
CheckRun run(std::vector<std::string> args) {
  args.insert(args.begin(), kProgram);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  // g_spawn_sync needs a null-terminated argv.
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  CheckRun result;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr, &status,
                   &error)) {
    // A run killed by a signal reports -1, which never matches an expected 0, 1 or 2.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = out;
  } else {
    // A spawn failure is recorded as non-fatal, so the caller still gets a result and later cases
    // keep running.
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  g_free(out);
  return result;
}

std::string writeFile(const std::string& name, const std::string& content) {
  // Names are prefixed inside the gtest temp directory; writing the same name again overwrites the
  // earlier file.
  const fs::path path = fs::path(testing::TempDir()) / ("vdl-check-" + name);
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before a subprocess reads it. Binary mode keeps the bytes unchanged.
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

// Wraps a body in a SOAP 1.1 envelope, as mob-response reads it from a file.
std::string soap(const std::string& body) {
  return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + body +
         "</soap:Body></soap:Envelope>";
}

TEST(VerdaloCheckProtocolTest, PrintsOneJsonLineAndTheAgreedExitCode) {
  ASSERT_TRUE(fs::exists(kProgram)) << "build verdalo-check first";
  const std::string context = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  const std::string job = writeFile("job.xml", "<xml ComId=\"x\"><Action>Vdl.Catalog.ListStates</Action></xml>");
  // Same as job apart from a leading XML declaration, which the envelope subcommand refuses as
  // contract.
  const std::string badJob = writeFile("bad-job.xml", "<?xml version=\"1.0\"?><xml ComId=\"x\"><Action>Vdl.Catalog.ListStates</Action></xml>");
  const std::string fault = writeFile("fault.xml", soap("<soap:Fault/>"));
  // 2097153 bytes is one more than 2 MiB (2097152), so mob-response refuses it at the transport
  // stage with MOB_RESPONSE_LIMIT.
  const std::string huge = writeFile("huge.xml", std::string(2097153, ' '));
  // A RESULT row declaring ItemCount 1 with no row after it, so the states dataset is refused with
  // ITEM_COUNT_MISMATCH on ItemCount.
  const std::string mismatch = writeFile(
      "mismatch.xml",
      "<Message><Empresa><RecordType>RESULT</RecordType><Success>true</Success><Code>OK</Code><ItemCount>1</ItemCount>"
      "</Empresa></Message>");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // exact stdout; "*" + text: stdout contains text
  };
  // Exit 2 rows expect empty stdout, so usage errors print nothing there. In the first row the
  // state code "A " comes back trimmed and PageSize 25 appears although it was not given, while
  // page 0 is refused with exit 1.
  const std::vector<Case> cases = {
      {{"job", "Vdl.Guide.List", "--com-id", "c1", "--context-id", context, "--state-code", "A ", "--page", "2"},
       0,
       "{\"ok\":true,\"job\":\"<xml ComId=\\\"c1\\\"><Action>Vdl.Guide.List</Action><ContextId>" + context +
           "</ContextId><StateCode>A</StateCode><Page>2</Page><PageSize>25</PageSize></xml>\"}\n"},
      {{"job", "Vdl.Guide.List", "--com-id", "c1", "--context-id", context, "--page", "0"},
       1,
       "{\"ok\":false,\"message\":\"Paginação inválida.\"}\n"},
      {{"job", "Vdl.Guide.Delete", "--com-id", "c1"}, 1, "{\"ok\":false,\"message\":\"Action móvel não suportada.\"}\n"},
      {{"job", "Vdl.Guide.List", "--context-id", context}, 2, ""},
      {{"job", "Vdl.Catalog.ListLerCodes", "--com-id", "c", "--page", "one"}, 2, ""},
      {{"job", "Vdl.Catalog.ListLerCodes", "--com-id", "c", "--colour", "red"}, 2, ""},
      {{"envelope", "--session", kSession, job}, 0, "*<Session>********-****-****-****-********4b5a</Session>"},
      {{"envelope", "--session", kSession, badJob}, 1, "{\"ok\":false,\"kind\":\"contract\"}\n"},
      {{"envelope", "--session", "00000000-0000-0000-0000-000000000000", job}, 1,
       "{\"ok\":false,\"kind\":\"sessionMissing\"}\n"},
      {{"envelope", "--session", kSession, "/nonexistent/job.xml"}, 2, ""},
      {{"comid", "--count", "0"}, 2, ""},
      {{"dataset", "Vdl.Catalog.ListStates", kFixtures + "list_states.xml"}, 0,
       "*\"states\":[{\"code\":\"EM\",\"description\":\"Emitida\",\"isOpen\":true,\"isFinal\":false}"},
      {{"dataset", "Vdl.Catalog.ListStates", mismatch}, 1,
       "{\"ok\":false,\"error\":\"contract\",\"diagnostic\":{\"code\":\"ITEM_COUNT_MISMATCH\",\"fields\":[\"ItemCount\"]}}\n"},
      {{"dataset", "Vdl.Guide.Get", mismatch}, 2, ""},
      {{"mob-response", "Vdl.Catalog.ListStates", fault, "--status", "500"}, 1,
       "{\"ok\":false,\"kind\":\"soapFault\",\"trace\":{\"stage\":\"mobSoapParser\",\"category\":\"soapFault\",\"code\":"
       "\"MOB_SOAP_FAULT\",\"httpStatus\":500,\"mobStructure\":[[\"body\",\"fault\"]],\"datasetDiagnostic\":null}}\n"},
      {{"mob-response", "Vdl.Catalog.ListStates", huge}, 1,
       "{\"ok\":false,\"kind\":\"contract\",\"trace\":{\"stage\":\"mobTransport\",\"category\":\"contract\",\"code\":"
       "\"MOB_RESPONSE_LIMIT\",\"httpStatus\":200,\"mobStructure\":[],\"datasetDiagnostic\":null}}\n"},
      {{"no-such-command"}, 2, ""},
  };
  // Each case spawns its own process, and a failed expectation does not stop the later ones.
  for (const auto& c : cases) {
    const CheckRun result = run(c.args);
    std::string line;
    // Label for failure messages; each argument is cut to 60 characters so long fixture paths stay
    // readable.
    for (const auto& arg : c.args) line += arg.substr(0, 60) + " ";
    EXPECT_EQ(result.exitCode, c.exitCode) << line;
    // Partial matches still require exactly one newline, keeping the one-line rule; exact matches
    // enforce it through their trailing newline.
    if (!c.out.empty() && c.out[0] == '*') {
      EXPECT_NE(result.out.find(c.out.substr(1)), std::string::npos) << line << "\n" << result.out;
      EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << line;
    } else {
      EXPECT_EQ(result.out, c.out) << line;
    }
  }
}

TEST(VerdaloCheckProtocolTest, ComIdPrintsOneIdentifierPerLineAndNeverTheSession) {
  const CheckRun ids = run({"comid", "--count", "3"});
  EXPECT_EQ(ids.exitCode, 0);
  // Each identifier plus its newline takes 37 bytes, so three identifiers give 111 bytes of
  // stdout.
  ASSERT_EQ(ids.out.size(), 3u * 37u);
  // Offset 14 is the first character after the second hyphen in the 8-4-4-4-12 layout kSession
  // also uses; it must be '4'.
  EXPECT_EQ(ids.out[14], '4');
  const std::string job = writeFile("job2.xml", "<xml ComId=\"x\"><Action>Vdl.Catalog.ListStates</Action></xml>");
  // The envelope shows only a masked session ending in its last four characters, so the first
  // eight characters of kSession must be absent.
  EXPECT_EQ(run({"envelope", "--session", kSession, job}).out.find(kSession.substr(0, 8)), std::string::npos);
}

}  // namespace
