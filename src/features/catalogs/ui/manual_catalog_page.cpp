/*
 * Builds and refreshes the screen of one manual catalog from its ManualCatalogController. The
 * constructor lays out the header, the search field (LER only), the main button, the status view,
 * the result area and, for LER, the pager. It then subscribes update() to the controller and to
 * the language settings. update() copies the controller's status into each control and calls
 * rebuildResult(), which refills the result area only when whether it shows an answer changes.
 * User actions spawn controller tasks, and the widgets follow through the listener.
 */
#include "features/catalogs/ui/manual_catalog_page.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "shared/widgets/catalog_widgets.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/neutral_consultation_widgets.h"
#include "shared/widgets/profile_style.h"
#include "shared/widgets/pager.h"
#include "shared/widgets/request_status_view.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/form.h"
#include "toolkit/ui/listenable_binding.h"

namespace vdl {
namespace {

constexpr int kContentWidth = 760;
constexpr const char* kLoading = N_("A consultar catálogo");

// ler breaks out of the switch to the search icon below, which is also returned for any value
// outside the three cases.
const char* headerIcon(ManualCatalog catalog) {
  switch (catalog) {
    case ManualCatalog::operations:
      return "vdl-recycle-symbolic";
    case ManualCatalog::groupsAndFlows:
      return "vdl-category-symbolic";
    case ManualCatalog::ler:
      break;
  }
  return "system-search-symbolic";
}

// A search is run again with the same button; the other catalogs offer to retry or refresh.
std::string mainLabel(ManualCatalog catalog, LoadStatus status) {
  const std::string initial(initialButtonLabel(catalog));
  // Outside LER, loadButtonSource picks between the catalog's initial label and "Atualizar"
  // according to the status.
  return catalog == ManualCatalog::ler ? initial : loadButtonSource(status, initial.c_str(), N_("Atualizar"));
}

// A result line screen readers announce when it appears (the total found, or
// that nothing was found), as they announce errors.
LocalizedText& announced(LocalizedText& line) {
  tk::setAccessibleRole(line, ATK_ROLE_NOTIFICATION);
  return line;
}

// A source text of the form "Label: value"; the lookup translates the label.
std::string labelled(const char* label, std::int64_t value) { return std::string(label) + ": " + std::to_string(value); }

}  // namespace

// _ler is fixed at construction. It decides whether the search field and the pager are built, so
// every later null check on them follows from it.
ManualCatalogPage::ManualCatalogPage(std::shared_ptr<ManualCatalogController> controller, PageAction onLogin)
    : _controller(own(std::move(controller))),
      _onLogin(std::move(onLogin)),
      _ler(_controller->catalog() == ManualCatalog::ler) {
  ensureProfileIcons();
  const ManualCatalog catalog = _controller->catalog();
  auto* scaffold = Gtk::make_managed<NeutralScaffold>();
  setPageTitle(scaffold->appBar(), std::string(title(catalog)));

  Gtk::Box& column = pageColumn(12);
  column.pack_start(*Gtk::make_managed<NeutralPageHeader>(headerIcon(catalog), std::string(headerText(catalog))),
                    Gtk::PACK_SHRINK);
  // Built before the main button so the field sits above it. Outside LER, _search and _clearSearch
  // stay null.
  if (_ler) buildSearch(column);

  // catalogMainButton fills _mainLabel through its last argument; update() writes that label's
  // text.
  _mainButton = &catalogMainButton("load_catalog", _ler ? "system-search-symbolic" : "view-refresh-symbolic", _mainLabel);
  _mainButton->signal_clicked().connect([this] { runMain(); });
  column.pack_start(*_mainButton, Gtk::PACK_SHRINK);

  _status = Gtk::make_managed<RequestStatusView>(RequestStatusView::Options{
      .key = "catalog",
      .progressSource = kLoading,
      .onLogin = [this] { if (_onLogin) _onLogin(*this); },
      // Only a search is retried from here; the other catalogs retry with their main button.
      .onRetry = _ler ? std::function<void()>([this] { tk::spawn(_controller->search(_search->text())); }) : nullptr,
      .initialSource = startHint(initialButtonLabel(catalog))});
  column.pack_start(*_status, Gtk::PACK_SHRINK);

  buildResult(column);

  scaffold->setBody(scrollingColumn(column, kContentWidth));
  add(*scaffold);
  show_all();

  tk::listenWhileAlive(*this, *_controller, [this] { update(); });
  // The failure text, the search error and the progress label are translated here.
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] {
    translateSearch();
    update();
  });
  // Run once now so labels and status are right before the first notification arrives.
  translateSearch();
  update();
}

void ManualCatalogPage::translateSearch() {
  // Outside LER the field and the clear button were never built.
  if (!_search) return;
  _search->setLabel(tr(N_("Pesquisa")));
  tk::setIconControlText(*_clearSearch, tr(N_("Limpar pesquisa")));
}

