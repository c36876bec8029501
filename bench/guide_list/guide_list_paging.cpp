// Page loads through the real screens against the sandbox on loopback, signed
// in as the transporter manager of 85 guides (four pages of 25):
//
//  (a) from pressing "Próxima" in the guide list to the first frame painted
//      with the new 25 cards, next to a bare libsoup request of the same
//      envelope plus a bare libxml2 parse of its answer;
//  (b) the longest stall of the main loop between the press and that frame
//      (target: under 50 ms), and the frame that draws the cards (under 16 ms);
//  (d) the same for opening a guide's detail from its card (to the frame with
//      its sections), against the bare detail request and parse;
//  (e) the same for "Próxima" in the LER catalog searched for "residuo" (four
//      pages of 25 codes), against the bare catalog request and parse;
//  (c) resident memory over next/previous page loads (target: under 2 MiB of
//      growth after the first 50 of 500).
//
// (a), (b), (d) and (e) run on the machine as it is, then again with
// `stress-ng --cpu 1` keeping one core busy (unless --no-busy); both are printed.
//
//   guide_list_paging [--rounds N] [--loads N] [--no-busy]
//
// Prints the figures; judges nothing. Needs a display (scripts/xvfb.sh) and a
// Release build for figures that mean anything.
#include <gtkmm.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/verdalo_app.h"
#include "app_bench.h"
#include "bare_guide_request.h"
#include "support/sandbox_process.h"
#include "toolkit/core/gobject_ptr.h"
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

// CPU time of this thread in ms: unlike the wall clock, other processes on the
// machine do not stretch it.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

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
// records the first painted frame in which the page shows what was asked for.
class PageLoadProbe {
 public:
  explicit PageLoadProbe(Gtk::Window& window) {
    _clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
    if (!_clock) fail("no frame clock");
    // A frame runs only the phases somebody asked for, so its start is the
    // first of them that runs after the previous frame's end.
    for (const char* phase : {"before-paint", "update", "layout", "paint"})
      _handlers.push_back(g_signal_connect(_clock, phase, G_CALLBACK(&PageLoadProbe::framePhase), this));
    _handlers.push_back(g_signal_connect(_clock, "after-paint", G_CALLBACK(&PageLoadProbe::afterPaint), this));
    _ticker = vdl::tk::SourceId(g_timeout_add_full(G_PRIORITY_HIGH, 1, &PageLoadProbe::tick, this, nullptr));
  }
  ~PageLoadProbe() {
    for (const gulong handler : _handlers) g_signal_handler_disconnect(_clock, handler);
  }
  PageLoadProbe(const PageLoadProbe&) = delete;
  PageLoadProbe& operator=(const PageLoadProbe&) = delete;

  struct Figures {
    double toFrameMs;
    double longestStallMs;
    double toReadyMs;           // until the page shows it (answer parsed, widgets built)
    double stallBeforeReadyMs;  // the longest stall up to then
    double frameMs;             // the frame that draws it, from its first phase to "after-paint"
    double frameCpuMs;          // the CPU time of that frame
  };

  // Runs `action` (a click) and the loop until a painted frame shows `shown()`.
  Figures measure(const std::string& what, const std::function<void()>& action, std::function<bool()> shown) {
    _shown = std::move(shown);
    _frame.reset();
    _ready.reset();
    _stallBeforeReady = Clock::duration::zero();
    _longestStall = Clock::duration::zero();
    _start = Clock::now();
    _lastTick = _start;
    _measuring = true;
    action();
    noteGap(Clock::now());  // the click handler runs outside the loop but blocks it all the same
    if (!driver::runUntil([&] { return _frame.has_value(); }, 30s)) fail("no frame with " + what);
    _measuring = false;
    const auto ready = _ready.value_or(*_frame);
    return {milliseconds(*_frame - _start), milliseconds(_longestStall), milliseconds(ready - _start),
            milliseconds(_stallBeforeReady), milliseconds(_frameLength), _frameCpu};
  }

 private:
  void noteGap(Clock::time_point now) {
    if (_measuring && !_frame) {
      _longestStall = std::max(_longestStall, now - _lastTick);
      if (!_ready) {
        _stallBeforeReady = std::max(_stallBeforeReady, now - _lastTick);
        if (_shown()) _ready = now;
      }
    }
    _lastTick = now;
  }
  static gboolean tick(gpointer self) {
    static_cast<PageLoadProbe*>(self)->noteGap(Clock::now());
    return G_SOURCE_CONTINUE;
  }
  static void framePhase(GdkFrameClock*, gpointer data) {
    auto& self = *static_cast<PageLoadProbe*>(data);
    if (self._inFrame) return;
    const auto now = Clock::now();
    self.noteGap(now);
    self._inFrame = true;
    self._frameStart = now;
    self._frameCpuStart = threadCpuMs();
  }
  static void afterPaint(GdkFrameClock*, gpointer data) {
    auto& self = *static_cast<PageLoadProbe*>(data);
    self._inFrame = false;
    if (!self._measuring || self._frame || !self._shown()) return;
    const auto now = Clock::now();
    self.noteGap(now);
    self._frame = now;
    self._frameLength = now - self._frameStart;  // before the next frame moves the start
    self._frameCpu = threadCpuMs() - self._frameCpuStart;
  }

