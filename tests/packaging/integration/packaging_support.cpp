/*
 * Runs external commands through GIO subprocesses and turns their outcomes into results and
 * expectations for the packaging tests. runCommand and runIsolated share a launcher that sends
 * stderr into the stdout pipe, so spawnAndCollect hands back one interleaved text plus an exit
 * status. runCommand adds to this process's environment, while runIsolated builds a minimal one
 * from scratch. The install, package, start-up and hardening checks are built on these two.
 * runUntilWindowShown polls xdotool while pumping the default main context, and TemporaryFolder
 * and PrivateXServer tie a scratch directory and an Xvfb process to an object's lifetime.
 */
#include "packaging_support.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "build_config.h"
#include "toolkit/core/gobject_ptr.h"

namespace vdl::test {

namespace {

namespace fs = std::filesystem;

// Failing to start or to read leaves status at -1 and puts the error text in out, so callers can
// print out whenever status is nonzero.
CommandResult spawnAndCollect(GSubprocessLauncher* launcher, const std::vector<std::string>& argv) {
  std::vector<const gchar*> arguments;
  for (const auto& argument : argv) arguments.push_back(argument.c_str());
  // g_subprocess_launcher_spawnv reads until a NULL entry, and the pointers refer to argv's
  // strings, which must outlive the spawn.
  arguments.push_back(nullptr);
  tk::GErrorPtr error;
  tk::GObjectPtr<GSubprocess> process =
      tk::GObjectPtr<GSubprocess>::adopt(g_subprocess_launcher_spawnv(launcher, arguments.data(), error.out()));
  CommandResult result;
  if (!process) {
    result.out = "cannot start " + argv.front();
    result.out += ": " + error.message();
    return result;
  }
  tk::GCharPtr out;
  // With no stdin given, this reads stdout to its end and waits for the exit; stderr is already
  // merged into that pipe, so one buffer collects both.
  if (!g_subprocess_communicate_utf8(process.get(), nullptr, nullptr, out.out(), nullptr, error.out())) {
    result.out = "cannot read " + argv.front();
    result.out += ": " + error.message();
    return result;
  }
  result.out = out.str();
  // A process ended by a signal has not exited, so its status stays -1 rather than taking a
  // misleading code.
  if (g_subprocess_get_if_exited(process.get())) result.status = g_subprocess_get_exit_status(process.get());
  return result;
}

// STDERR_MERGE is what gives CommandResult.out its interleaved order of both streams.
tk::GObjectPtr<GSubprocessLauncher> collectingLauncher() {
  return tk::GObjectPtr<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE)));
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Fewer endbr64 instructions than this: the program was built without -fcf-protection.
constexpr int kLeastBranchTargets = 8;

}  // namespace

// The child starts from this process's environment, and each entry overwrites (TRUE) any inherited
// variable of the same name, e.g. DESTDIR for installTree.
CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment) {
  const auto launcher = collectingLauncher();
  for (const auto& [name, value] : environment) g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
  return spawnAndCollect(launcher.get(), argv);
}

// DESTDIR prefixes every installed path, so with prefix /usr the files land under destdir/usr, the
// tree the tests then inspect.
CommandResult installTree(const std::string& binaryRoot, const fs::path& destdir) {
  return runCommand({"cmake", "--install", binaryRoot, "--prefix", "/usr"}, {{"DESTDIR", destdir.string()}});
}

// Returns an empty path both when cpack fails and when it succeeds without writing a .deb; log
// always receives cpack's output. Only folder's top level is searched, and directory_iterator
// order is unspecified, so with several packages any one of them may be returned.
fs::path packageTree(const std::string& binaryRoot, const fs::path& folder, std::string& log) {
  const auto result =
      runCommand({"cpack", "-G", "DEB", "--config", binaryRoot + "/CPackConfig.cmake", "-B", folder.string()});
  log = result.out;
  if (result.status != 0) return {};
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".deb") return entry.path();
  }
  return {};
}

