/*
 * Builds the contexts page and keeps it in step with its controller. The constructor lays out the
 * sign-out action, the fixed-tables card, the load button, the status view, the selection-failure
 * text, the count and the card box. It then listens to the controller, the settings and the theme,
 * and each of them calls update. update sets the button, the status and the failure text, then
 * hands over to rebuildCards, which recreates the cards only when the shown list differs. Tapping
 * a card runs chooseAndOpen, which stores the choice and replaces this route with the profile's
 * home.
 */
#include "features/authorization/ui/authorized_context_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <map>
#include <string>
#include <utility>

#include "core/navigation/route_names.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/accessible_text.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/widget_disposal.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "features/settings/settings_controller.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/profile_panel_widgets.h"
#include "shared/widgets/profile_style.h"
#include "shared/widgets/request_status_view.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/scaffold.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {

namespace {

// The width limit passed to scrollingColumn for the page column.
constexpr int kContentWidth = 720;

// The home of the chosen context's profile.
std::string homeRouteFor(const AuthorizedContext& context) {
  // The transporter-manager check comes first and wins over the profile. Any profile other than
  // recipient opens the producer home.
  if (context.isTransporterManager()) return route_names::profileHome(AuthorizedProfile::transporter);
  if (context.profile() == AuthorizedProfile::recipient) return route_names::profileHome(AuthorizedProfile::recipient);
  return route_names::profileHome(AuthorizedProfile::producer);
}

// The source text with its number in place of "{value}"; the translation
// lookup matches such texts by their pattern.
std::string withValue(std::string source, std::size_t value) {
  // Replaces the 7 characters of "{value}"; for example "Opção {value}" with 2 becomes "Opção 2".
  source.replace(source.find("{value}"), 7, std::to_string(value));
  return source;
}

// Chooses the context, then opens its profile's home while the page is still shown.
tk::Task<void> chooseAndOpen(std::shared_ptr<AuthorizedContextController> controller, AuthorizedContextPtr context,
                             tk::Page* page) {
  // Taken before the wait so that ended() can tell whether the page was destroyed while the choice
  // was being stored.
  const auto watch = page->lifetime();
  const bool stored = co_await controller->selectOperationalContext(context);
  // A refused choice or a page that is gone opens nothing.
  if (!stored || watch.ended()) co_return;
  // Without a navigator around the page, the choice stays stored but no route opens.
  if (tk::Navigator* navigator = tk::Navigator::maybeOf(*page))
    (void)navigator->pushReplacementNamed(homeRouteFor(*context));
}

}  // namespace

