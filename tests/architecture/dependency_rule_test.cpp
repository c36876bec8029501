/*
 * Checks the layer rule on hand-written include pairs and on system headers, then applies it to
 * the real src/ tree. There, the scanners' results go through breach and systemBreach, and quoted
 * includes between feature folders are built into a graph for findCycle. ScratchTree writes a
 * small tree to disk so the scanner can be tested against known lines. The whole-tree tests read
 * the folder named by VDL_SOURCE_ROOT, which the build must define.
 */
#include "architecture/dependency_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace vdl::architecture {
namespace {

namespace fs = std::filesystem;

// Scanned paths come out relative to this src/ folder, the form layerOf expects.
const fs::path kSourceRoot = fs::path(VDL_SOURCE_ROOT) / "src";

// One judged include: allowed is true when the rule must return no reason.
struct RuleCase {
  const char* from;
  const char* to;
  bool allowed;
};

TEST(DependencyRule, JudgesEachKindOfInclude) {
  const RuleCase cases[] = {
      // The toolkit stands alone; the runner knows only the toolkit.
      {"toolkit/ui/navigator.cpp", "toolkit/core/task.h", true},
      {"toolkit/ui/navigator.cpp", "shared/widgets/translate.h", false},
      {"runner/main.c", "runner/my_application.h", true},
      {"runner/my_application.c", "toolkit/ui/embedding.h", true},
      {"runner/my_application.c", "app/verdalo_app.h", false},
      // Core: the toolkit's core, the shared model and core; no widgets.
      {"core/xml/parsed_dataset.h", "model/catalogs/catalog_item.h", true},
      {"core/xml/parsed_dataset.h", "model/guides/guide_summary.h", true},
      {"core/soap/mob_client.h", "model/session/memory_session_store.h", true},
      {"core/soap/mob_client.cpp", "features/catalogs/manual_catalog_controller.h", false},
      {"core/xml/dataset_reader.cpp", "features/guides/guide_repository.h", false},
      {"core/xml/dataset_reader.cpp", "features/authorization/ui/authorized_context_page.h", false},
      {"core/xml/dataset_reader.cpp", "app/app_routes.h", false},
      {"core/soap/mob_client.cpp", "toolkit/ui/scope.h", false},
      {"core/soap/mob_client.cpp", "shared/widgets/translate.h", false},
      // Shared widgets: everything below features.
      {"shared/widgets/app_menu.cpp", "shared/widgets/app_session_scope.h", true},
      {"shared/widgets/app_menu.cpp", "toolkit/ui/menu.h", true},
      {"shared/widgets/app_menu.cpp", "core/navigation/route_names.h", true},
      {"shared/widgets/translate.h", "features/settings/settings_controller.h", false},
      {"shared/widgets/app_menu.cpp", "features/auth/ui/company_switch_page.h", false},
      // The shared model: itself and the toolkit's core only.
      {"model/session/auth_session.h", "model/common/local_date_time.h", true},
      {"model/session/memory_session_store.h", "toolkit/core/listenable.h", true},
      {"model/session/memory_session_store.h", "toolkit/ui/scope.h", false},
      {"model/catalogs/manual_catalog.h", "core/soap/mob_client.h", false},
      {"model/catalogs/manual_catalog.h", "shared/widgets/translate.h", false},
      {"model/session/memory_session_store.h", "features/auth/login_controller.h", false},
      {"model/guides/guide_detail.h", "features/guides/guide_detail_controller.h", false},
      // Features: below app; a page reaches another feature's page by route name.
      {"features/guides/guide_list_controller.cpp", "features/catalogs/manual_catalog_controller.h", true},
      {"features/guides/guide_list_controller.cpp", "shared/widgets/translate.h", false},
      {"features/guides/guide_list_controller.cpp", "toolkit/ui/scope.h", false},
      {"features/guides/ui/guide_list_page.cpp", "shared/widgets/catalog_widgets.h", true},
      {"features/auth/login_controller.cpp", "app/app_routes.h", false},
      {"features/auth/login_controller.cpp", "features/auth/ui/login_page.h", false},
      {"features/auth/ui/login_page.cpp", "features/auth/ui/company_switch_page.h", true},
      {"features/auth/ui/login_page.cpp", "features/settings/settings_controller.h", true},
      {"features/auth/ui/login_page.cpp", "features/settings/ui/settings_page.h", false},
      {"features/auth/ui/company_switch_page.h", "app/app_session_scope.h", false},
      {"features/catalogs/ui/manual_catalog_page.cpp", "shared/widgets/app_menu.h", true},
      // The application root and the entry point see everything below them.
      {"app/app_routes.cpp", "features/settings/ui/settings_page.h", true},
      {"main.cpp", "app/verdalo_app.h", true},
  };
  for (const RuleCase& c : cases) {
    // SCOPED_TRACE names the pair in any failure from this iteration, since all cases share one
    // EXPECT.
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    const auto reason = breach(c.from, c.to);
    // On a wrong verdict the message shows the returned reason, or "allowed" when none came back.
    EXPECT_EQ(!reason.has_value(), c.allowed) << reason.value_or("allowed");
  }
}

// Only model, core and feature sources are limited here. Core may use libsoup while the model may
// not, and a page may use gtkmm while a controller may not.
TEST(DependencyRule, JudgesSystemHeadersByLayer) {
  const RuleCase cases[] = {
      {"model/session/auth_session.h", "string_view", true},
      {"model/session/auth_session.h", "gtkmm/widget.h", false},
      {"model/catalogs/catalog_item.h", "libsoup/soup.h", false},
      {"model/catalogs/catalog_item.h", "libxml/tree.h", false},
      {"model/catalogs/catalog_item.h", "gio/gio.h", false},
      {"core/net/https_exchange.cpp", "libsoup/soup.h", true},
      {"core/net/https_exchange.cpp", "gtk/gtk.h", false},
      {"features/guides/guide_list_controller.cpp", "gtkmm.h", false},
      {"features/guides/ui/guide_list_page.cpp", "gtkmm.h", true},
      {"shared/widgets/app_menu.cpp", "gtkmm/menu.h", true},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> <" + c.to + ">");
    const auto reason = systemBreach(c.from, c.to);
    EXPECT_EQ(!reason.has_value(), c.allowed) << reason.value_or("allowed");
  }
}

// A throw-away source tree: a file per (path, text).
class ScratchTree {
 public:
  // The root is named by the process id, so test processes running at once get separate folders.
  // remove_all first clears anything an earlier process with the same id left behind.
  explicit ScratchTree(std::initializer_list<std::pair<const char*, const char*>> files)
      : _root(fs::temp_directory_path() / ("vdl_dependency_rule_" + std::to_string(::getpid()))) {
    fs::remove_all(_root);
    for (const auto& [path, text] : files) {
      fs::create_directories((_root / path).parent_path());
      // The temporary stream closes at the end of the statement, so each file is fully written
      // before the constructor returns.
      std::ofstream(_root / path) << text;
    }
  }
  // Removes the whole tree, including any files added under root() during the test.
  ~ScratchTree() { fs::remove_all(_root); }
  const fs::path& root() const { return _root; }

