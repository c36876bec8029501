#pragma once
// Small helpers of the packaging tests: running a command to its end, temporary
// folders, files, a private X server, and the checks every installed tree passes.

#include <gio/gio.h>

#include <filesystem>
#include <functional>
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

// `cmake --install` of the build tree `binaryRoot` into `destdir` (prefix /usr).
CommandResult installTree(const std::string& binaryRoot, const std::filesystem::path& destdir);

// `cpack -G DEB` of the build tree `binaryRoot` into `folder`: the package
// written (empty when none), with cpack's output in `log`.
std::filesystem::path packageTree(const std::string& binaryRoot, const std::filesystem::path& folder,
                                  std::string& log);

// Runs an installed program as a user would start it: from "/", with an
// environment of `environment`, a plain system PATH and this process's
// sanitizer settings alone, so nothing of the build tree is on any search path.
CommandResult runIsolated(const std::vector<std::string>& argv,
                          const std::map<std::string, std::string>& environment = {});

// Every command-line program of an installed tree (`usr` is its /usr) starts
// from there and answers: verdalo-check --version, --help and an endpoint
// check; verdalo-sandbox --help when `withSandbox`.
void expectCommandLineProgramsStart(const std::filesystem::path& usr, bool withSandbox);

// What `hardening-check` and the ELF headers say is missing from a program or
// library built with the release hardening flags; empty when nothing is.
std::vector<std::string> missingHardening(const std::filesystem::path& elf);

// The ELF files (programs and libraries, not links) under `folder`.
std::vector<std::filesystem::path> elfFilesUnder(const std::filesystem::path& folder);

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

// Starts the installed application through `link` on `display` with the given
// XDG_DATA_DIRS and a fresh configuration folder, waits (two minutes at most)
// until its window is shown, hands the window's id to `inspect` and stops it.
// Returns what went wrong, or an empty text.
std::string runUntilWindowShown(const std::filesystem::path& link, const std::string& display,
                                const std::string& dataDirs, const std::function<void(const std::string&)>& inspect);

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