AuthorizedContextPage::AuthorizedContextPage(std::shared_ptr<AuthorizedContextController> controller,
                                             PageAction onLogout, bool autoLoad)
    : _controller(own(std::move(controller))), _onLogout(std::move(onLogout)), _autoLoad(autoLoad) {
  ensureProfileIcons();
  auto* scaffold = Gtk::make_managed<tk::Scaffold>();
  setPageTitle(scaffold->appBar(), N_("Verdalo"));
  Gtk::Button& logoutButton = textButton("logout", N_("Sair"), tk::css::kTextButton);
  logoutButton.signal_clicked().connect([this] { logout(); });
  scaffold->appBar().addAction(logoutButton);

  auto* column = &pageColumn(12);
  column->pack_start(*Gtk::make_managed<LocalizedText>(
                         N_("Consulte as tabelas fixas ou selecione um perfil autorizado."),
                         LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}}),
                     Gtk::PACK_SHRINK);

  auto* fixedTables = Gtk::make_managed<ProfileMenuCard>(ProfileMenuCard::Options{
      .title = N_("Tabelas fixas"),
      .icon = "view-grid-symbolic",
      .onTap = [this] { (void)tk::Navigator::of(*this).pushNamed("/catalogs"); },
      .description = N_("Consulte os catálogos utilizados nas guias de reciclagem."),
      .caption = std::nullopt,
      .accent = std::nullopt,
      .emphasized = true});
  fixedTables->set_name("fixed_tables");
  column->pack_start(*fixedTables, Gtk::PACK_SHRINK);

  auto* heading = Gtk::make_managed<LocalizedText>(N_("Perfis autorizados"),
                                                   LocalizedText::Options{.styleClasses = {tk::css::kTitleMedium}});
  heading->set_margin_top(12);
  tk::setAccessibleRole(*heading, ATK_ROLE_HEADING);
  column->pack_start(*heading, Gtk::PACK_SHRINK);

  _loadButton = Gtk::make_managed<Gtk::Button>();
  _loadButton->set_name("load_authorized_contexts");
  _loadButton->set_halign(Gtk::ALIGN_START);
  _loadButton->get_style_context()->add_class(tk::css::kTonalButton);
  // With autoLoad the button shows only after a failure, hence the retry label.
  _loadLabel = &controlLabel(_autoLoad ? N_("Tentar novamente") : N_("Carregar contextos autorizados"));
  _loadButton->add(*_loadLabel);
  // Every click starts a load; the controller ignores it while one is running.
  _loadButton->signal_clicked().connect([this] { tk::spawn(_controller->load()); });
  // With no_show_all, show_all neither shows the button nor reaches its label, so the label is
  // shown here and update alone decides the button's visibility.
  _loadButton->set_no_show_all(true);
  _loadLabel->show();
  column->pack_start(*_loadButton, Gtk::PACK_SHRINK);

  // Loading by itself, the page has no hint to give before the first request.
  _status = Gtk::make_managed<RequestStatusView>(RequestStatusView::Options{
      .key = "authorized",
      .progressSource = N_("A carregar contextos autorizados"),
      .onLogin = [this] { logout(); },
      .initialSource =
          _autoLoad ? std::nullopt : std::optional<std::string>(N_("Toque no botão para iniciar a consulta."))});
  column->pack_start(*_status, Gtk::PACK_SHRINK);

  _selectionFailed = Gtk::make_managed<LocalizedText>(
      N_("Não foi possível selecionar este contexto. Carregue os contextos novamente."),
      LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kErrorText}});
  _selectionFailed->set_name("authorized_selection_failed");
  // Hidden until update finds a failed selection.
  _selectionFailed->set_no_show_all(true);
  column->pack_start(*_selectionFailed, Gtk::PACK_SHRINK);

  _count = Gtk::make_managed<Gtk::Label>();
  _count->set_name("authorized_count");
  _count->set_xalign(0.0F);
  _count->set_line_wrap(true);
  _count->get_style_context()->add_class(tk::css::kBodyMedium);
  _count->get_style_context()->add_class(tk::css::kOnSurfaceVariant);
  // Hidden until update finds a successful load.
  _count->set_no_show_all(true);
  column->pack_start(*_count, Gtk::PACK_SHRINK);

  _cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  _cards->set_name("authorized_contexts");
  column->pack_start(*_cards, Gtk::PACK_SHRINK);

  auto* footer = Gtk::make_managed<LocalizedText>(
      N_("Você poderá trocar de perfil depois."),
      LocalizedText::Options{.styleClasses = {tk::css::kBodySmall, tk::css::kOnSurfaceVariant},
                             .xalign = 0.5F,
                             .justify = Gtk::JUSTIFY_CENTER});
  footer->set_margin_top(16);
  column->pack_start(*footer, Gtk::PACK_SHRINK);

  scaffold->setBody(scrollingColumn(*column, kContentWidth));
  add(*scaffold);
  // Skips the widgets marked no_show_all above.
  show_all();

  // With autoLoad the contexts screen is the first after sign-in: back signs out.
  setWillPop([this]() -> tk::Task<bool> {
    // Without autoLoad, back simply pops. With it, back signs out and the pop is refused.
    if (!_autoLoad) co_return true;
    logout();
    co_return false;
  });
  // Each listener is tied to the page's life, so it never runs for a destroyed page.
  tk::listenWhileAlive(*this, *_controller, [this] { update(); });
  // Counts and "Opção N" are composed here, and the accents follow the theme.
  tk::listenWhileAlive(*this, SettingsController::instance(), [this] {
    // Emptying the shown list makes rebuildCards recreate the cards, so captions and accents are
    // composed again in the new language.
    _shownContexts.clear();
    update();
  });
  tk::listenWhileAlive(*this, tk::ThemeController::instance(), [this] {
    // Same for the theme: the cards are rebuilt with the accents of the new theme.
    _shownContexts.clear();
    update();
  });
  // Sets the initial state before any notification arrives.
  update();
  // The first load waits until the page has been drawn.
  if (_autoLoad) tk::spawn(loadAfterFirstFrame());
}

AuthorizedContextPage::~AuthorizedContextPage() = default;

tk::Task<void> AuthorizedContextPage::loadAfterFirstFrame() {
  // False once the page is gone; awaited on its own line, as g++ 12
  // miscompiles co_await inside conditions.
  const bool shown = co_await afterFirstFrame();
  // A page destroyed before its first frame starts no load.
  if (!shown) co_return;
  co_await _controller->load();
}

void AuthorizedContextPage::logout() {
  // With no sign-out handler, nothing happens.
  if (_onLogout) _onLogout(*this);
}

