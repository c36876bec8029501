// The guide list paging through the real screens against the sandbox on
// loopback, signed in as the transporter manager of 85 guides (four pages of 25):
//
//  (a) from pressing "Próxima" to the first frame painted with the new 25 cards,
//      next to a bare libsoup request of the same envelope plus a bare libxml2
//      parse of its answer (target: at most 1.5x that sum);
//  (b) the longest stall of the main loop between the press and that frame
//      (target: under 50 ms);
//  (c) resident memory over next/previous page loads (target: under 2 MiB of
//      growth after the first 50 of 500).
//
//   guide_list_paging [--rounds N] [--loads N]
//
// Prints the figures; judges nothing. Needs a display (scripts/xvfb.sh) and a
// Release build for figures that mean anything.
#include <gtkmm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/verdalo_app.h"
#include "app_bench.h"
#include "bare_guide_request.h"
#include "features/auth/auth_mode_configuration.h"
#include "support/sandbox_process.h"
#include "toolkit/core/gobject_ptr.h"
#include "toolkit/ui/container_app_host.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/testing/gui_driver.h"
#include "toolkit/ui/testing/run_until.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace driver = vdl::tk::testing;

constexpr const char* kUser = "rui.costa";
constexpr const char* kPassword = "rui.demo";
constexpr const char* kCompany = "507918264";
constexpr int kTotal = 85;
constexpr int kLastPage = (kTotal + 24) / 25;

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using vdl::bench::currentRoute;
using vdl::bench::fail;
using vdl::bench::residentMiB;
using vdl::bench::waitForRoute;

std::vector<Gtk::Widget*> visibleCards() {
  std::vector<Gtk::Widget*> out;
  auto* cards = dynamic_cast<Gtk::Container*>(driver::findWidget("guide_cards"));
  if (!cards) return out;
  for (Gtk::Widget* card : cards->get_children())
    if (card->get_visible()) out.push_back(card);
  return out;
}

std::string badge() { return driver::isShown("guides_pagination") ? driver::widgetText("guides_pagination") : ""; }
std::string firstCardName() {
  const auto cards = visibleCards();
  return cards.empty() ? "" : cards.front()->get_name();
}

// Watches the main loop while one page loads: a high-priority 1 ms ticker
// records the longest gap between its runs, and the window's frame clock
// records the first painted frame in which the page shows the new cards.
class PageLoadProbe {
 public:
  explicit PageLoadProbe(Gtk::Window& window) {
    _clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    if (!_clock) fail("no frame clock");
    _paintHandler = g_signal_connect(_clock, "after-paint", G_CALLBACK(&PageLoadProbe::afterPaint), this);
    _beforePaintHandler = g_signal_connect(_clock, "before-paint", G_CALLBACK(&PageLoadProbe::beforePaint), this);
    _ticker = vdl::tk::SourceId(g_timeout_add_full(G_PRIORITY_HIGH, 1, &PageLoadProbe::tick, this, nullptr));
  }
  ~PageLoadProbe() {
    g_signal_handler_disconnect(_clock, _paintHandler);
    g_signal_handler_disconnect(_clock, _beforePaintHandler);
  }
  PageLoadProbe(const PageLoadProbe&) = delete;
  PageLoadProbe& operator=(const PageLoadProbe&) = delete;

  struct Figures {
    double toFrameMs;
    double longestStallMs;
    double toReadyMs;           // until the new cards exist (answer parsed, cards built)
    double stallBeforeReadyMs;  // the longest stall up to then
    double frameMs;             // the frame that draws them, from "before-paint" to "after-paint"
  };

  // Presses `key` and runs the loop until a frame shows a page that is not
  // `previousBadge`/`previousFirst` with `cards` cards.
  Figures press(const std::string& key, int cards) {
    _previousBadge = badge();
    _previousFirst = firstCardName();
    _cards = cards;
    _frame.reset();
    _ready.reset();
    _stallBeforeReady = Clock::duration::zero();
    _longestStall = Clock::duration::zero();
    _start = Clock::now();
    _lastTick = _start;
    _measuring = true;
    driver::click(key);
    noteGap(Clock::now());  // the click handler runs outside the loop but blocks it all the same
    if (!driver::runUntil([&] { return _frame.has_value(); }, 30s)) fail("no frame with the page after " + key);
    _measuring = false;
    const auto ready = _ready.value_or(*_frame);
    return {milliseconds(*_frame - _start), milliseconds(_longestStall), milliseconds(ready - _start),
            milliseconds(_stallBeforeReady), milliseconds(*_frame - _beforePaint)};
  }