  GdkFrameClock* _clock = nullptr;
  std::vector<gulong> _handlers;
  vdl::tk::SourceId _ticker;
  bool _measuring = false;
  bool _inFrame = false;
  std::function<bool()> _shown;
  Clock::time_point _start;
  Clock::time_point _lastTick;
  Clock::time_point _frameStart;
  Clock::duration _frameLength{};
  double _frameCpuStart = 0;
  double _frameCpu = 0;
  std::optional<Clock::time_point> _ready;
  std::optional<Clock::time_point> _frame;
  Clock::duration _longestStall{};
  Clock::duration _stallBeforeReady{};
};

// The figures of one kind of page load, end to end and bare.
struct Series {
  std::vector<double> toFrame;
  std::vector<double> stalls;
  std::vector<double> toReady;
  std::vector<double> stallsBeforeReady;
  std::vector<double> frames;
  std::vector<double> frameCpu;
  std::vector<double> bare;
  std::vector<double> parse;

  void add(const PageLoadProbe::Figures& figures) {
    toFrame.push_back(figures.toFrameMs);
    stalls.push_back(figures.longestStallMs);
    toReady.push_back(figures.toReadyMs);
    stallsBeforeReady.push_back(figures.stallBeforeReadyMs);
    frames.push_back(figures.frameMs);
    frameCpu.push_back(figures.frameCpuMs);
  }
  // Times a bare request of `envelope` and the bare parse of its answer.
  void addBare(const std::string& endpoint, const std::string& envelope) {
    const auto start = Clock::now();
    const std::string answer = vdl::bench::postBare(endpoint, vdl::test::kCaFile, envelope);
    bare.push_back(milliseconds(Clock::now() - start));
    const auto parseStart = Clock::now();
    if (!vdl::bench::parseBare(answer)) fail("the bare answer is not well-formed");
    parse.push_back(milliseconds(Clock::now() - parseStart));
  }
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

void report(const char* label, const char* what, const Series& series) {
  const double bareSum = median(series.bare) + median(series.parse);
  std::printf("%s %s, %zu times: median %.2f ms, p90 %.2f ms\n", label, what, series.toFrame.size(),
              median(series.toFrame), percentile90(series.toFrame));
  std::printf("    bare libsoup request (fresh session) median %.2f ms + bare libxml2 parse median %.3f ms = %.2f ms\n",
              median(series.bare), median(series.parse), bareSum);
  std::printf("    ratio %.2fx\n", median(series.toFrame) / bareSum);
  std::printf("    longest main-loop stall: max %.2f ms, median %.2f ms (target under 50 ms)\n",
              *std::max_element(series.stalls.begin(), series.stalls.end()), median(series.stalls));
  std::printf("    where it goes (medians): press to page built %.2f ms (longest stall until then %.2f ms), "
              "then to the frame %.2f ms, of which the frame that draws it %.2f ms (target under 16 ms; "
              "its CPU time %.2f ms)\n",
              median(series.toReady), median(series.stallsBeforeReady),
              median(series.toFrame) - median(series.toReady), median(series.frames), median(series.frameCpu));
}

// Keeps one core busy (stress-ng --cpu 1) while it lives, for the figures on a
// busy machine; empty when stress-ng cannot be started.
class BusyCore {
 public:
  BusyCore() {
    _pid = fork();
    if (_pid == 0) {
      execlp("stress-ng", "stress-ng", "--cpu", "1", "--quiet", static_cast<char*>(nullptr));
      _exit(127);
    }
    driver::runFor(500ms);  // let it start spinning
    int status = 0;
    if (_pid > 0 && waitpid(_pid, &status, WNOHANG) == _pid) _pid = -1;  // it exited: not installed
  }
  ~BusyCore() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
  BusyCore(const BusyCore&) = delete;
  BusyCore& operator=(const BusyCore&) = delete;
  bool running() const { return _pid > 0; }

