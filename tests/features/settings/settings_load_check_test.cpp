// verdalo-check settings-load as support runs it: one line of JSON naming the
// outcome the application reaches for a stored text or a preference file, and
// the exit code (0 usable, 1 reset, set aside or unreadable). The file is never
// moved or changed by the checker.

#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The checker binary is looked up under the build tree given by VDL_BINARY_ROOT.
const std::string kProgram = VDL_BINARY_ROOT "/bin/verdalo-check";
// The settings member printed for default values, with the closing brace of the whole line, so a
// full output line can be compared against it.
const std::string kDefaults =
    R"("settings":{"language":"pt-PT","theme":"system","printer":"network","paperWidth":80,"host":"","port":9100,)"
    R"("bluetoothAddress":"","bluetoothName":""}})";

struct CheckRun {
  int exitCode = -1;
  std::string out;
};

// `asUser`: as an ordinary user (through setpriv when the test runs as root,
// who reads whatever the permissions say).
CheckRun run(std::vector<std::string> args, bool asUser = false) {
  // Puts the program and its subcommand first; when the test runs as root and asUser is set,
  // setpriv goes in front to run it as uid and gid 65534 with no extra groups, so permission bits
  // apply.
  args.insert(args.begin(), {kProgram, "settings-load"});
  if (asUser && geteuid() == 0) {
    args.insert(args.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  // g_spawn_sync takes a null-terminated array of mutable char pointers; these point into `args`,
  // which outlives the call.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gint status = 0;
  CheckRun result;
  // stderr is discarded, and the program name is looked up on PATH, which the bare setpriv name
  // needs.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_SEARCH_PATH);
  // If spawning fails, exitCode stays -1 and out stays empty; a process ended by a signal also
  // reports -1.
  if (g_spawn_sync(nullptr, argv.data(), nullptr, flags, nullptr, nullptr, &out, nullptr, &status, nullptr)) {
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

// Builds one file per outcome in a fresh temp folder: valid, not JSON, empty, 100,000 levels of
// nesting, a 1 MiB text, a stored text that is an array, a fifo, symlinks to the fifo and to a
// device, a folder in place of the file, and a file with no permissions. Passing both --file and
// --stored is a usage error with exit code 2.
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
  const std::string fifo = (folder / "fifo.json").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, folder / "link-to-fifo.json");
  fs::create_symlink("/dev/zero", folder / "link-to-device.json");
  const std::string denied = file("denied.json", "{}");
  fs::permissions(denied, fs::perms::none);
  // The folder itself is opened to everyone so the ordinary user can reach denied.json, whose own
  // permissions are then what fails.
  fs::permissions(folder, fs::perms::all);
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // the line up to the settings member, or "" for the usage error
    bool asUser = false;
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
      // Never opened for reading, so nothing waits for a writer or reads a device.
      {{"--file", fifo}, 1, R"({"outcome":"setAside","problem":"FILE_NOT_REGULAR",)"},
      {{"--file", (folder / "link-to-fifo.json").string()}, 1,
       R"({"outcome":"setAside","problem":"FILE_NOT_REGULAR",)"},
      {{"--file", (folder / "link-to-device.json").string()}, 1,
       R"({"outcome":"setAside","problem":"FILE_NOT_REGULAR",)"},
      {{"--file", denied}, 1, R"({"outcome":"setAside","problem":"FILE_UNREADABLE",)", true},
  };
  for (const auto& c : cases) {
    const CheckRun result = run(c.args, c.asUser);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.args.back();
    // rfind at position 0 matches only at the start, so this is a prefix check; the empty prefix
    // of the usage case always matches.
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.args.back() << ": " << result.out;
  }
  EXPECT_NE(run({"--file", valid}).out.find(R"("language":"en")"), std::string::npos);
  // The full line for a set-aside file is the outcome prefix, the default settings and a newline.
  EXPECT_EQ(run({"--file", garbage}).out, R"({"outcome":"setAside","problem":"FILE_NOT_JSON",)" + kDefaults + "\n");
  // Judged, never moved.
  EXPECT_EQ(read(garbage), "garbage");
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::exists(denied));
  fs::remove_all(folder);
}

}  // namespace
