#include "packaging_support.h"

#include <gio/gio.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "toolkit/core/gobject_ptr.h"

namespace vdl::test {

CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment) {
  tk::GObjectPtr<GSubprocessLauncher> launcher = tk::GObjectPtr<GSubprocessLauncher>::adopt(
      g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                              G_SUBPROCESS_FLAGS_STDERR_MERGE)));
  for (const auto& [name, value] : environment) g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
  std::vector<const gchar*> arguments;
  for (const auto& argument : argv) arguments.push_back(argument.c_str());
  arguments.push_back(nullptr);
  tk::GErrorPtr error;
  tk::GObjectPtr<GSubprocess> process = tk::GObjectPtr<GSubprocess>::adopt(
      g_subprocess_launcher_spawnv(launcher.get(), arguments.data(), error.out()));
  CommandResult result;
  if (!process) {
    result.out = "cannot start " + argv.front();
    result.out += ": " + error.message();
    return result;
  }
  tk::GCharPtr out;
  if (!g_subprocess_communicate_utf8(process.get(), nullptr, nullptr, out.out(), nullptr, error.out())) {
    result.out = "cannot read " + argv.front();
    result.out += ": " + error.message();
    return result;
  }
  result.out = out.str();
  if (g_subprocess_get_if_exited(process.get())) result.status = g_subprocess_get_exit_status(process.get());
  return result;
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  tk::GCharPtr made(g_dir_make_tmp((prefix + "-XXXXXX").c_str(), nullptr));
  if (!made) throw std::runtime_error("cannot make a temporary folder");
  _path = made.get();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

PrivateXServer::PrivateXServer() {
  tk::GErrorPtr error;
  _process = tk::GObjectPtr<GSubprocess>::adopt(g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, error.out(), "Xvfb",
                                                                  "-displayfd", "1", "-screen", "0", "1600x900x24",
                                                                  "-nolisten", "tcp", nullptr));
  if (!_process) throw std::runtime_error(std::string("cannot start Xvfb: ") + error.message());
  // Xvfb writes its display number once it accepts clients.
  tk::GObjectPtr<GDataInputStream> lines =
      tk::GObjectPtr<GDataInputStream>::adopt(g_data_input_stream_new(g_subprocess_get_stdout_pipe(_process.get())));
  tk::GCharPtr number(g_data_input_stream_read_line(lines.get(), nullptr, nullptr, nullptr));
  if (!number) throw std::runtime_error("Xvfb did not start");
  _display = std::string(1, ':').append(number.get());
}

PrivateXServer::~PrivateXServer() {
  g_subprocess_force_exit(_process.get());
  g_subprocess_wait(_process.get(), nullptr, nullptr);
}

}  // namespace vdl::test
