// verdalo-check's command-line conventions, run as a user runs the built
// program: --help/-h (also per command), --version/-V, "--name=value" beside
// "--name value", "--" ending the options, and output that cannot be written
// failing the run.

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "build_config.h"
#include "toolkit/core/gobject_ptr.h"

namespace {

// Runs the built verdalo-check program as a child process and checks its exit status, stdout and
// stderr against the command-line conventions. It covers help and version answers, both spellings
// of an option value, usage errors with exit 2, password masking, the "--" separator and a write
// to stdout that fails. Every test calls check(), which spawns the program through GIO, collects
// both streams as UTF-8 and returns them with the exit status in a CheckRun. The tests share no
// state, and each run is a fresh process.
const std::string kProgram = VDL_BINARY_ROOT "/bin/verdalo-check";

// status stays -1 when the process could not be started, its output could not be collected, or it
// did not exit normally, so such a run fails every status expectation.
struct CheckRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the checker with `args`; its stdout goes to `stdoutFile` when one is given.
CheckRun check(std::vector<std::string> args, const char* stdoutFile = nullptr) {
  // The program path becomes argv[0] ahead of the caller's arguments; args is taken by value, so
  // the caller's vector is left as it was.
  args.insert(args.begin(), kProgram);
  // argv points into the strings of args, so args must outlive the spawn; the trailing nullptr
  // ends the array, as spawnv requires.
  std::vector<const gchar*> argv;
  for (const auto& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  // stderr is always piped. stdout is piped only when no file is given, because with a file the
  // launcher sends stdout there and run.out stays empty.
  const auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDERR_PIPE |
                                                   (stdoutFile ? G_SUBPROCESS_FLAGS_NONE : G_SUBPROCESS_FLAGS_STDOUT_PIPE));
  const auto launcher = vdl::tk::GObjectPtr<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(flags));
  if (stdoutFile) g_subprocess_launcher_set_stdout_file_path(launcher.get(), stdoutFile);
  vdl::tk::GErrorPtr error;
  const auto process =
      vdl::tk::GObjectPtr<GSubprocess>::adopt(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
  CheckRun run;
  // A spawn failure is recorded as a test failure, but the function still returns a run with
  // status -1, so the caller's expectations report it as well.
  if (!process) {
    ADD_FAILURE() << error.message();
    return run;
  }
  vdl::tk::GCharPtr out;
  vdl::tk::GCharPtr err;
  if (!g_subprocess_communicate_utf8(process.get(), nullptr, nullptr, out.out(), err.out(), error.out())) {
    ADD_FAILURE() << error.message();
    return run;
  }
  run.out = out.str();
  run.err = err.str();
  // Only a normal exit yields a status; otherwise status keeps its -1.
  if (g_subprocess_get_if_exited(process.get())) run.status = g_subprocess_get_exit_status(process.get());
  return run;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(VerdaloCheckCommandLineTest, HelpAndVersionGoToStdoutAndSucceed) {
  // The version answer must be exactly the program name, a space, the build's version and a
  // newline; the last check compares the whole of stdout with it, so no other text may follow.
  const std::string version = "verdalo-check " + std::string(vdl::build::kVersion) + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // a part of stdout
  };
  // Every way of asking for help must succeed with an empty stderr. General help shows the
  // Commands section, and a command's help shows its usage line, even after a valid option, as in
  // comid --count 2 --help.
  const Case cases[] = {
      {{"--version"}, version},
      {{"-V"}, version},
      {{"--help"}, "\nCommands:\n"},
      {{"-h"}, "\nCommands:\n"},
      {{"help"}, "\nCommands:\n"},
      {{"endpoint", "--help"}, "Usage: verdalo-check endpoint TEXT\n"},
      {{"endpoint", "-h"}, "Usage: verdalo-check endpoint TEXT\n"},
      {{"help", "endpoint"}, "Usage: verdalo-check endpoint TEXT\n"},
      {{"comid", "--count", "2", "--help"}, "Usage: verdalo-check comid [--count N]\n"},
  };
  for (const auto& c : cases) {
    const CheckRun run = check(c.args);
    // Failure messages name only the first and last argument, which is enough to tell the cases
    // apart.
    EXPECT_EQ(run.status, 0) << c.args.front() << ' ' << c.args.back() << ": " << run.err;
    EXPECT_TRUE(contains(run.out, c.expected)) << c.args.front() << ' ' << c.args.back() << ":\n" << run.out;
    EXPECT_EQ(run.err, "");
  }
  const CheckRun help = check({"--help"});
  // Each command with its summary, aligned so the manual page makes an entry of it.
  const std::string endpointEntry = "\n  endpoint TEXT" + std::string(9, ' ') + "Whether TEXT would be accepted";
  EXPECT_TRUE(contains(help.out, endpointEntry)) << help.out;
  EXPECT_EQ(check({"--version"}).out, version);
}

TEST(VerdaloCheckCommandLineTest, OptionValuesFollowAnEqualsSignOrTheNextArgument) {
  for (const auto& args : {std::vector<std::string>{"comid", "--count=3"}, {"comid", "--count", "3"}}) {
    const CheckRun run = check(args);
    EXPECT_EQ(run.status, 0) << args.back() << ": " << run.err;
    // Both spellings must give the same result: three output lines for a count of 3.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
  }
  // An empty value after "=" is a value, checked like any other.
  const CheckRun empty = check({"comid", "--count="});
  // Exit 2 marks a usage error; the message comes from parseIntegerArgument, which rejects a text
  // with no digits.
  EXPECT_EQ(empty.status, 2);
  EXPECT_TRUE(contains(empty.err, "--count must be a decimal integer")) << empty.err;
}

TEST(VerdaloCheckCommandLineTest, UsageErrorsExitWithTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // a part of stderr
  };
  // Every case must fail before producing any output: exit 2, the reason on stderr and nothing on
  // stdout. An unknown option inside a command is followed by that command's usage, --password is
  // refused outright, and one password source is required.
  const Case cases[] = {
      {{}, "Usage: verdalo-check COMMAND"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"comid", "--colour=red"}, "unknown option --colour\nUsage: verdalo-check comid [--count N]"},
      {{"comid", "--count=1", "--count", "2"}, "option --count given twice"},
      {{"comid", "--count"}, "option --count needs a value"},
      {{"access-request", "--username", "u", "--password", "p", "--cellular-id", "c"},
       "the password is never taken from the command line"},
      {{"access-request", "--username", "u", "--cellular-id", "c"},
       "give exactly one of --password-stdin and --password-file"},
  };
  for (const auto& c : cases) {
    const CheckRun run = check(c.args);
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_TRUE(contains(run.err, c.expected)) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// The password comes from a file (or stdin) and never reaches the output.
TEST(VerdaloCheckCommandLineTest, AccessRequestReadsThePasswordFromAFileAndMasksIt) {
  // testing::TempDir() ends with a path separator, so the file name is appended directly.
  const std::string file = testing::TempDir() + "vdl-check-password";
  ASSERT_TRUE(g_file_set_contents(file.c_str(), "s3cr3t-<pw>\n", -1, nullptr));
  const CheckRun run = check({"access-request", "--username", "ana", "--password-file", file, "--cellular-id", "c1"});
  // The file is removed right after the run, since it is needed only while the program reads it.
  g_remove(file.c_str());
  EXPECT_EQ(run.status, 0) << run.err;
  // The mask is a fixed eight asterisks whatever the password's length, and no part of the
  // password's text may appear.
  EXPECT_TRUE(contains(run.out, "<Password>********</Password>")) << run.out;
  EXPECT_FALSE(contains(run.out, "s3cr3t")) << run.out;
}

// After "--" a text that looks like an option is the command's argument.
TEST(VerdaloCheckCommandLineTest, DoubleDashEndsTheOptions) {
  const CheckRun run = check({"endpoint", "--", "--help"});
  // Exit 1 means the text was read and refused: "--help" reached the endpoint command as TEXT and
  // did not print help.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(contains(run.out, "\"ok\":false")) << run.out;
}

// A full disk must not pass for a complete answer.
TEST(VerdaloCheckCommandLineTest, OutputThatCannotBeWrittenFailsTheRun) {
  // A short answer and a long one (5000 items) are tried, as well as help and version; every one
  // must report the failed write and exit 2.
  for (const auto& args : {std::vector<std::string>{"comid"}, {"comid", "--count", "5000"},
                           {"endpoint", "https://example.org/x.asmx"}, {"--help"}, {"--version"}}) {
    // /dev/full opens normally, but every write to it fails with "No space left on device".
    const CheckRun run = check(args, "/dev/full");
    EXPECT_EQ(run.status, 2) << args.front();
    EXPECT_TRUE(contains(run.err, "verdalo-check: cannot write to standard output: No space left on device"))
        << args.front() << ": " << run.err;
  }
}

}  // namespace
