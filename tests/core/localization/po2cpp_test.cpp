// po2cpp, the build step that compiles po/*.po: a broken PO file fails it with
// FILE:LINE, and entries that must not be shown are left out.

#include <gtest/gtest.h>

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Result of one tool run: exitStatus keeps -1 when the process could not be started at all, and
// errors holds what the tool wrote to standard error.
struct ToolRun {
  int exitStatus = -1;
  std::string output;  // the generated source, when the run succeeded
  std::string errors;
};

class Po2CppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // g_mkdtemp creates the directory and overwrites the XXXXXX inside the array, so afterwards
    // pattern names the new directory; a failed assertion stops the test before _dir is used.
    char pattern[] = "/tmp/po2cpp-test-XXXXXX";
    ASSERT_NE(g_mkdtemp(pattern), nullptr);
    _dir = pattern;
  }
  void TearDown() override { fs::remove_all(_dir); }

  // Writes poText to xx.po, runs the tool as "po2cpp <output> xx=<po>", and returns its exit
  // status, its standard error and, if the tool wrote one, the generated file.
  ToolRun compile(const std::string& poText) {
    const auto po = _dir / "xx.po";
    std::ofstream(po, std::ios::binary) << poText;
    const auto output = _dir / "table.cpp";
    // Removing the output first keeps a file left by an earlier run in the same test from being
    // read as this run's output, which the loop over broken cases depends on.
    fs::remove(output);
    const std::string tool = VDL_BINARY_ROOT "/bin/po2cpp";
    const std::string argument = "xx=" + po.string();
    // g_spawn_sync takes a null-terminated array of non-const strings, hence the casts and the
    // trailing nullptr; the tool path is absolute, so no PATH search is needed.
    std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(output.c_str()),
                               const_cast<char*>(argument.c_str()), nullptr};
    gchar* errors = nullptr;
    gint status = 0;
    GError* error = nullptr;
    ToolRun run;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr,
                      &errors, &status, &error)) {
      ADD_FAILURE() << "cannot run " << tool << ": " << error->message;
      g_error_free(error);
      return run;
    }
    run.errors = errors ? errors : "";
    g_free(errors);
    // g_spawn_check_wait_status is true only for a normal exit with status 0; every other ending,
    // a signal included, becomes 1.
    run.exitStatus = g_spawn_check_wait_status(status, nullptr) ? 0 : 1;
    if (fs::exists(output)) {
      std::ifstream in(output);
      std::ostringstream text;
      text << in.rdbuf();
      run.output = text.str();
    }
    return run;
  }

  fs::path _dir;
};

constexpr const char* kHeader =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Language: xx\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

TEST_F(Po2CppTest, BrokenFilesFailWithFileAndLine) {
  struct Case {
    const char* body;
    int line;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"msgid \"Sair\"\nmsgstr \"Exit\n", 7, "unterminated string"},
      {"msgid \"Sair\"\nmsgstr \"E\\qxit\"\n", 7, "unknown escape"},
      {"msgid \"Sair\"\nmsgstr \"E\\u00e9\"\n", 7, "unknown escape"},  // not in PO files
      {"msgid \"Sair\"\nmsgstr \"E\\x1ff\"\n", 7, "out of range"},
      {"msgid \"Sair\"\nmsgstr \"E\\x\"\n", 7, "without hexadecimal digits"},
      {"msgid \"Sair\"\n\nmsgid \"Entrar\"\nmsgstr \"In\"\n", 7, "msgid without msgstr"},
      {"msgstr \"Exit\"\n", 6, "msgstr without msgid"},
      {"msgid \"Sair\"\nmsgstr \"Exit\" x\n", 7, "text after the string"},
      {"msgid \"Sair\"\nmsgtxt \"Exit\"\n", 7, "unknown keyword"},
      {"msgctxt \"menu\"\nmsgid \"Sair\"\nmsgstr \"Exit\"\n", 6, "contexts"},
      {"msgid \"Sair\"\nmsgstr \"Exit\"\n\nmsgid \"Sair\"\nmsgstr \"Quit\"\n", 9, "duplicate"},
      {"msgid \"Sair\"\nmsgstr \"\\377\"\n", 6, "UTF-8"},
      {"\"Exit\"\n", 6, "string without"},
  };
  for (const auto& c : cases) {
    const auto run = compile(std::string(kHeader) + c.body);
    EXPECT_NE(run.exitStatus, 0) << c.why;
    const std::string where = (_dir / "xx.po").string() + ":" + std::to_string(c.line) + ":";
    EXPECT_NE(run.errors.find(where), std::string::npos) << c.why << ": " << run.errors;
    EXPECT_TRUE(run.output.empty()) << c.why;
  }
}

TEST_F(Po2CppTest, ReadsContinuationsAndEscapesAndSkipsWhatIsNotShown) {
  const auto run = compile(std::string(kHeader) +
                           "# translator comment\n"
                           "#: src/x.cpp:1\n"
                           "msgid \"\"\n\"Linha \"\n\"\\\"um\\\"\\n\"\n"
                           "msgstr \"Line \"\n\"\\\"one\\\"\\t\\\\\"\n\n"
                           "#, c-format, fuzzy\n"
                           "msgid \"Aproximado\"\nmsgstr \"Fuzzy\"\n\n"
                           "msgid \"Vazio\"\nmsgstr \"\"\n\n"
                           "#~ msgid \"Antigo\"\n#~ msgstr \"Old\"\n\n"
                           "msgid \"Sair\"\r\nmsgstr \"Sign out\"\r\n");
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  // The table writes a newline as \012 and a tab as \011 while keeping \" and \\, and it joins the
  // continuation lines of both msgid and msgstr.
  EXPECT_NE(run.output.find(R"({"Linha \"um\"\012", "Line \"one\"\011\\"})"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(R"({"Sair", "Sign out"})"), std::string::npos) << run.output;
  // The fuzzy entry, the empty msgstr, the obsolete #~ entry and the header entry with its empty
  // msgid must all stay out of the table.
  for (const char* absent : {"Aproximado", "Vazio", "Antigo", "Language: xx"}) {
    EXPECT_EQ(run.output.find(absent), std::string::npos) << absent;
  }
}

}  // namespace
