#pragma once
// What the benchmarks that drive the real screens share: the resident set,
// how they give up, and waiting for a route.

#include <string>

namespace vdl {
class VerdaloApp;
}  // namespace vdl

namespace vdl::bench {

// Resident memory of this process, in MiB.
double residentMiB();
// Prints "<program>: WHAT" and exits with status 1.
[[noreturn]] void fail(const std::string& what);
// The name of the route on top of the application's navigator ("" when none).
std::string currentRoute(VerdaloApp& app);
// Runs the main loop until NAME is on top, or fails after 20 s.
void waitForRoute(VerdaloApp& app, const std::string& name);

}  // namespace vdl::bench