void ManualCatalogPage::buildSearch(Gtk::Box& column) {
  _search = Gtk::make_managed<tk::FormField>();
  _search->setKey("catalog_search");
  _search->setIcon("system-search-symbolic");
  _clearSearch = Gtk::make_managed<Gtk::Button>();
  _clearSearch->set_name("clear_catalog_search");
  _clearSearch->get_style_context()->add_class(tk::css::kIconButton);
  _clearSearch->set_relief(Gtk::RELIEF_NONE);
  _clearSearch->set_valign(Gtk::ALIGN_CENTER);
  _clearSearch->add(*Gtk::make_managed<Gtk::Image>("edit-clear-symbolic", Gtk::ICON_SIZE_BUTTON));
  // Clearing only empties the field; nothing is searched until the main button or Enter.
  _clearSearch->signal_clicked().connect([this] { _search->setText(""); });
  _search->setTrailing(*_clearSearch);
  // Enter in the field searches, as the main button does.
  _search->entry().signal_activate().connect([this] {
    // The button's sensitivity is checked, so Enter starts nothing while a request runs, just like
    // the disabled button.
    if (_mainButton->is_sensitive()) runMain();
  });
  column.pack_start(*_search, Gtk::PACK_SHRINK);

  auto& help = bodyText("catalog_search_help", N_("Até 200 caracteres. Pesquisa vazia permitida."),
                        {tk::css::kBodySmall, tk::css::kOnSurfaceVariant});
  // The help text wraps to at most three lines, with the rest cut off by an ellipsis.
  help.set_lines(3);
  help.set_ellipsize(Pango::ELLIPSIZE_END);
  help.set_margin_start(12);
  column.pack_start(help, Gtk::PACK_SHRINK);
}

void ManualCatalogPage::buildResult(Gtk::Box& column) {
  _result = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  _result->set_name("catalog_result");
  column.pack_start(*_result, Gtk::PACK_SHRINK);
  // Only LER pages through its answers, so other catalogs get no pager and _pager stays null.
  if (!_ler) return;
  _pager = Gtk::make_managed<Pager>(
      "previous_catalog", "next_catalog", [this] { tk::spawn(_controller->previous()); },
      [this] { tk::spawn(_controller->next()); });
  _pager->set_name("catalog_paging");
  column.pack_start(*_pager, Gtk::PACK_SHRINK);
}

void ManualCatalogPage::runMain() {
  if (_ler) {
    // The raw field text is sent; the controller trims and validates it and records any
    // searchError.
    tk::spawn(_controller->search(_search->text()));
  } else {
    // Other catalogs always reload the whole catalog starting from page 1.
    tk::spawn(_controller->_request(1));
  }
}

// Runs on every controller or language notice. Labels, sensitivity and status are rewritten each
// time, but the result area only when its shown state changes.
void ManualCatalogPage::update() {
  const ManualCatalogController& state = *_controller;
  const LoadStatus status = state.status();
  const bool loading = status == LoadStatus::loading;

  _mainLabel->setSource(mainLabel(state.catalog(), status));
  // Controls are disabled while loading, and the controller also ignores a second request in that
  // state.
  _mainButton->set_sensitive(!loading);
  if (_search) {
    _search->set_sensitive(!loading);
    _clearSearch->set_sensitive(!loading);
    // The search error is stored as source text and translated here, so a language change redraws
    // it in the new language.
    _search->setError(state.searchError() ? std::optional(tr(*state.searchError())) : std::nullopt);
  }
  // Retry is hidden only for a missing session; the login action follows sessionRefused().
  _status->showState(requestViewOf(status, loading, false),
                     {.message = tr(state.message()),
                      .retry = state.failure() != MobFailureKind::sessionMissing,
                      .login = state.sessionRefused()});
  rebuildResult();
  if (_ler) {
    // Must run after rebuildResult so _showsResult already reflects this update.
    _pager->update(_showsResult, state.canPrevious(), state.canNext());
    // Focus is settled only once a request has ended, and the pager is told whether it succeeded.
    if (!loading) _pager->settleFocus(status == LoadStatus::success, nullptr);
  }
}

void ManualCatalogPage::rebuildResult() {
  const ManualCatalogController& state = *_controller;
  // An answer counts only when the status is success, a dataset exists and the controller is still
  // alive, so after dispose the area empties.
  const bool success = state.status() == LoadStatus::success && state.dataset() && !state.disposed();
  // Every new answer passes through loading, so a success seen twice is the same answer.
  if (success == _showsResult) return;
  _showsResult = success;
  // Any change clears the area first, so going from an answer to no answer leaves it blank.
  clearRows(*_result);
  if (!success) return;
  _result->pack_start(
      bodyText("catalog_source", N_("Dados do ambiente de teste"), {tk::css::kBodySmall, tk::css::kOnSurfaceVariant}),
      Gtk::PACK_SHRINK);
  switch (state.catalog()) {
    case ManualCatalog::ler:
      fillLer(*state.dataset());
      break;
    case ManualCatalog::operations:
      fillOperations(*state.dataset());
      break;
    case ManualCatalog::groupsAndFlows:
      fillGroupsAndFlows(*state.dataset());
      break;
  }
  _result->show_all();
}

