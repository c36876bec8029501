/*
 * Starts the sandbox executable as a child process through GSubprocess, with stdout and stderr
 * redirected to files in a private temporary folder. The constructor polls the captured stdout
 * until the announced listening URL appears and takes the port from it. stop() signals the child,
 * waits for it and reads both files back into a SandboxExit. runToExit is the one-shot variant
 * that waits for the child to end by itself. The folder is removed only after the process has been
 * reaped, by the destructor or at the end of runToExit.
 */
#include "support/sandbox_process.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vdl::test {

namespace {

// Returns an empty string when the file cannot be opened, so a child that has not written yet
// reads as no output.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string makeDirectory() {
  GError* error = nullptr;
  // The XXXXXX is replaced with a unique suffix, and the folder is created under the system
  // temporary directory.
  gchar* path = g_dir_make_tmp("verdalo-sandbox-XXXXXX", &error);
  if (!path) {
    const std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot create a temporary folder: " + message);
  }
  std::string out(path);
  g_free(path);
  return out;
}

GSubprocess* launch(const std::string& binary, const std::vector<std::string>& arguments,
                    const std::string& directory) {
  // argv holds pointers into binary and arguments, so both must outlive the spawn call below; the
  // list ends with the null entry that spawnv requires.
  std::vector<const char*> argv{binary.c_str()};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  g_subprocess_launcher_set_stdout_file_path(launcher, (directory + "/out.txt").c_str());
  g_subprocess_launcher_set_stderr_file_path(launcher, (directory + "/err.txt").c_str());
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  if (!process) {
    const std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot start " + binary + ": " + message);
  }
  return process;
}

SandboxExit finish(GSubprocess* process, const std::string& directory) {
  g_subprocess_wait(process, nullptr, nullptr);
  SandboxExit result;
  // A child ended by a signal has no exit status, so it is reported as -1.
  result.status = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  result.out = readFile(directory + "/out.txt");
  result.err = readFile(directory + "/err.txt");
  return result;
}

void removeDirectory(const std::string& directory) {
  g_remove((directory + "/out.txt").c_str());
  g_remove((directory + "/err.txt").c_str());
  g_rmdir(directory.c_str());
}

}  // namespace

SandboxProcess::SandboxProcess(std::vector<std::string> arguments, std::string binary)
    : _binary(std::move(binary)), _directory(makeDirectory()) {
  // Port 0 makes the sandbox choose a free port; the caller's arguments follow the fixed ones, so
  // by default this runs `--port 0 --cert … --key … --quiet`.
  std::vector<std::string> all{"--port", "0", "--cert", kServerCert, "--key", kServerKey};
  all.insert(all.end(), arguments.begin(), arguments.end());
  _process = launch(_binary, all, _directory);
  static const std::regex listening(R"(listening on https://127\.0\.0\.1:(\d+)/service\.asmx)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::smatch match;
    const std::string out = readFile(_directory + "/out.txt");
    if (std::regex_search(out, match, listening)) {
      _port = std::stoi(match[1].str());
      return;
    }
    // The exit check comes after the read, so output written just before the child died is still
    // searched once.
    if (!g_subprocess_get_identifier(_process)) break;  // it exited
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // stop() skips the signal when the child has already exited; either way the captured output goes
  // into the exception message.
  const SandboxExit early = stop(SIGKILL);
  throw std::runtime_error("the sandbox did not start: " + early.out + early.err);
}

SandboxProcess::~SandboxProcess() {
  // _process is null once stop() has run, so an explicit stop is not repeated here.
  if (_process) stop(SIGKILL);
  removeDirectory(_directory);
}

int SandboxProcess::pid() const {
  const char* identifier = _process ? g_subprocess_get_identifier(_process) : nullptr;
  // The identifier is the pid as a decimal string, and it is null once the child has exited, which
  // gives 0.
  return identifier ? std::atoi(identifier) : 0;
}

std::string SandboxProcess::url(std::string_view path) const {
  return "https://127.0.0.1:" + std::to_string(_port) + std::string(path);
}

SandboxExit SandboxProcess::stop(int signal) {
  if (!_process) return {};
  // Only a running child is signalled; one that already exited is just reaped by finish().
  if (g_subprocess_get_identifier(_process)) g_subprocess_send_signal(_process, signal);
  SandboxExit result = finish(_process, _directory);
  g_object_unref(_process);
  // Clearing _process makes later stop() calls return a default SandboxExit with status -1 and
  // empty output.
  _process = nullptr;
  return result;
}

SandboxExit SandboxProcess::runToExit(const std::vector<std::string>& arguments) {
  const std::string directory = makeDirectory();
  // Unlike the constructor, this adds no --port, --cert or --key, and it always runs
  // kSandboxBinary.
  GSubprocess* process = launch(kSandboxBinary, arguments, directory);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (g_subprocess_get_identifier(process) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child still running at the deadline is killed so finish() cannot block without end; its
  // status then reads -1.
  if (g_subprocess_get_identifier(process)) g_subprocess_force_exit(process);
  SandboxExit result = finish(process, directory);
  g_object_unref(process);
  removeDirectory(directory);
  return result;
}

}  // namespace vdl::test