// A fixed PATH and LANG come first, then HOME and the sanitizer options when set here, then the
// caller's entries, which win on a clash. std::map keeps the names unique, so each variable
// appears once in the final NAME=VALUE list.
CommandResult runIsolated(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment) {
  std::map<std::string, std::string> variables{{"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};
  for (const char* kept : {"HOME", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = g_getenv(kept)) variables[kept] = value;
  }
  for (const auto& [name, value] : environment) variables[name] = value;
  // environ only points into these strings, so lines must stay alive and unchanged until the spawn
  // below.
  std::vector<std::string> lines;
  for (const auto& [name, value] : variables) lines.push_back(name + "=" + value);
  std::vector<gchar*> environ;
  for (auto& line : lines) environ.push_back(line.data());
  environ.push_back(nullptr);
  const auto launcher = collectingLauncher();
  g_subprocess_launcher_set_environ(launcher.get(), environ.data());
  // Starting from "/" keeps relative lookups from finding files in the test's working directory.
  g_subprocess_launcher_set_cwd(launcher.get(), "/");
  return spawnAndCollect(launcher.get(), argv);
}

// Each expectation prints the command's output on failure, so a crash shows in the test log. The
// version text must match exactly, including the trailing newline.
void expectCommandLineProgramsStart(const fs::path& usr, bool withSandbox) {
  const std::string check = (usr / "bin" / "verdalo-check").string();
  const auto version = runIsolated({check, "--version"});
  EXPECT_EQ(version.status, 0) << version.out;
  EXPECT_EQ(version.out, "verdalo-check " + std::string(build::kVersion) + "\n");
  const auto help = runIsolated({check, "--help"});
  EXPECT_EQ(help.status, 0) << help.out;
  EXPECT_TRUE(contains(help.out, "\nCommands:\n") && contains(help.out, "  endpoint TEXT")) << help.out;
  const auto endpoint = runIsolated({check, "endpoint", "https://example.org/x.asmx"});
  EXPECT_EQ(endpoint.status, 0) << endpoint.out;
  EXPECT_EQ(endpoint.out, "{\"ok\":true,\"endpoint\":\"https://example.org/x.asmx\"}\n");
  if (withSandbox) {
    const auto sandbox = runIsolated({(usr / "bin" / "verdalo-sandbox").string(), "--help"});
    EXPECT_EQ(sandbox.status, 0) << sandbox.out;
    EXPECT_TRUE(contains(sandbox.out, "--payload-form")) << sandbox.out;
  }
}

// hardening-check's own control-flow check is turned off and replaced by an endbr64 count on
// x86-64. The readelf checks for BIND_NOW, GNU_RELRO and __stack_chk_fail run on every file,
// whatever hardening-check said.
std::vector<std::string> missingHardening(const fs::path& elf) {
  std::vector<std::string> missing;
  // hardening-check prints one line per feature, "...: no..." for one it lacks
  // ("unknown" when a small program calls no function that could be fortified,
  // "(ignored)" for PIE on a library). Its control-flow check reads the ELF's
  // CET property, which no program linked on Debian 12 has: the C runtime's
  // start files carry none. That flag is checked below by its instructions.
  // A library whose only fortifiable calls are memcpy/memmove of C++ strings
  // and vectors (sizes known at run time only) has nothing the fortified libc
  // could check, though built with _FORTIFY_SOURCE; the verbose report names them.
  const auto report = runCommand({"hardening-check", "--nocfprotection", "--verbose", elf.string()});
  // A -1 status or a start failure is recorded as a finding, so an unusable tool fails the test
  // instead of yielding an empty list.
  if (report.status == -1 || contains(report.out, "cannot start")) missing.push_back(report.out);
  std::istringstream lines(report.out);
  // Stays true unless an "unprotected:" line names something other than memcpy or memmove; with no
  // such lines at all it remains true.
  bool onlyRuntimeCopies = true;
  std::string fortify;
  for (std::string line; std::getline(lines, line);) {
    if (contains(line, "unprotected:") && !contains(line, ": memcpy") && !contains(line, ": memmove")) {
      onlyRuntimeCopies = false;
    }
    if (!contains(line, ": no") || contains(line, "(ignored)")) continue;
    // The Fortify line is held back because whether it counts depends on "unprotected:" lines that
    // may come after it.
    if (contains(line, "Fortify Source functions")) {
      fortify = "hardening-check:" + line;
    } else {
      missing.push_back("hardening-check:" + line);
    }
  }
  // Example: a library whose verbose report lists only "unprotected: memcpy" keeps
  // onlyRuntimeCopies true, so its Fortify "no" is dropped; a listed strcpy would turn it false
  // and report that line.
  if (!fortify.empty() && !onlyRuntimeCopies) missing.push_back(fortify);
  // -fcf-protection puts an endbr64 at every function that can be called
  // indirectly; the C runtime's start files bring two of their own, so a
  // program built without the flag shows two and ours show from a dozen up.
  const auto header = runCommand({"readelf", "--file-header", elf.string()});
  // The endbr64 count runs only for x86-64 files; on other machines the check is skipped.
  if (contains(header.out, "X86-64")) {
    const auto branchTargets =
        runCommand({"sh", "-c", "objdump -d --no-show-raw-insn \"$0\" | grep -c endbr64", elf.string()});
    // Example: a program built without the flag shows 2, below 8, and is reported. The status is
    // tested first, so stoi only sees grep's count.
    if (branchTargets.status != 0 || std::stoi(branchTargets.out) < kLeastBranchTargets) {
      missing.push_back("no -fcf-protection (endbr64 instructions: " + branchTargets.out + ")");
    }
  }
  // The same facts straight from the ELF headers, in case the tool's rules change.
  const auto dynamic = runCommand({"readelf", "--dynamic", "--wide", elf.string()});
  // Either form counts: a BIND_NOW entry, or NOW among the flags that readelf prints for a flags
  // entry.
  if (!contains(dynamic.out, "BIND_NOW") && !contains(dynamic.out, "Flags: NOW")) missing.push_back("no BIND_NOW");
  const auto segments = runCommand({"readelf", "--segments", "--wide", elf.string()});
  if (!contains(segments.out, "GNU_RELRO")) missing.push_back("no GNU_RELRO segment");
  const auto symbols = runCommand({"readelf", "--dyn-syms", "--wide", elf.string()});
  // Detected through the import of __stack_chk_fail in the dynamic symbol table.
  if (!contains(symbols.out, "__stack_chk_fail")) missing.push_back("no stack protector (__stack_chk_fail)");
  return missing;
}

// Symlinks are skipped, so a library reached through its soname link is checked only once.
std::vector<fs::path> elfFilesUnder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // is_symlink is tested on the path itself because entry.is_regular_file follows links.
    if (fs::is_symlink(entry.path()) || !entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    // The literal is split because a \x escape consumes every following hex digit, and E is one; a
    // file shorter than four bytes fails the read and is skipped.
    if (in && std::string(magic, sizeof magic) == "\x7f" "ELF") files.push_back(entry.path());
  }
  return files;
}

// Unlike runCommand, the child's output is silenced, since only its window matters. The fresh
// XDG_CONFIG_HOME keeps the test user's settings away from the program. The returned text is empty
// only when a window was found and inspect ran.
std::string runUntilWindowShown(const fs::path& link, const std::string& display, const std::string& dataDirs,
                                const std::function<void(const std::string&)>& inspect) {
  TemporaryFolder config("vdl-install-config");
  tk::GObjectPtr<GSubprocessLauncher> launcher = tk::GObjectPtr<GSubprocessLauncher>::adopt(
      g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                              G_SUBPROCESS_FLAGS_STDERR_SILENCE)));
  for (const auto& [name, value] : std::map<std::string, std::string>{{"DISPLAY", display},
                                                                       {"XDG_CONFIG_HOME", config.path().string()},
                                                                       {"XDG_DATA_DIRS", dataDirs},
                                                                       {"GDK_GL", "disable"},
                                                                       {"NO_AT_BRIDGE", "1"},
                                                                       {"ASAN_OPTIONS", "detect_leaks=0"}}) {
    g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
  }
  // Without WAYLAND_DISPLAY, GDK uses X11 on the given DISPLAY. Without LD_LIBRARY_PATH, the
  // program must find its libraries through its installed layout alone.
  g_subprocess_launcher_unsetenv(launcher.get(), "WAYLAND_DISPLAY");
  g_subprocess_launcher_unsetenv(launcher.get(), "LD_LIBRARY_PATH");
  g_subprocess_launcher_set_cwd(launcher.get(), "/");
  tk::GErrorPtr error;
  tk::GObjectPtr<GSubprocess> app = tk::GObjectPtr<GSubprocess>::adopt(
      g_subprocess_launcher_spawn(launcher.get(), error.out(), link.c_str(), nullptr));
  if (!app) return "cannot start " + link.string() + ": " + error.message();

  // Polls for the shown window until it appears, the program ends or two minutes pass.
  bool ended = false;
  // The callback only sets ended, and it runs from the default main context, which is why the loop
  // below iterates that context.
  g_subprocess_wait_async(
      app.get(), nullptr, [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &ended);
  const std::map<std::string, std::string> onDisplay{{"DISPLAY", display}};
  CommandResult found;
  // Monotonic microseconds: 120 * 1,000,000 is two minutes, unaffected by wall-clock changes.
  const gint64 deadline = g_get_monotonic_time() + 120 * G_USEC_PER_SEC;
  while (!ended && g_get_monotonic_time() < deadline) {
    // xdotool exits 0 only once a visible window with exactly this name exists; the anchors keep
    // longer titles that contain it from matching.
    found = runCommand({"xdotool", "search", "--onlyvisible", "--name", "^verdalo_app$"}, onDisplay);
    if (found.status == 0) break;
    // Dispatches every pending event without blocking, so the wait callback can run, then sleeps
    // 100 ms before polling again.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(100 * 1000);
  }
  std::string failure;
  if (ended) {
    failure = "the installed program ended before showing its window";
  } else if (found.status != 0) {
    failure = "no window shown: " + found.out;
  } else {
    // xdotool prints one window id per line, and only the first is passed on.
    inspect(found.out.substr(0, found.out.find('\n')));
  }
  // The blocking iteration lasts until the wait callback has fired, so the program has ended
  // before app is released.
  if (!ended) g_subprocess_force_exit(app.get());
  while (!ended) g_main_context_iteration(nullptr, TRUE);
  return failure;
}

