// Normal sign-ins beside a flood of idle peers. Prints, for each flood, how
// long the sign-ins took (median, 90th percentile, worst) and how many failed,
// then what an idle TLS peer costs the sandbox in resident memory and what is
// left of it once the peers are gone. Goals: under a flood the sign-ins fail
// none and stay near their latency without it; an idle TLS peer costs tens of
// KiB, handed back when it leaves.
//
//   sandbox_flood [--peers 600] [--sign-ins 40] [--idle-peers 200] [--sandbox FILE]

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "soap_names.h"
#include "support/connection_flood.h"
#include "support/plain_https_client.h"
#include "support/sandbox_process.h"

namespace {

using vdl::test::ConnectionFlood;
using vdl::test::FloodOptions;
using vdl::test::SandboxProcess;
using Clock = std::chrono::steady_clock;

// The defaults match the usage line, and the sandbox binary defaults to vdl::test::kSandboxBinary.
struct Settings {
  int peers = 600;
  int signIns = 40;
  int idlePeers = 200;
  std::string sandbox = vdl::test::kSandboxBinary;
};

std::optional<Settings> parse(int argc, char** argv) {
  Settings settings;
  // Options come in name/value pairs, and the loop stops when fewer than two arguments remain.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--peers") {
      settings.peers = std::atoi(value);
    } else if (name == "--sign-ins") {
      settings.signIns = std::atoi(value);
    } else if (name == "--idle-peers") {
      settings.idlePeers = std::atoi(value);
    } else if (name == "--sandbox") {
      settings.sandbox = value;
    } else {
      return std::nullopt;
    }
  }
  // An even argc leaves a name without a value: "prog --peers" has argc 2 and is rejected. atoi
  // gives 0 for text that is not a number, so such a count also fails the positive check.
  if (argc % 2 == 0 || settings.peers <= 0 || settings.signIns <= 0 || settings.idlePeers <= 0) return std::nullopt;
  return settings;
}

// The flood needs a descriptor per peer: the soft limit goes up to the hard one.
rlim_t raiseDescriptorLimit() {
  rlimit files{};
  // If the limit cannot be read, the function returns 0. The second getrlimit reports the soft
  // limit that actually holds, even if setrlimit failed.
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return 0;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  getrlimit(RLIMIT_NOFILE, &files);
  return files.rlim_cur;
}

long residentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kB figure follows the six characters of "VmRSS:". atol skips the blanks and stops at "
    // kB". A missing file or line gives 0.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

std::string signInEnvelope() {
  std::ifstream file(VDL_SOURCE_ROOT "/sandbox/data/demo.json");
  const nlohmann::json data = nlohmann::json::parse(file);
  // The first user in the sandbox's demo data signs in, and its name and password go into the
  // envelope as they are.
  const nlohmann::json& user = data["users"][0];
  std::ostringstream out;
  out << R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap=")"
      << vdl::sandbox::kEnvelopeNamespace << R"("><soap:Body><Access xmlns=")" << vdl::sandbox::kServiceNamespace
      << R"("><Username>)" << user["username"].get<std::string>() << "</Username><Password>"
      << user["password"].get<std::string>() << "</Password><CelularId>bench</CelularId></Access></soap:Body></soap:Envelope>";
  return out.str();
}

struct Latencies {
  std::vector<double> milliseconds;
  int failed = 0;
};

