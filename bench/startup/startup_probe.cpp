// Measures, in one run, the time from process start to the first visible frame
// and the peak resident memory of verdalo_app and of two anchors, a minimal
// GTK 3 window (C) and a minimal gtkmm window, under the same display settings
// (GDK_GL=disable, a fresh settings folder), and prints all three and the
// application's ratios to each anchor. Runs alternate between the programs
// after one unmeasured warm-up each; figures are medians.
//
//   startup_probe [--runs N] [--settle-ms M] [--also LABEL=PROGRAM]...
//
// --also adds another build of the application (say, a copy of an earlier
// bundle) to the same alternation, so a before/after pair shares the machine's
// load; each gets its ratios to the anchors.
//
// Each program writes a line to the descriptor named by VDL_FIRST_FRAME_FD
// after its first paint on screen; the peak memory is the child's maximum
// resident set (wait4) from start until `settle` after that frame.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMarkerFd = 3;

struct Sample {
  double firstFrameMs = 0;
  double peakMiB = 0;
};

struct Program {
  std::string label;
  std::string path;
  std::vector<Sample> samples;
};

std::string gSettingsHome;

// The environment of every child: ours with the probe's settings on top.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("GDK_GL=", 0) == 0 || text.rfind("VDL_FIRST_FRAME_FD=", 0) == 0 ||
        text.rfind("XDG_CONFIG_HOME=", 0) == 0 || text.rfind("NO_AT_BRIDGE=", 0) == 0) {
      continue;
    }
    env.push_back(text);
  }
  env.push_back("GDK_GL=disable");
  env.push_back("NO_AT_BRIDGE=1");
  env.push_back("VDL_FIRST_FRAME_FD=" + std::to_string(kMarkerFd));
  env.push_back("XDG_CONFIG_HOME=" + gSettingsHome);
  return env;
}

std::optional<Sample> measure(const std::string& path, std::chrono::milliseconds settle) {
  int marker[2];
  if (pipe2(marker, O_CLOEXEC) != 0) return std::nullopt;
  std::vector<std::string> env = childEnvironment();
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(marker[1], kMarkerFd);  // dup2 clears close-on-exec on the copy
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    execve(path.c_str(), argv, envp.data());
    _exit(127);
  }
  close(marker[1]);
  if (pid < 0) {
    close(marker[0]);
    return std::nullopt;
  }

  pollfd ready{marker[0], POLLIN, 0};
  char line[32] = {};
  const bool framed = poll(&ready, 1, 60000) == 1 && read(marker[0], line, sizeof line - 1) > 0 &&
                      std::strncmp(line, "first-frame", 11) == 0;
  const auto firstFrame = Clock::now();
  close(marker[0]);
  if (framed) usleep(static_cast<useconds_t>(settle.count()) * 1000);
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!framed) return std::nullopt;
  return Sample{std::chrono::duration<double, std::milli>(firstFrame - start).count(), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Starts a private X server when there is no display; returns its pid.
pid_t startXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char number[16] = {};
  const ssize_t got = read(fds[0], number, sizeof number - 1);
  close(fds[0]);
  if (got <= 0) return -1;
  number[std::strcspn(number, "\n")] = '\0';
  setenv("DISPLAY", (std::string(":") + number).c_str(), 1);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int settleMs = 1000;
  std::vector<Program> others;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--settle-ms" && i + 1 < argc) {
      settleMs = std::max(0, std::atoi(argv[++i]));
    } else if (option == "--also" && i + 1 < argc && std::strchr(argv[i + 1], '=')) {
      const std::string labelledProgram = argv[++i];
      const std::size_t equals = labelledProgram.find('=');
      others.push_back({labelledProgram.substr(0, equals), labelledProgram.substr(equals + 1), {}});
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--settle-ms M] [--also LABEL=PROGRAM]...\n", argv[0]);
      return 2;
    }
  }

  pid_t xvfb = -1;
  if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
    xvfb = startXvfb();
    if (xvfb < 0) {
      std::fprintf(stderr, "no display and Xvfb could not be started\n");
      return 1;
    }
  }
  char settingsTemplate[] = "/tmp/vdl-startup-XXXXXX";
  if (!mkdtemp(settingsTemplate)) return 1;
  gSettingsHome = settingsTemplate;

  std::vector<Program> programs = {{"verdalo_app", VDL_APP_PROGRAM, {}},
                                   {"minimal_window", VDL_MINIMAL_WINDOW_PROGRAM, {}},
                                   {"minimal_gtkmm", VDL_MINIMAL_GTKMM_WINDOW_PROGRAM, {}}};
  constexpr std::size_t kAnchors[] = {1, 2};
  programs.insert(programs.end(), others.begin(), others.end());
  const auto settle = std::chrono::milliseconds(settleMs);
  int failures = 0;
  for (auto& program : programs) {
    if (!measure(program.path, settle)) ++failures;  // warm-up: file cache, font cache
  }
  for (int run = 0; run < runs; ++run) {
    for (auto& program : programs) {
      if (auto sample = measure(program.path, settle)) {
        program.samples.push_back(*sample);
      } else {
        ++failures;
      }
    }
  }
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  std::string cleanup = "rm -rf '" + gSettingsHome + "'";
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", gSettingsHome.c_str());

  std::printf("start-up probe: %d runs each, GDK_GL=disable, DISPLAY=%s, peak memory until %d ms after the first frame\n",
              runs, std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "", settleMs);
  std::printf("%-16s %22s %22s\n", "program", "first frame ms (median)", "peak RSS MiB (median)");
  std::vector<double> frame(programs.size(), 0.0);
  std::vector<double> peak(programs.size(), 0.0);
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const auto& samples = programs[i].samples;
    if (samples.empty()) {
      std::printf("%-16s %22s %22s\n", programs[i].label.c_str(), "failed", "failed");
      continue;
    }
    std::vector<double> times;
    std::vector<double> peaks;
    for (const auto& sample : samples) {
      times.push_back(sample.firstFrameMs);
      peaks.push_back(sample.peakMiB);
    }
    frame[i] = median(times);
    peak[i] = median(peaks);
    std::printf("%-16s %22.1f %22.1f\n", programs[i].label.c_str(), frame[i], peak[i]);
  }
  // Each build of the application against each anchor.
  for (std::size_t app = 0; app < programs.size(); ++app) {
    if (app == kAnchors[0] || app == kAnchors[1] || frame[app] <= 0) continue;
    const std::string prefix = app == 0 ? std::string("app") : programs[app].label;
    for (const std::size_t anchor : kAnchors) {
      if (frame[anchor] <= 0 || peak[anchor] <= 0) continue;
      const std::string label = prefix + "/" + programs[anchor].label;
      std::printf("%-16s %21.2fx %21.2fx\n", label.c_str(), frame[app] / frame[anchor], peak[app] / peak[anchor]);
    }
  }
  if (failures) std::fprintf(stderr, "%d run(s) showed no first frame within 60 s\n", failures);
  return failures ? 1 : 0;
}
