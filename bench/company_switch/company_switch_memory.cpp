// Resident memory of the application over repeated company switches, driven
// through the real screens against the sandbox on loopback: sign in with the
// three-company user, then open the app menu's "Trocar empresa" and pick a
// company, again and again, and print the resident set after each block.
//
//   company_switch_memory [--switches N] [--same]
//
// --same picks the current company every time (no network); otherwise the
// switches alternate between two companies, each validated by the service.
// Needs a display (scripts/xvfb.sh) and a Release build for figures that mean
// anything; the growth after the first 20 switches is the figure to watch.
#include <gtkmm.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/verdalo_app.h"
#include "app_bench.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/testing/gui_driver.h"
#include "toolkit/ui/testing/run_until.h"

namespace {

using namespace std::chrono_literals;
namespace driver = vdl::tk::testing;

constexpr const char* kUser = "rui.costa";
constexpr const char* kPassword = "rui.demo";
constexpr const char* kFirstCompany = "510482391";
constexpr const char* kSecondCompany = "507918264";

using vdl::bench::currentRoute;
using vdl::bench::fail;
using vdl::bench::residentMiB;
using vdl::bench::waitForRoute;

}  // namespace

int main(int argc, char** argv) {
  int switches = 200;
  bool same = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--switches") == 0 && i + 1 < argc) {
      switches = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--same") == 0) {
      same = true;
    } else {
      std::fprintf(stderr, "usage: company_switch_memory [--switches N] [--same]\n");
      return 2;
    }
  }
  vdl::bench::startToolkit("switch-bench");
  vdl::bench::SandboxApp session;
  session.signInTo(kUser, kPassword, kFirstCompany);
  vdl::VerdaloApp& app = session.app();

  std::printf("switches  rss_mib\n");
  std::printf("%8d  %7.2f\n", 0, residentMiB());
  double afterWarmUp = 0;
  for (int i = 1; i <= switches; ++i) {
    const char* target = same || i % 2 == 0 ? kFirstCompany : kSecondCompany;
    if (!driver::waitForWidget("app_menu", 20s)) fail("no app menu");
    driver::click("app_menu");
    if (!driver::waitForWidget("vdl_menu_item_company", 20s)) fail("no switch entry");
    driver::activateMenuItem("vdl_menu_item_company");
    if (!driver::waitForWidget(std::string("company_switch_") + target, 20s)) fail("no switch page");
    driver::click(std::string("company_switch_") + target);
    if (!driver::runUntil([&] { return currentRoute(app) == "/authorization/contexts" &&
                                       app.navigator().routeNames().size() == 1; }, 20s)) {
      fail("switch " + std::to_string(i) + " did not land on the contexts");
    }
    driver::runPending();
    if (i == 20) afterWarmUp = residentMiB();
    if (i % 20 == 0 || i == switches) std::printf("%8d  %7.2f\n", i, residentMiB());
  }
  const double last = residentMiB();
  if (switches > 20) {
    std::printf("growth after the first 20: %.2f MiB over %d switches (%.1f KiB per switch)\n", last - afterWarmUp,
                switches - 20, (last - afterWarmUp) * 1024.0 / (switches - 20));
  }
  driver::runPending();
  return 0;
}