// Sign-ins one after the other, a short pause between them, each on a new connection.
Latencies signIns(const SandboxProcess& sandbox, int count, const std::string& envelope) {
  vdl::test::PlainHttpsClient client;
  // The SOAPAction header is the service namespace followed by "Access", inside double quotes.
  const std::string action = "\"" + std::string(vdl::sandbox::kServiceNamespace) + "Access\"";
  Latencies latencies;
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    bool ok = false;
    try {
      const vdl::test::HttpAnswer answer = client.post(sandbox.url("/service.asmx"), "text/xml; charset=utf-8",
                                                        envelope, {{"SOAPAction", action}});
      // A sign-in counts only with status 200 and "AccessResult" in the body. Any exception counts
      // as a failure.
      ok = answer.status == 200 && answer.body.find("AccessResult") != std::string::npos;
    } catch (const std::exception&) {
      ok = false;
    }
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Failed attempts are only counted, so the percentiles cover successful sign-ins alone.
    if (ok) {
      latencies.milliseconds.push_back(elapsed);
    } else {
      ++latencies.failed;
    }
    // The pause comes after elapsed has been taken, so it never enters a latency.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return latencies;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // The index is rounded to the nearest rank. With 40 values, 0.5 gives 0.5*39+0.5=20, so
  // values[20]. 0.9 gives 35.6, which becomes 35. 1.0 gives 39, the maximum. An empty vector gives
  // 0.
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void printRow(const std::string& flood, const Latencies& latencies, int count) {
  std::printf("%-34s %8d %7d %10.1f %8.1f %8.1f\n", flood.c_str(), count, latencies.failed,
              percentile(latencies.milliseconds, 0.5), percentile(latencies.milliseconds, 0.9),
              percentile(latencies.milliseconds, 1.0));
  std::fflush(stdout);
}

void measureLatency(const SandboxProcess& sandbox, const Settings& settings) {
  const std::string envelope = signInEnvelope();
  std::printf("%-34s %8s %7s %10s %8s %8s\n", "flood", "sign-ins", "failed", "median ms", "p90 ms", "max ms");
  printRow("none", signIns(sandbox, settings.signIns, envelope), settings.signIns);
  // The TCP flood runs on one thread and the TLS flood on 8. Each flood lasts only until the end
  // of its iteration.
  for (const bool tls : {false, true}) {
    ConnectionFlood flood({.port = sandbox.port(), .peers = settings.peers, .tls = tls, .threads = tls ? 8 : 1});
    // Waits up to 300 s until every peer has tried to connect, then takes the sign-ins while the
    // flood continues.
    flood.waitUntilEveryPeerTried(std::chrono::seconds(300));
    const Latencies latencies = signIns(sandbox, settings.signIns, envelope);
    printRow(std::to_string(settings.peers) + (tls ? " TLS" : " TCP") + " peers, reconnecting", latencies,
             settings.signIns);
    std::printf("%-34s %ld connections made, %d connected at the end\n", "", flood.connections(), flood.connected());
  }
}

void measureMemory(const SandboxProcess& sandbox, const Settings& settings) {
  const long start = residentKiB(sandbox.pid());
  long held = 0;
  int connected = 0;
  {
    // Peers that do not reconnect, so the count stays at those that got in.
    ConnectionFlood flood({.port = sandbox.port(), .peers = settings.idlePeers, .tls = true, .reconnect = false});
    flood.waitUntilEveryPeerTried(std::chrono::seconds(300));
    connected = flood.connected();
    // The flood is still alive here, so this reading includes every connected peer.
    held = residentKiB(sandbox.pid());
  }
  // The flood was destroyed at the end of the block. The 2 s wait comes before the last reading.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long after = residentKiB(sandbox.pid());
  std::printf("idle TLS peers: %d held; sandbox resident %ld KiB before, %ld KiB with them (%.1f KiB each), "
              "%ld KiB once they left\n",
              connected, start, held, connected ? static_cast<double>(held - start) / connected : 0.0, after);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Settings> settings = parse(argc, argv);
  if (!settings) {
    std::fprintf(stderr, "usage: %s [--peers N] [--sign-ins N] [--idle-peers N] [--sandbox FILE]\n", argv[0]);
    return 2;
  }
  // The limit is raised before the sandbox starts, so the sandbox inherits it.
  const rlim_t descriptors = raiseDescriptorLimit();
  std::printf("descriptor limit (ulimit -n) of this program and the sandbox it starts: %llu\n",
              static_cast<unsigned long long>(descriptors));
  try {
    SandboxProcess sandbox({"--quiet"}, settings->sandbox);
    std::printf("sandbox: %s\n", settings->sandbox.c_str());
    // The first sign-in loads what stays loaded (TLS module, certificates).
    signIns(sandbox, 1, signInEnvelope());
    // Memory is measured before the latency floods, with the sandbox already warmed up by the
    // first sign-in.
    measureMemory(sandbox, *settings);
    measureLatency(sandbox, *settings);
    sandbox.stop(SIGTERM);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sandbox_flood: %s\n", e.what());
    // Any exception from starting or driving the sandbox ends the program with status 1, while a
    // usage error gives status 2.
    return 1;
  }
  return 0;
}
