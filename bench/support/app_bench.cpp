#include "app_bench.h"

#include <errno.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/verdalo_app.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/route.h"
#include "toolkit/ui/testing/run_until.h"

namespace vdl::bench {

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
  std::exit(1);
}

std::string currentRoute(VerdaloApp& app) {
  const tk::Route* route = app.navigator().current();
  return route ? route->name() : "";
}

void waitForRoute(VerdaloApp& app, const std::string& name) {
  if (!tk::testing::runUntil([&] { return currentRoute(app) == name; }, std::chrono::seconds(20)))
    fail("never reached " + name);
}

}  // namespace vdl::bench
