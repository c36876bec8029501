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

enum class Layer { toolkit, runner, core, model, feature, page, app, main, other };

// Folders whose plain record and store headers (and their sources) form the
// shared model; their controllers, repositories and pages do not.
constexpr std::array<std::string_view, 5> kModelFolders{"features/session", "features/companies", "features/catalogs",
                                                        "features/authorization", "features/guides/data"};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view folderOf(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
}

bool isModel(std::string_view path) {
  const std::string_view folder = folderOf(path);
  if (std::find(kModelFolders.begin(), kModelFolders.end(), folder) == kModelFolders.end()) return false;
  const std::string_view name = path.substr(folder.size() + 1);
  return name.find("_controller.") == std::string_view::npos && name.find("_repository.") == std::string_view::npos;
}

Layer layerOf(std::string_view path) {
  if (startsWith(path, "toolkit/")) return Layer::toolkit;
  if (startsWith(path, "runner/")) return Layer::runner;
  if (startsWith(path, "core/") || startsWith(path, "shared/")) return Layer::core;
  if (startsWith(path, "app/")) return Layer::app;
  if (path == "main.cpp") return Layer::main;
  if (!startsWith(path, "features/")) return Layer::other;
  if (isModel(path)) return Layer::model;
  return path.find("/ui/") != std::string_view::npos ? Layer::page : Layer::feature;
}

// "auth" for anything under features/auth/.
std::string_view featureOf(std::string_view path) {
  const std::string_view rest = path.substr(std::string_view("features/").size());
  return rest.substr(0, rest.find('/'));
}

}  // namespace

std::optional<std::string> breach(std::string_view from, std::string_view to) {
  const Layer source = layerOf(from);
  const Layer target = layerOf(to);
  const bool lowLayers = target == Layer::toolkit || target == Layer::core || target == Layer::model;
  switch (source) {
    case Layer::toolkit:
      if (target == Layer::toolkit) return std::nullopt;
      return "the toolkit includes only the toolkit";
    case Layer::runner:
      if (target == Layer::toolkit || target == Layer::runner) return std::nullopt;
      return "the runner includes only the toolkit";
    case Layer::core:
    case Layer::model:
      if (lowLayers) return std::nullopt;
      if (target == Layer::feature || target == Layer::page)
        return source == Layer::core ? "core includes a controller, repository or page"
                                     : "the shared model includes a controller, repository or page";
      return "core and the shared model include nothing above core";
    case Layer::feature:
      if (lowLayers || target == Layer::feature) return std::nullopt;
      if (target == Layer::page) return "code outside ui/ includes a page";
      return "a feature includes src/app or above";
    case Layer::page:
      if (lowLayers || target == Layer::feature) return std::nullopt;
      if (target == Layer::page && featureOf(from) == featureOf(to)) return std::nullopt;
      if (target == Layer::page) return "a page includes another feature's ui/ (navigate by route name)";
      return "a feature includes src/app or above";
    case Layer::app:
      if (target == Layer::main) return "src/app includes the entry point";
      return std::nullopt;
    case Layer::main:
    case Layer::other:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> featureFolder(std::string_view path) {
  const Layer layer = layerOf(path);
  if (layer != Layer::feature && layer != Layer::page) return std::nullopt;
  return std::string(featureOf(path));
}

std::vector<Include> scanIncludes(const fs::path& root) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".c")) continue;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch match;
      if (!std::regex_search(text, match, kInclude)) continue;
      const fs::path named = match[1].str();
      fs::path resolved;
      if (fs::exists(entry.path().parent_path() / named)) resolved = entry.path().parent_path() / named;
      else if (fs::exists(root / named)) resolved = root / named;
      else continue;  // generated (build_config.h) or from outside src/
      found.push_back({file, line, resolved.lexically_normal().lexically_relative(root).generic_string()});
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Include& a, const Include& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
  return found;
}

std::vector<std::string> findCycle(const std::map<std::string, std::set<std::string>>& graph) {
  enum class Mark { fresh, open, done };
  std::map<std::string, Mark> marks;
  std::vector<std::string> path;
  std::vector<std::string> cycle;
  const std::function<bool(const std::string&)> visit = [&](const std::string& node) {
    marks[node] = Mark::open;
    path.push_back(node);
    const auto edges = graph.find(node);
    if (edges != graph.end()) {
      for (const std::string& next : edges->second) {
        const Mark mark = marks[next];
        if (mark == Mark::open) {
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
  for (const auto& [node, edges] : graph) {
    if (marks[node] == Mark::fresh && visit(node)) return cycle;
  }
  return {};
}

}  // namespace vdl::architecture
