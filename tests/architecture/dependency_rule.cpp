/*
 * Sorts each source path under src/ into a layer by its leading folder, then judges includes one
 * at a time. breach checks a quoted include between two src/ paths, systemBreach checks an
 * angle-bracket header by its leading name, and featureFolder gives the folder that the cycle
 * check groups by. The two scanners walk every .h, .cpp and .c file under a root and match include
 * lines with a regex anchored at the line start. They return the matches sorted by file and line,
 * so reports come out in one stable order. findCycle runs a depth-first search over a graph built
 * from those results and returns the first cycle it meets.
 */
#include "architecture/dependency_rule.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <regex>
#include <tuple>

namespace vdl::architecture {

namespace {

namespace fs = std::filesystem;

// Layers are only compared for equality, so their order here carries no meaning. Paths that match
// no folder fall into other, and a file in other may include anything.
enum class Layer { toolkit, runner, model, core, shared, feature, page, app, main, other };

// substr clamps to the text's length, so a prefix longer than the text gives false rather than an
// exception.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The layer is the top folder; under features/, a ui/ folder holds pages.
Layer layerOf(std::string_view path) {
  // Paths must be relative to src/ with forward slashes; a leading "./" or a backslash separator
  // lands in other.
  if (startsWith(path, "toolkit/")) return Layer::toolkit;
  if (startsWith(path, "runner/")) return Layer::runner;
  if (startsWith(path, "model/")) return Layer::model;
  if (startsWith(path, "core/")) return Layer::core;
  if (startsWith(path, "shared/")) return Layer::shared;
  if (startsWith(path, "app/")) return Layer::app;
  // Only the top-level main.cpp is the entry point; a main.cpp in a subfolder takes its folder's
  // layer or other.
  if (path == "main.cpp") return Layer::main;
  if (!startsWith(path, "features/")) return Layer::other;
  // Any "/ui/" segment below features/ makes a page. For example, features/auth/ui/login_page.cpp
  // is a page, while features/auth/login_controller.cpp is a feature.
  return path.find("/ui/") != std::string_view::npos ? Layer::page : Layer::feature;
}

// "auth" for anything under features/auth/.
std::string_view featureOf(std::string_view path) {
  // The path must start with "features/", since a shorter one would make substr throw; only
  // feature and page paths reach here. For features/auth/ui/login_page.cpp, rest is
  // auth/ui/login_page.cpp and the result is auth. With no further slash, the whole rest is
  // returned.
  const std::string_view rest = path.substr(std::string_view("features/").size());
  return rest.substr(0, rest.find('/'));
}

// Only toolkit/ui/ counts as widgets; every other toolkit folder is the toolkit's core for the
// model, core and feature layers.
bool isToolkitWidget(std::string_view path) { return startsWith(path, "toolkit/ui/"); }

// Matching is by leading characters, not by folder, so "gtk" catches both gtk/gtk.h and gtkmm.h.
bool namesAny(std::string_view header, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [header](std::string_view prefix) { return startsWith(header, prefix); });
}

}  // namespace

// Each case lists the targets it accepts and then picks the message for a rejected one, so the
// order of the ifs only decides which message comes back. For model, core and feature sources, a
// toolkit target passes unless it is under toolkit/ui/.
std::optional<std::string> breach(std::string_view from, std::string_view to) {
  const Layer source = layerOf(from);
  const Layer target = layerOf(to);
  switch (source) {
    case Layer::toolkit:
      if (target == Layer::toolkit) return std::nullopt;
      return "the toolkit includes only the toolkit";
    case Layer::runner:
      if (target == Layer::toolkit || target == Layer::runner) return std::nullopt;
      return "the runner includes only the toolkit";
    case Layer::model:
      if (target == Layer::model) return std::nullopt;
      if (target == Layer::toolkit)
        return isToolkitWidget(to) ? std::optional<std::string>("the shared model includes a widget header")
                                   : std::nullopt;
      if (target == Layer::feature || target == Layer::page)
        return "the shared model includes a controller, repository or page";
      return "the shared model includes only the model and the toolkit's core";
    case Layer::core:
      if (target == Layer::model || target == Layer::core) return std::nullopt;
      if (target == Layer::toolkit)
        return isToolkitWidget(to) ? std::optional<std::string>("core includes a widget header") : std::nullopt;
      if (target == Layer::feature || target == Layer::page) return "core includes a controller, repository or page";
      return "core includes nothing above core";
    case Layer::shared:
      if (target == Layer::toolkit || target == Layer::model || target == Layer::core || target == Layer::shared)
        return std::nullopt;
      return "shared widgets include nothing from features or above";
    case Layer::feature:
      if (target == Layer::model || target == Layer::core || target == Layer::feature) return std::nullopt;
      if (target == Layer::toolkit)
        return isToolkitWidget(to) ? std::optional<std::string>("a controller includes a widget header")
                                   : std::nullopt;
      if (target == Layer::shared) return "a controller includes a shared widget";
      if (target == Layer::page) return "code outside ui/ includes a page";
      return "a feature includes src/app or above";
    case Layer::page:
      // A page accepts any layer except pages, app, main, runner and other. A page target is then
      // accepted only from the same feature folder: features/auth/ui/login_page.cpp may include
      // features/auth/ui/company_switch_page.h but not features/settings/ui/settings_page.h.
      if (target != Layer::page && target != Layer::app && target != Layer::main && target != Layer::runner &&
          target != Layer::other)
        return std::nullopt;
      if (target == Layer::page && featureOf(from) == featureOf(to)) return std::nullopt;
      if (target == Layer::page) return "a page includes another feature's ui/ (navigate by route name)";
      return "a feature includes src/app or above";
    case Layer::app:
      // src/app may include every layer except the entry point.
      if (target == Layer::main) return "src/app includes the entry point";
      return std::nullopt;
    case Layer::main:
    case Layer::other:
      return std::nullopt;
  }
  // Reached only for a value outside the listed enumerators.
  return std::nullopt;
}