// Reads the file as raw bytes; a missing file gives an empty text rather than an error.
std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// g_dir_make_tmp replaces XXXXXX with random characters and creates the folder in the system
// temporary directory, returning null on failure, which is turned into an exception here.
TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  tk::GCharPtr made(g_dir_make_tmp((prefix + "-XXXXXX").c_str(), nullptr));
  if (!made) throw std::runtime_error("cannot make a temporary folder");
  _path = made.get();
}

TemporaryFolder::~TemporaryFolder() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

PrivateXServer::PrivateXServer() {
  tk::GErrorPtr error;
  // -displayfd 1 makes Xvfb choose a free display number and write it to stdout, so concurrent
  // runs do not collide; -nolisten tcp leaves only local connections.
  _process = tk::GObjectPtr<GSubprocess>::adopt(g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, error.out(), "Xvfb",
                                                                  "-displayfd", "1", "-screen", "0", "1600x900x24",
                                                                  "-nolisten", "tcp", nullptr));
  if (!_process) throw std::runtime_error(std::string("cannot start Xvfb: ") + error.message());
  // Xvfb writes its display number once it accepts clients.
  tk::GObjectPtr<GDataInputStream> lines =
      tk::GObjectPtr<GDataInputStream>::adopt(g_data_input_stream_new(g_subprocess_get_stdout_pipe(_process.get())));
  // Blocks until the first line arrives; null means stdout closed without a number.
  tk::GCharPtr number(g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr));
  if (!number) throw std::runtime_error("Xvfb did not start");
  // e.g. "99" becomes ":99", the form DISPLAY expects.
  _display = std::string(1, ':').append(number.get());
}

PrivateXServer::~PrivateXServer() {
  // Waiting after force_exit reaps Xvfb before _process drops its reference.
  g_subprocess_force_exit(_process.get());
  g_subprocess_wait(_process.get(), nullptr, nullptr);
}

}  // namespace vdl::test