 private:
  fs::path _root;
};

TEST(DependencyRule, ScanNamesFileLineAndResolvedTarget) {
  const ScratchTree tree({
      {"core/a/x.h", "#pragma once\n"},
      {"core/a/x.cpp",
       "// #include \"core/a/x.h\" in a comment\n#include <vector>\n#include \"x.h\"\n  #  include "
       "\"build_config.h\"\n#include \"features/settings/settings_controller.h\"\n"},
      {"features/settings/settings_controller.h", "#pragma once\n"},
  });
  const std::vector<Include> found = scanIncludes(tree.root());
  ASSERT_EQ(found.size(), 2u);  // not the comment, the system header nor the generated one
  EXPECT_EQ(found[0].file, "core/a/x.cpp");
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].target, "core/a/x.h");  // next to the including file
  EXPECT_EQ(found[1].line, 5);
  EXPECT_EQ(found[1].target, "features/settings/settings_controller.h");
  // A core file including a controller must be a breach, which ties the scanner's output form to
  // the rule's input form.
  EXPECT_TRUE(breach(found[1].file, found[1].target).has_value());
}

// Every breach is gathered into one string, one file:line entry each, so a failure lists all of
// them instead of stopping at the first.
TEST(DependencyRule, EveryIncludeUnderSrcKeepsTheRule) {
  std::ostringstream breaches;
  for (const Include& include : scanIncludes(kSourceRoot)) {
    const auto reason = breach(include.file, include.target);
    if (!reason) continue;
    breaches << "src/" << include.file << ":" << include.line << ": includes \"" << include.target << "\": "
             << *reason << "\n";
  }
  for (const Include& include : scanSystemIncludes(kSourceRoot)) {
    const auto reason = systemBreach(include.file, include.target);
    if (!reason) continue;
    breaches << "src/" << include.file << ":" << include.line << ": includes <" << include.target << ">: " << *reason
             << "\n";
  }
  EXPECT_EQ(breaches.str(), "") << "includes against the rule of docs/architecture.md";
}

TEST(DependencyRule, FindsCyclesInAGraph) {
  // An acyclic chain gives an empty result, and the three-node loop is reported starting from a.
  // In the last graph, b has no edges and finishes first, then c's self-edge yields c,c.
  EXPECT_EQ(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {}}}), std::vector<std::string>{});
  EXPECT_EQ(findCycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), (std::vector<std::string>{"a", "b", "c", "a"}));
  EXPECT_EQ(findCycle({{"a", {"b", "c"}}, {"c", {"c"}}}), (std::vector<std::string>{"c", "c"}));
}

TEST(DependencyRule, FeatureFoldersHaveNoIncludeCycles) {
  // Edges between the controllers, repositories and pages of two folders; the
  // shared model sits below them and is judged by the layer rule.
  std::map<std::string, std::set<std::string>> graph;
  // Only includes with both ends in feature folders count. Includes within one folder are dropped,
  // so a controller including its own feature's page adds no self-loop.
  for (const Include& include : scanIncludes(kSourceRoot)) {
    const auto from = featureFolder(include.file);
    const auto to = featureFolder(include.target);
    if (from && to && *from != *to) graph[*from].insert(*to);
  }
  const std::vector<std::string> cycle = findCycle(graph);
  std::string shown;
  // Joins the folders with arrows, e.g. auth -> settings -> auth.
  for (const std::string& folder : cycle) shown += (shown.empty() ? "" : " -> ") + folder;
  EXPECT_TRUE(cycle.empty()) << "feature folders include each other: " << shown;
}

}  // namespace
}  // namespace vdl::architecture