void ManualCatalogPage::fillLer(const ParsedDataset& dataset) {
  // An accepted LER answer always carries its pagination.
  const CatalogPagination& pagination = *dataset.result().pagination();
  auto* facts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  const std::vector<std::string> classes{tk::css::kBodyMedium};
  // Page and page size are plain lines; the total goes through announcedTotal, like the empty line
  // below.
  facts->pack_start(bodyText("catalog_page", labelled(N_("Página"), pagination.page()), classes), Gtk::PACK_SHRINK);
  facts->pack_start(announcedTotal("catalog_total", pagination.totalRecords()), Gtk::PACK_SHRINK);
  facts->pack_start(
      bodyText("catalog_page_size", labelled(N_("Registos por página"), pagination.pageSize()), classes),
      Gtk::PACK_SHRINK);
  _result->pack_start(*facts, Gtk::PACK_SHRINK);
  // On an empty page the facts still appear (for example a total of 0), followed by the empty
  // line.
  if (dataset.lerCodes().empty()) {
    _result->pack_start(announced(bodyText("catalog_empty", N_("Não foram encontrados códigos LER."), classes)),
                        Gtk::PACK_SHRINK);
  }
  for (const LerCode& code : dataset.lerCodes()) {
    Gtk::Widget& item = catalogItemPanel({codeBadge(code.code())}, code.description());
    // Each row is named "ler_" followed by its code, so a row can be found by its code.
    item.set_name("ler_" + code.code());
    _result->pack_start(item, Gtk::PACK_SHRINK);
  }
}

void ManualCatalogPage::fillOperations(const ParsedDataset& dataset) {
  if (dataset.operations().empty()) {
    _result->pack_start(announced(bodyText("catalog_empty", N_("Não foram encontradas operações."), {tk::css::kBodyMedium})),
                        Gtk::PACK_SHRINK);
  } else {
    // The operations come whole, so the total is just the size of the list.
    _result->pack_start(announcedTotal("catalog_total", static_cast<std::int64_t>(dataset.operations().size())),
                        Gtk::PACK_SHRINK);
  }
  for (const RecyclingOperation& operation : dataset.operations()) {
    Gtk::Widget& item = catalogItemPanel({codeBadge(operation.code())}, operation.description());
    item.set_name("operation_" + operation.code());
    _result->pack_start(item, Gtk::PACK_SHRINK);
  }
}

void ManualCatalogPage::fillGroupsAndFlows(const ParsedDataset& dataset) {
  struct Section {
    const char* key;
    const char* title;
    const char* emptyText;
    const char* itemPrefix;
    const char* typeBadge;
    std::vector<CatalogItem> items;
  };
  // Both sections copy their items from the dataset and share one layout. They differ only in key,
  // texts, row prefix and type badge.
  const Section sections[] = {
      {"groups", N_("Grupos"), N_("Não foram encontrados grupos."), "group_", N_("Tipo: Grupo"), dataset.groups()},
      {"flows", N_("Fluxos"), N_("Não foram encontrados fluxos."), "flow_", N_("Tipo: Fluxo"), dataset.flows()},
  };
  for (const Section& section : sections) {
    // Heading keys are built from the section key, giving "groups_section" and "flows_section".
    auto& heading = bodyText(std::string(section.key) + "_section", section.title, {tk::css::kTitleMedium});
    heading.set_margin_top(8);
    tk::setAccessibleRole(heading, ATK_ROLE_HEADING);
    _result->pack_start(heading, Gtk::PACK_SHRINK);
    // Each section always shows its heading, then either its empty line or its total, never both.
    if (section.items.empty()) {
      _result->pack_start(announced(bodyText(std::string(section.key) + "_empty", section.emptyText, {tk::css::kBodyMedium})),
                          Gtk::PACK_SHRINK);
    } else {
      _result->pack_start(announcedTotal(std::string(section.key) + "_total", static_cast<std::int64_t>(section.items.size())),
                          Gtk::PACK_SHRINK);
    }
    for (const CatalogItem& entry : section.items) {
      // Each row shows two badges: the section type first, then the code.
      Gtk::Widget& item = catalogItemPanel({section.typeBadge, codeBadge(entry.code())}, entry.description());
      item.set_name(section.itemPrefix + entry.code());
      _result->pack_start(item, Gtk::PACK_SHRINK);
    }
  }
}

}  // namespace vdl