void AuthorizedContextPage::update() {
  const AuthorizedContextController& state = *_controller;
  const bool failed = state.status() == LoadStatus::failure;
  const bool busy = state.busy();

  // The button shows always on manual recovery, and otherwise only after a failure.
  _loadButton->set_visible(!_autoLoad || failed);
  _loadButton->set_sensitive(state.status() != LoadStatus::loading && !state.selecting());
  // The login flag lets the status view offer signing in again, which runs logout.
  _status->showState(requestViewOf(state.status(), busy, false),
                     {.message = tr(state.message()), .login = state.sessionRefused()});
  _selectionFailed->set_visible(state.selectionFailed());
  rebuildCards();
}

void AuthorizedContextPage::rebuildCards() {
  const AuthorizedContextController& state = *_controller;
  const bool success = state.status() == LoadStatus::success;
  // A copy of the list, empty unless the last load succeeded, so loading or a failure removes the
  // cards.
  const std::vector<AuthorizedContextPtr> contexts = success ? state.contexts() : std::vector<AuthorizedContextPtr>{};

  // Only supported contexts become cards. The count uses them with autoLoad and the whole list
  // otherwise: for 3 contexts of which 2 are supported, "Acessos disponíveis: 2" against
  // "Contextos disponíveis: 3".
  std::vector<AuthorizedContextPtr> supported;
  for (const AuthorizedContextPtr& context : contexts)
    if (context->isSupportedOperational()) supported.push_back(context);

  _count->set_visible(success);
  if (success) {
    if (contexts.empty()) {
      _count->set_text(tr(_autoLoad ? N_("Não existem perfis autorizados.") : N_("Não existem contextos autorizados.")));
    } else if (_autoLoad) {
      _count->set_text(tr(withValue(N_("Acessos disponíveis: {value}"), supported.size())));
    } else {
      _count->set_text(tr(withValue(N_("Contextos disponíveis: {value}"), contexts.size())));
    }
  }

  bool newCards = false;
  // The list is compared pointer by pointer; an unchanged list keeps its cards and the focus.
  if (contexts != _shownContexts) {
    _shownContexts = contexts;
    // Focus moves only when there is at least one card.
    newCards = !supported.empty();
    for (Gtk::Widget* child : _cards->get_children()) tk::discardManaged(*child);
    _cardButtons.clear();
    std::map<AuthorizedProfile, int> perProfile;
    // Counting per profile first lets a caption appear only where a profile has two or more cards.
    // For example, two producer contexts get "Opção 1" and "Opção 2", and a single recipient
    // context gets none.
    for (const AuthorizedContextPtr& context : supported) ++perProfile[context->profile()];
    std::map<AuthorizedProfile, int> position;
    for (const AuthorizedContextPtr& context : supported) {
      const ProfileStyle& style = profileStyle(context->profile());
      const int index = ++position[context->profile()];
      std::optional<std::string> caption;
      if (perProfile[context->profile()] >= 2) caption = tr(withValue(N_("Opção {value}"), index));
      auto* card = Gtk::make_managed<ProfileMenuCard>(ProfileMenuCard::Options{
          .title = style.title,
          .icon = style.icon,
          .onTap = [this, context] { choose(context); },
          .description = style.cardText,
          .caption = std::move(caption),
          .accent = activeProfileAccent(context->profile()),
          .emphasized = false});
      // The key uses the context's sequence, giving "select_authorized_<sequence>".
      card->set_name("select_authorized_" + std::to_string(context->sequence()));
      _cards->pack_start(*card, Gtk::PACK_SHRINK);
      _cardButtons.push_back(card);
    }
    _cards->show_all();
  }
  // Cards are disabled while the list loads or a choice is being stored.
  const bool tappable = state.status() != LoadStatus::loading && !state.selecting();
  for (Gtk::Button* card : _cardButtons) card->set_sensitive(tappable);
  // Cards that arrive after the page was shown take the keyboard focus, unless
  // the user is typing somewhere.
  if (newCards && tappable) {
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    Gtk::Widget* focus = window ? window->get_focus() : nullptr;
    // With no focused widget the cast gives null and the first card takes the focus. newCards
    // guarantees that a first card exists.
    if (!dynamic_cast<Gtk::Entry*>(focus)) _cardButtons.front()->grab_focus();
  }
}

void AuthorizedContextPage::choose(const AuthorizedContextPtr& context) {
  // The task holds its own shared pointer to the controller.
  tk::spawn(chooseAndOpen(_controller, context, this));
}

}  // namespace vdl
