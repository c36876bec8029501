// Printing and exporting guides, measured:
//
//  (a) the ESC/POS receipt of the longest guide the service can send (every
//      field at its length limit, accented), built for 58 and 80 mm paper
//      (target: well under a millisecond);
//  (b) the spreadsheet export of the sandbox's largest list (the transporter
//      manager's 85 guides, four pages of 25) through the exporter, against
//      the sandbox on loopback, next to the bare page loads of the same four
//      pages: a bare libsoup request plus a bare libxml2 parse each, timed in
//      the same round as each export (target: the export at most 1.2x the sum
//      of those page loads).
//
//   guide_export [--rounds N]
//
// Prints the figures; judges nothing. Needs a display (scripts/xvfb.sh) and a
// Release build for figures that mean anything.
#include <gtkmm.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/verdalo_app.h"
#include "app_bench.h"
#include "bare_guide_request.h"
#include "features/auth/access_configuration.h"
#include "features/guides/export/guide_list_exporter.h"
#include "features/guides/receipt/guide_receipt.h"
#include "support/sandbox_process.h"
#include "toolkit/ui/testing/gui_driver.h"
#include "toolkit/ui/testing/run_until.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace driver = vdl::tk::testing;
using vdl::bench::fail;
using vdl::bench::waitForRoute;

constexpr const char* kUser = "rui.costa";
constexpr const char* kPassword = "rui.demo";
constexpr const char* kCompany = "507918264";
constexpr int kPages = 4;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string repeated(const std::string& piece, std::size_t codePoints) {
  std::string out;
  for (std::size_t i = 0; i < codePoints; ++i) out += piece;
  return out;
}

// Every field at its limit, in letters the code page must encode or replace.
vdl::GuideDetail longestGuide() {
  vdl::GuideDetailFields fields;
  fields.stateCode = "EM";
  fields.stateDescription = repeated("ã", 255);
  fields.stateAtUtc = vdl::LocalDateTime{2024, 3, 5, 7, 8, 9, 0};
  fields.officialNumber = repeated("Ç", 100);
  const std::string words = "Recolha de embalagens de cartão e plástico ";
  const auto text = [&](long limit) {
    const std::unique_ptr<gchar, decltype(&g_free)> cut(g_utf8_substring(repeated(words, 8).c_str(), 0, limit), &g_free);
    return std::string(cut.get());
  };
  fields.senderEstablishment = text(255);
  fields.senderLocality = repeated("ł", 100);  // outside the code page: a plain letter each
  fields.recipientEstablishment = text(255);
  fields.recipientLocality = text(100);
  fields.wasteCode = text(128);
  fields.wasteDescription = text(250);
  fields.operationCode = text(128);
  fields.operationDescription = text(255);
  fields.groupCode = text(100);
  fields.groupDescription = text(255);
  fields.quantity = "-123456789012345.500";
  fields.transportEndedAt = vdl::LocalDateTime{2024, 3, 6, 18, 0, 0, 0};
  return vdl::GuideDetail(std::move(fields));
}

void receiptFigures() {
  const vdl::GuideDetail guide = longestGuide();
  const vdl::LocalDateTime now{2026, 12, 16, 1, 30, 0, 0};
  for (const int width : {58, 80}) {
    std::vector<double> builds;
    std::size_t bytes = 0;
    for (int i = 0; i < 2000; ++i) {
      const auto start = Clock::now();
      const std::string receipt = vdl::guideReceipt(guide, width, now, {});
      builds.push_back(milliseconds(Clock::now() - start));
      bytes = receipt.size();
    }
    std::printf("(a) receipt of the longest guide at %d mm: %zu bytes, built in median %.4f ms, max %.4f ms "
                "(target well under 1 ms)\n",
                width, bytes, median(builds), *std::max_element(builds.begin(), builds.end()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: guide_export [--rounds N]\n");
      return 2;
    }
  }
  receiptFigures();

  const std::string config = vdl::bench::startToolkit("export-bench");
  vdl::bench::SandboxApp session;
  session.signInTo(kUser, kPassword, kCompany);
  session.chooseFirstContext("/transporter/manager");
  vdl::VerdaloApp& app = session.app();
  const std::string& endpoint = session.endpoint();

  // The exporter the list page makes, over the context just chosen.
  vdl::MemorySessionStore& store = *app.sessions();
  const vdl::AccessConfiguration access(endpoint, vdl::test::kCaFile);
  const vdl::GuideListController::RepositoryFactory factory = [&store, access] {
    return std::make_unique<vdl::GuideRepository>(access, store);
  };
  auto states = std::make_shared<vdl::StatesCatalogController>(
      store, []() -> std::unique_ptr<vdl::CatalogRepository> { throw std::runtime_error("not used"); });
  auto list = std::make_shared<vdl::GuideListController>(factory, store, std::move(states));
  auto exporter = std::make_shared<vdl::GuideListExporter>(factory, list);
  const std::string target = config + "/guias.csv";

  // Each round times an export and then the bare loads of the same pages, so
  // that other load on the machine weighs on both sides alike.
  std::vector<double> exports;
  std::vector<double> ratios;
  std::vector<double> bareSums;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    vdl::tk::spawn(exporter->exportTo(target, {}));
    if (!driver::runUntil([&] { return !exporter->busy(); }, 60s)) fail("the export did not end");
    exports.push_back(milliseconds(Clock::now() - start));
    if (exporter->status() != vdl::GuideExportStatus::done || exporter->rows() != 85)
      fail("the export failed: " + exporter->message());

    double sum = 0;
    for (int page = 1; page <= kPages; ++page) {
      const std::string envelope = vdl::bench::guidePageEnvelope(store, page);
      const auto pageStart = Clock::now();
      const std::string answer = vdl::bench::postBare(endpoint, vdl::test::kCaFile, envelope);
      if (!vdl::bench::parseBare(answer)) fail("the bare answer is not well-formed");
      sum += milliseconds(Clock::now() - pageStart);
    }
    bareSums.push_back(sum);
    ratios.push_back(exports.back() / sum);
  }
  const double exportMs = median(exports);
  const double bareMs = median(bareSums);
  std::printf("(b) export of %d pages (85 guides) to a file, %d rounds: median %.2f ms, %.1f pages/s\n", kPages,
              rounds, exportMs, kPages * 1000.0 / exportMs);
  std::printf("    bare page loads (libsoup request + libxml2 parse) of the same pages: median sum %.2f ms, "
              "%.1f pages/s\n", bareMs, kPages * 1000.0 / bareMs);
  std::printf("    ratio of the medians %.2fx, median of the per-round ratios %.2fx (target at most 1.20x)\n",
              exportMs / bareMs, median(ratios));

  exporter->dispose();
  list->dispose();
  std::filesystem::remove_all(config);
  return 0;
}
