// verdalo-check settings-load as support runs it: one line of JSON naming the
// outcome the application reaches for a stored text or a preference file, and
// the exit code (0 usable, 1 reset, set aside or unreadable). The file is never
// moved or changed by the checker.

#include <gtest/gtest.h>
#include <glib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kProgram = VDL_BINARY_ROOT "/bin/verdalo-check";
const std::string kDefaults =
    R"("settings":{"language":"pt-PT","theme":"system","printer":"network","paperWidth":80,"host":"","port":9100,)"
    R"("bluetoothAddress":"","bluetoothName":""}})";

struct CheckRun {
  int exitCode = -1;
  std::string out;
};

CheckRun run(std::vector<std::string> args) {
  args.insert(args.begin(), {kProgram, "settings-load"});
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  CheckRun result;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr, &status,
                   nullptr)) {
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = out;
  }
  g_free(out);
  return result;
}

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SettingsLoadCheck, ReportsEachOutcomeWithoutTouchingTheFile) {
  ASSERT_TRUE(fs::exists(kProgram)) << "build verdalo-check first";
  const fs::path folder = fs::path(testing::TempDir()) / "vdl-settings-load-check";
  fs::remove_all(folder);
  fs::create_directories(folder / "folder-in-place");
  const auto file = [&](const std::string& name, const std::string& contents) {
    std::ofstream(folder / name, std::ios::binary) << contents;
    return (folder / name).string();
  };
  const std::string valid = file("valid.json", R"({"verdalo.preferences.v1":"{\"language\":\"en\"}"})");
  const std::string garbage = file("garbage.json", "garbage");
  const std::string empty = file("empty.json", "");
  const std::string nested = file("nested.json", std::string(100000, '[') + std::string(100000, ']'));
  const std::string huge = file("huge.json", "{\"a\":\"" + std::string(1024 * 1024, 'x') + "\"}");
  const std::string badText = file("bad-text.json", R"({"verdalo.preferences.v1":"[1]"})");
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // the line up to the settings member, or "" for the usage error
  } cases[] = {
      {{"--none"}, 0, R"({"outcome":"defaults",)"},
      {{"--stored", R"({"theme":"dark"})"}, 0, R"({"outcome":"loaded",)"},
      {{"--stored", "not json"}, 1, R"({"outcome":"reset",)"},
      {{"--file", valid}, 0, R"({"outcome":"loaded",)"},
      {{"--file", (folder / "missing.json").string()}, 0, R"({"outcome":"defaults",)"},
      {{"--file", badText}, 1, R"({"outcome":"reset",)"},
      {{"--file", garbage}, 1, R"({"outcome":"setAside","problem":"FILE_NOT_JSON",)"},
      {{"--file", empty}, 1, R"({"outcome":"setAside","problem":"FILE_NOT_JSON",)"},
      {{"--file", nested}, 1, R"({"outcome":"setAside","problem":"FILE_TOO_DEEP",)"},
      {{"--file", huge}, 1, R"({"outcome":"setAside","problem":"FILE_TOO_LARGE",)"},
      {{"--file", (folder / "folder-in-place").string()}, 1, R"({"outcome":"unreadable","detail":)"},
      {{"--file", valid, "--stored", "{}"}, 2, ""},
  };
  for (const auto& c : cases) {
    const CheckRun result = run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back();
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.args.back() << ": " << result.out;
  }
  EXPECT_NE(run({"--file", valid}).out.find(R"("language":"en")"), std::string::npos);
  EXPECT_EQ(run({"--file", garbage}).out, R"({"outcome":"setAside","problem":"FILE_NOT_JSON",)" + kDefaults + "\n");
  // Judged, never moved.
  EXPECT_EQ(read(garbage), "garbage");
  EXPECT_TRUE(fs::exists(nested));
  fs::remove_all(folder);
}

}  // namespace
