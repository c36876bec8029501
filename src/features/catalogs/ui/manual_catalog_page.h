#pragma once
// The screen of one manual catalog (routes "/catalogs/ler",
// "/catalogs/operations", "/catalogs/groups-flows"): for the LER codes a
// search field and paging; for the others the whole catalog. Nothing loads
// until the user presses the main button. Disposes its controller when it leaves.
//
// Keys: "catalog_search", "clear_catalog_search", "load_catalog",
// "catalog_initial", "catalog_progress", "catalog_message", "retry_catalog",
// "catalog_login", "catalog_source", "catalog_empty", "catalog_page",
// "catalog_total", "catalog_page_size", "previous_catalog", "next_catalog",
// "groups_section", "groups_empty", "flows_section", "flows_empty",
// "catalog_items", and one panel per row: "ler_<code>", "operation_<code>",
// "group_<code>", "flow_<code>".

#include <functional>
#include <memory>

#include "features/catalogs/manual_catalog_controller.h"
#include "toolkit/ui/page.h"

namespace Gtk {
class Box;
class Button;
}  // namespace Gtk

namespace vdl {

class Pager;
class RequestStatusView;

namespace tk {
class FormField;
}
class LocalizedText;

class ManualCatalogPage : public tk::Page {
 public:
  // The route table's return to the login, run from this page.
  using PageAction = std::function<void(Gtk::Widget& page)>;

  ManualCatalogPage(std::shared_ptr<ManualCatalogController> controller, PageAction onLogin);

 private:
  void buildSearch(Gtk::Box& column);
  // The field's label and the clear button's tooltip, in the current language.
  void translateSearch();
  void buildResult(Gtk::Box& column);
  void runMain();
  void update();
  void rebuildResult();
  void fillLer(const ParsedDataset& dataset);
  void fillOperations(const ParsedDataset& dataset);
  void fillGroupsAndFlows(const ParsedDataset& dataset);

  std::shared_ptr<ManualCatalogController> _controller;
  PageAction _onLogin;
  const bool _ler;

  tk::FormField* _search = nullptr;
  Gtk::Button* _clearSearch = nullptr;
  Gtk::Button* _mainButton = nullptr;
  LocalizedText* _mainLabel = nullptr;
  RequestStatusView* _status = nullptr;
  Gtk::Box* _result = nullptr;
  Pager* _pager = nullptr;
  // Whether the result area shows an answer now (it is rebuilt for each new one).
  bool _showsResult = false;
};

}  // namespace vdl