 private:
  bool pageShown() const {
    const std::string now = badge();
    return !now.empty() && now != _previousBadge && firstCardName() != _previousFirst &&
           static_cast<int>(visibleCards().size()) == _cards &&
           driver::requireWidget("load_guides").is_sensitive();
  }
  void noteGap(Clock::time_point now) {
    if (_measuring && !_frame) {
      _longestStall = std::max(_longestStall, now - _lastTick);
      if (!_ready) {
        _stallBeforeReady = std::max(_stallBeforeReady, now - _lastTick);
        if (pageShown()) _ready = now;
      }
    }
    _lastTick = now;
  }
  static gboolean tick(gpointer self) {
    static_cast<PageLoadProbe*>(self)->noteGap(Clock::now());
    return G_SOURCE_CONTINUE;
  }
  static void beforePaint(GdkFrameClock*, gpointer data) {
    auto& self = *static_cast<PageLoadProbe*>(data);
    self.noteGap(Clock::now());
    self._beforePaint = Clock::now();
  }
  static void afterPaint(GdkFrameClock*, gpointer data) {
    auto& self = *static_cast<PageLoadProbe*>(data);
    if (!self._measuring || self._frame || !self.pageShown()) return;
    const auto now = Clock::now();
    self.noteGap(now);
    self._frame = now;
  }

  GdkFrameClock* _clock = nullptr;
  gulong _paintHandler = 0;
  gulong _beforePaintHandler = 0;
  vdl::tk::SourceId _ticker;
  bool _measuring = false;
  std::string _previousBadge;
  std::string _previousFirst;
  int _cards = 0;
  Clock::time_point _start;
  Clock::time_point _lastTick;
  Clock::time_point _beforePaint;
  std::optional<Clock::time_point> _ready;
  std::optional<Clock::time_point> _frame;
  Clock::duration _longestStall{};
  Clock::duration _stallBeforeReady{};
};