std::optional<std::string> systemBreach(std::string_view from, std::string_view header) {
  // Widget library prefixes shared by the three layers that ban widgets; pages, shared widgets,
  // app and main may include these headers.
  const std::initializer_list<std::string_view> widgets{"gtk", "gdk", "atk", "pango", "cairo"};
  switch (layerOf(from)) {
    case Layer::model:
      if (namesAny(header, widgets)) return "the shared model includes a widget header";
      // Only the model is also barred from network and XML headers; core is not, so core/net may
      // include libsoup.
      if (namesAny(header, {"libsoup", "gio", "libxml", "gnutls"}))
        return "the shared model includes a network or XML header";
      return std::nullopt;
    case Layer::core:
      if (namesAny(header, widgets)) return "core includes a widget header";
      return std::nullopt;
    case Layer::feature:
      if (namesAny(header, widgets)) return "a controller includes a widget header";
      return std::nullopt;
    // Every other layer, pages and shared widgets included, may include any system header.
    default:
      return std::nullopt;
  }
}

std::optional<std::string> featureFolder(std::string_view path) {
  const Layer layer = layerOf(path);
  if (layer != Layer::feature && layer != Layer::page) return std::nullopt;
  return std::string(featureOf(path));
}

namespace {

// Every source file under `root`, relative to it, with its path on disk.
std::vector<std::pair<std::string, fs::path>> sourcesUnder(const fs::path& root) {
  std::vector<std::pair<std::string, fs::path>> sources;
  // The filesystem library leaves directory iteration order unspecified, which is why both
  // scanners sort their results afterwards.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    // Extensions are compared case-sensitively, so .H or .hpp files are not scanned.
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".c")) continue;
    // generic_string gives forward slashes, which the prefix tests in layerOf depend on.
    sources.emplace_back(entry.path().lexically_relative(root).generic_string(), entry.path());
  }
  return sources;
}

// Each line yields at most one entry, so (file, line) is unique and the sort gives a single fixed
// order.
void sortByPlace(std::vector<Include>& found) {
  std::sort(found.begin(), found.end(),
            [](const Include& a, const Include& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
}

}  // namespace

std::vector<Include> scanSystemIncludes(const fs::path& root) {
  // The regex is anchored at the line start, so an include inside a // comment or after code is
  // not matched, while spaces around # are allowed. Being static, it is built once across calls.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*<([^>]+)>)re");
  std::vector<Include> found;
  for (const auto& [file, onDisk] : sourcesUnder(root)) {
    std::ifstream in(onDisk);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch match;
      if (std::regex_search(text, match, kInclude)) found.push_back({file, line, match[1].str()});
    }
  }
  sortByPlace(found);
  return found;
}

std::vector<Include> scanIncludes(const fs::path& root) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  for (const auto& [file, onDisk] : sourcesUnder(root)) {
    std::ifstream in(onDisk);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch match;
      if (!std::regex_search(text, match, kInclude)) continue;
      const fs::path named = match[1].str();
      fs::path resolved;
      // The including file's folder is searched first, then root. For core/a/x.cpp, "x.h" resolves
      // to core/a/x.h.
      if (fs::exists(onDisk.parent_path() / named)) resolved = onDisk.parent_path() / named;
      else if (fs::exists(root / named)) resolved = root / named;
      else continue;  // generated (build_config.h) or from outside src/
      // lexically_normal folds "." and ".." steps, so "../b/y.h" from core/a/ is recorded as
      // core/b/y.h, the form breach expects.
      found.push_back({file, line, resolved.lexically_normal().lexically_relative(root).generic_string()});
    }
  }
  sortByPlace(found);
  return found;
}

std::vector<std::string> findCycle(const std::map<std::string, std::set<std::string>>& graph) {
  // A node is fresh, open (on the current path) or done; meeting an open node is a back edge and
  // so closes a cycle.
  enum class Mark { fresh, open, done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::vector<std::string> cycle;
  // std::function lets the lambda call itself; recursion depth grows with the longest path in the
  // graph.
  const std::function<bool(const std::string&)> visit = [&](const std::string& node) {
    marks[node] = Mark::open;
    path.push_back(node);
    const auto edges = graph.find(node);
    if (edges != graph.end()) {
      for (const std::string& next : edges->second) {
        // operator[] adds nodes that appear only as targets, value-initialised to fresh, the first
        // enumerator.
        const Mark mark = marks[next];
        if (mark == Mark::open) {
          // The cycle runs from next's place on the path to the current node, then repeats next.
          // With a->b->c->a the path is a,b,c and the result a,b,c,a; a self-loop on c gives c,c.
          cycle.assign(std::find(path.begin(), path.end(), next), path.end());
          cycle.push_back(next);
          return true;
        }
        if (mark == Mark::fresh && visit(next)) return true;
      }
    }
    path.pop_back();
    marks[node] = Mark::done;
    return false;
  };
  // Roots are tried in key order, so a given graph always yields the same cycle; nodes finished
  // from an earlier root are skipped.
  for (const auto& [node, edges] : graph) {
    if (marks[node] == Mark::fresh && visit(node)) return cycle;
  }
  return {};
}

}  // namespace vdl::architecture