 private:
  pid_t _pid = -1;
};

constexpr const char* kGuidesRoute = "/transporter/manager/guides";
constexpr const char* kDetailRoute = "/transporter/manager/guides/detail";
constexpr const char* kLerSearch = "residuo";  // 82 codes: four pages of 25
constexpr int kLerPages = 4;

// The LER catalog shows `page` ("Página: 3") and takes requests again.
bool lerPageShown(int page) {
  if (!driver::requireWidget("load_catalog").is_sensitive() || !driver::isShown("catalog_page")) return false;
  const std::string text = driver::widgetText("catalog_page");
  const std::string number = std::to_string(page);
  return text.size() > number.size() && text.ends_with(number) && text[text.size() - number.size() - 1] == ' ';
}

// One pass of the three page loads: the guide list's "Próxima", the opening of
// a guide's detail from the list, and the LER catalog's "Próxima".
struct Pass {
  Series guides;
  Series detail;
  Series ler;
};

Pass runPass(vdl::VerdaloApp& app, Gtk::Window& window, const std::string& endpoint, int rounds) {
  const vdl::MemorySessionStore& store = *app.sessions();
  Pass pass;
  PageLoadProbe probe(window);

  // The guide list: pages 1 -> 2 -> 3 measured (25 cards each), back to 1 unmeasured.
  for (int round = 0; round < rounds; ++round) {
    for (int step = 0; step < 2; ++step) {
      const std::string previousBadge = badge();
      const std::string previousFirst = firstCardName();
      pass.guides.add(probe.measure("the next guide page", [] { driver::click("next_guides"); }, [=] {
        const std::string now = badge();
        return !now.empty() && now != previousBadge && firstCardName() != previousFirst &&
               visibleCards().size() == 25 && driver::requireWidget("load_guides").is_sensitive();
      }));
      pass.guides.addBare(endpoint, vdl::bench::guidePageEnvelope(store, 2 + step));
    }
    loadBy("previous_guides");
    loadBy("previous_guides");
  }

  // The detail of one guide of page 1, opened from its card and closed again.
  for (int round = 0; round < rounds; ++round) {
    // Only a guide the service numbered has a detail to open.
    std::vector<std::string> numbered;
    for (Gtk::Widget* widget : visibleCards())
      if (widget->get_name().rfind("guide_row_", 0) != 0) numbered.push_back(widget->get_name());
    if (numbered.empty()) fail("no numbered guide on page 1");
    const std::string card = numbered[static_cast<std::size_t>(round) % numbered.size()];
    pass.detail.add(probe.measure("the detail of " + card, [&] { driver::click(card); }, [&] {
      return currentRoute(app) == kDetailRoute && driver::isShown("guide_section_1");
    }));
    pass.detail.addBare(endpoint, vdl::bench::guideDetailEnvelope(store, std::stoll(card.substr(6))));
    app.navigator().pop();
    waitForRoute(app, kGuidesRoute);
    if (!driver::runUntil([&] { return driver::requireWidget(card).is_sensitive(); }, 20s)) fail("list not back");
  }

  // The LER catalog searched for "residuo": pages 1 -> 2 -> 3 -> 4 measured, back to 1 unmeasured.
  (void)app.navigator().pushNamed("/catalogs/ler");
  waitForRoute(app, "/catalogs/ler");
  if (!driver::waitForWidget("load_catalog", 20s)) fail("no LER catalog");
  driver::enterText("catalog_search", kLerSearch);
  driver::click("load_catalog");
  if (!driver::runUntil([] { return lerPageShown(1); }, 20s)) fail("no LER page 1");
  for (int round = 0; round < rounds; ++round) {
    for (int page = 2; page <= kLerPages; ++page) {
      pass.ler.add(probe.measure("LER page " + std::to_string(page), [] { driver::click("next_catalog"); },
                                 [page] { return lerPageShown(page); }));
      pass.ler.addBare(endpoint, vdl::bench::lerPageEnvelope(store, kLerSearch, page));
    }
    for (int page = kLerPages - 1; page >= 1; --page) {
      driver::click("previous_catalog");
      if (!driver::runUntil([page] { return lerPageShown(page); }, 30s)) fail("no LER page " + std::to_string(page));
    }
  }
  app.navigator().pop();
  waitForRoute(app, kGuidesRoute);
  driver::runFor(200ms);
  return pass;
}

void reportPass(const char* heading, const Pass& pass) {
  std::printf("== %s\n", heading);
  report("(a)", "guide list: press \"next_guides\" to the frame with 25 new cards", pass.guides);
  report("(d)", "guide detail: click on a card to the frame with its sections", pass.detail);
  report("(e)", "LER catalog: press \"next_catalog\" to the frame with the next 25 codes", pass.ler);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  bool busy = true;
  int loads = 500;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--no-busy") == 0) {
      busy = false;
    } else if (std::strcmp(argv[i], "--loads") == 0 && i + 1 < argc) {
      loads = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: guide_list_paging [--rounds N] [--loads N] [--no-busy]\n");
      return 2;
    }
  }
  vdl::bench::startToolkit("guide-bench");
  vdl::bench::SandboxApp session;
  session.signInTo(kUser, kPassword, kCompany);
  session.chooseFirstContext("/transporter/manager");
  vdl::VerdaloApp& app = session.app();
  Gtk::Window& window = session.window();
  const std::string& endpoint = session.endpoint();
  if (!driver::waitForWidget("my_guides", 20s)) fail("no home");
  driver::click("my_guides");
  waitForRoute(app, "/transporter/manager/guides");
  if (!driver::waitForWidget("load_guides", 20s)) fail("no guide list");
  loadBy("load_guides");
  driver::runFor(200ms);

  // (a), (b), (d), (e): on the machine as it is, then with one core kept busy.
  reportPass("machine as it is", runPass(app, window, endpoint, rounds));
  if (busy) {
    BusyCore core;
    if (core.running()) {
      reportPass("one core kept busy (stress-ng --cpu 1)", runPass(app, window, endpoint, rounds));
    } else {
      std::printf("== one core kept busy: stress-ng could not be started\n");
    }
  }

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
  driver::runPending();
  return 0;
}