// Presses a paging button and waits until the page is on screen, unmeasured.
void loadBy(const std::string& key) {
  const std::string before = badge();
  driver::click(key);
  if (!driver::runUntil([&] { return driver::requireWidget("load_guides").is_sensitive() && badge() != before &&
                                     !badge().empty(); }, 30s))
    fail("no page after " + key);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double percentile90(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * 9 / 10)];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  int loads = 500;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--loads") == 0 && i + 1 < argc) {
      loads = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: guide_list_paging [--rounds N] [--loads N]\n");
      return 2;
    }
  }
  char config[] = "/tmp/vdl-guide-bench-XXXXXX";
  if (mkdtemp(config) == nullptr) fail("no temporary folder");
  setenv("XDG_CONFIG_HOME", config, 1);
  setenv("GDK_GL", "disable", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  if (!gtk_init_check(nullptr, nullptr)) fail("no display");
  Gtk::Main::init_gtkmm_internals();

  vdl::test::SandboxProcess sandbox;
  const std::string endpoint = sandbox.url("/service.asmx");
  Gtk::Window window;
  window.set_default_size(1024, 720);
  auto host = std::make_unique<vdl::tk::ContainerAppHost>(window, std::vector<std::string>{});
  host->runApp(std::make_unique<vdl::VerdaloApp>(
      *host, vdl::AuthModeConfiguration::resolve(endpoint, vdl::test::kCaFile)));
  window.show();
  auto& app = dynamic_cast<vdl::VerdaloApp&>(*host->root());
  if (!driver::waitForWidget("login_submit", 20s)) fail("no login");

  driver::enterText("login_username", kUser);
  driver::enterText("login_password", kPassword);
  driver::click("login_submit");
  waitForRoute(app, "/companies");
  if (!driver::waitForWidget(std::string("company_") + kCompany, 20s)) fail("no company choice");
  driver::click(std::string("company_") + kCompany);
  waitForRoute(app, "/authorization/contexts");
  if (!driver::runUntil([] { return driver::isShown("select_authorized_1"); }, 20s)) fail("no contexts");
  driver::click("select_authorized_1");
  waitForRoute(app, "/transporter/manager");
  if (!driver::waitForWidget("my_guides", 20s)) fail("no home");
  driver::click("my_guides");
  waitForRoute(app, "/transporter/manager/guides");
  if (!driver::waitForWidget("load_guides", 20s)) fail("no guide list");
  loadBy("load_guides");
  driver::runFor(200ms);

  // (a) and (b): pages 1 -> 2 -> 3 measured (25 cards each), back to 1 unmeasured.
  std::vector<double> toFrame;
  std::vector<double> stalls;
  std::vector<double> toReady;
  std::vector<double> stallsBeforeReady;
  std::vector<double> frames;
  {
    PageLoadProbe probe(window);
    for (int round = 0; round < rounds; ++round) {
      for (int step = 0; step < 2; ++step) {
        const auto figures = probe.press("next_guides", 25);
        toFrame.push_back(figures.toFrameMs);
        stalls.push_back(figures.longestStallMs);
        toReady.push_back(figures.toReadyMs);
        stallsBeforeReady.push_back(figures.stallBeforeReadyMs);
        frames.push_back(figures.frameMs);
      }
      loadBy("previous_guides");
      loadBy("previous_guides");
    }
  }

  // The same envelopes with nothing but libsoup, and the bare parse of the answers.
  const vdl::MemorySessionStore& store = *app.sessions();
  std::vector<double> bare;
  std::vector<double> parse;
  for (int i = 0; i < 2 * rounds; ++i) {
    const std::string envelope = vdl::bench::guidePageEnvelope(store, 2 + i % 2);
    const auto start = Clock::now();
    const std::string answer = vdl::bench::postBare(endpoint, vdl::test::kCaFile, envelope);
    bare.push_back(milliseconds(Clock::now() - start));
    const auto parseStart = Clock::now();
    if (!vdl::bench::parseBare(answer)) fail("the bare answer is not well-formed");
    parse.push_back(milliseconds(Clock::now() - parseStart));
  }

  const double bareSum = median(bare) + median(parse);
  std::printf("(a) press \"next_guides\" to the frame with 25 new cards, %zu presses: median %.2f ms, p90 %.2f ms\n",
              toFrame.size(), median(toFrame), percentile90(toFrame));
  std::printf("    bare libsoup request (fresh session) median %.2f ms + bare libxml2 parse median %.3f ms = %.2f ms\n",
              median(bare), median(parse), bareSum);
  std::printf("    ratio %.2fx (target at most 1.50x)\n", median(toFrame) / bareSum);
  std::printf("(b) longest main-loop stall while a page arrives and is drawn: max %.2f ms, median %.2f ms "
              "(target under 50 ms)\n", *std::max_element(stalls.begin(), stalls.end()), median(stalls));

  std::printf("    where it goes (medians): press to cards built %.2f ms, longest stall until then %.2f ms, "
              "the frame that draws them %.2f ms\n", median(toReady), median(stallsBeforeReady), median(frames));

  // (c): back and forth over the four pages.
  std::printf("(c) loads  rss_mib\n");
  std::printf("    %5d  %7.2f\n", 0, residentMiB());
  int page = 1;
  int direction = 1;
  double afterWarmUp = residentMiB();
  for (int i = 1; i <= loads; ++i) {
    if (page + direction < 1 || page + direction > kLastPage) direction = -direction;
    loadBy(direction > 0 ? "next_guides" : "previous_guides");
    page += direction;
    driver::runPending();
    if (i == 50) afterWarmUp = residentMiB();
    if (i % 50 == 0 || i == loads) std::printf("    %5d  %7.2f\n", i, residentMiB());
  }
  if (loads > 50) {
    const double last = residentMiB();
    std::printf("    growth after the first 50: %.2f MiB over %d loads (target under 2 MiB)\n", last - afterWarmUp,
                loads - 50);
  }
  host->detach();
  window.hide();
  driver::runPending();
  return 0;
}
