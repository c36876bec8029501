#pragma once
// Runs the built verdalo-sandbox for a test: on a free loopback port, with the
// test certificates, its output captured in files, stopped by a signal.

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GSubprocess GSubprocess;

namespace vdl::test {

inline constexpr const char* kSandboxBinary = VDL_BINARY_ROOT "/bin/verdalo-sandbox";
inline constexpr const char* kServerCert = VDL_BINARY_ROOT "/certs/server.pem";
inline constexpr const char* kServerKey = VDL_BINARY_ROOT "/certs/server-key.pem";
inline constexpr const char* kCaFile = VDL_BINARY_ROOT "/certs/ca.pem";

struct SandboxExit {
  int status = -1;  // exit status; -1 when killed by a signal
  std::string out;
  std::string err;
};

class SandboxProcess {
 public:
  // Starts the sandbox with `--port 0 --cert … --key …` plus `arguments` and
  // waits until it says where it listens; throws std::runtime_error (with its
  // output) when it does not. `binary` runs another build of it (a benchmark
  // comparing two).
  explicit SandboxProcess(std::vector<std::string> arguments = {"--quiet"}, std::string binary = kSandboxBinary);
  ~SandboxProcess();
  SandboxProcess(const SandboxProcess&) = delete;
  SandboxProcess& operator=(const SandboxProcess&) = delete;

  int port() const { return _port; }
  // The process id; 0 once it has exited.
  int pid() const;
  // "https://127.0.0.1:PORT" + path.
  std::string url(std::string_view path) const;

  // Sends the signal, waits for the exit and returns the status and output.
  SandboxExit stop(int signal = SIGTERM);

  // Runs the sandbox with exactly these arguments until it exits by itself
  // (for start-up failures); gives up after 30 s.
  static SandboxExit runToExit(const std::vector<std::string>& arguments);

 private:
  GSubprocess* _process = nullptr;
  std::string _binary;
  std::string _directory;
  int _port = 0;
};

}  // namespace vdl::test
