#pragma once
// The dependency rule of src/, as the architecture test applies it:
// toolkit <- core (and shared/) <- features <- app <- main.cpp, with the plain
// record and store headers of a few feature folders as the shared model that
// core may include, and the runner on the toolkit alone.

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::architecture {

// Why `to` may not be included from `from` (both relative to src/), or nothing
// when the include keeps the rule.
std::optional<std::string> breach(std::string_view from, std::string_view to);

struct Include {
  std::string file;    // relative to the scanned root
  int line = 0;
  std::string target;  // resolved, relative to the scanned root
};

// Every `#include "…"` under `root` that names a file under `root` (next to
// the including file first, then from `root`); generated headers are skipped.
std::vector<Include> scanIncludes(const std::filesystem::path& root);

// The feature folder of a file that is neither shared model nor outside
// features/ ("auth" for features/auth/ui/login_page.cpp), or nothing.
std::optional<std::string> featureFolder(std::string_view path);

// One cycle of the graph as its nodes (first repeated at the end), or empty.
std::vector<std::string> findCycle(const std::map<std::string, std::set<std::string>>& graph);

}  // namespace vdl::architecture
