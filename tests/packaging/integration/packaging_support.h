#pragma once
// Small helpers of the packaging tests: running a command to its end, temporary
// folders, files and a private X server.

#include <gio/gio.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "toolkit/core/gobject_ptr.h"

namespace vdl::test {

struct CommandResult {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string out;  // standard output and error, interleaved
};

// Runs `argv` (PATH is searched) with `environment` added to this process's,
// and waits for it.
CommandResult runCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment = {});

std::string readText(const std::filesystem::path& file);

// A temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& prefix);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// Xvfb on a display of its own, for as long as this object lives.
class PrivateXServer {
 public:
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& display() const { return _display; }

 private:
  tk::GObjectPtr<GSubprocess> _process;
  std::string _display;
};

}  // namespace vdl::test
