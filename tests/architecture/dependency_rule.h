#pragma once
// The dependency rule of src/, as the architecture test applies it, by folder:
// toolkit <- model <- core <- shared <- features <- app <- main.cpp. The model
// (plain records, the session store, the trace) sees only the toolkit's core;
// controllers (features/ outside ui/) see no widgets; pages (features/*/ui/)
// reach another feature's page by route name; the runner sees the toolkit.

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

// Why the system header `header` (as written between <>) may not be included
// from `from`: no widget headers below pages, no network or XML in the model.
std::optional<std::string> systemBreach(std::string_view from, std::string_view header);

struct Include {
  std::string file;    // relative to the scanned root
  int line = 0;
  std::string target;  // resolved, relative to the scanned root
};

// Every `#include "…"` under `root` that names a file under `root` (next to
// the including file first, then from `root`); generated headers are skipped.
std::vector<Include> scanIncludes(const std::filesystem::path& root);

// Every `#include <…>` under `root`, the target as written.
std::vector<Include> scanSystemIncludes(const std::filesystem::path& root);

// The feature folder of a file under features/ ("auth" for features/auth/ui/login_page.cpp), or nothing.
std::optional<std::string> featureFolder(std::string_view path);

// One cycle of the graph as its nodes (first repeated at the end), or empty.
std::vector<std::string> findCycle(const std::map<std::string, std::set<std::string>>& graph);

}  // namespace vdl::architecture
