/*
 * Builds the home page of the chosen profile inside a scaffold. The constructor makes the
 * scaffold, runs rebuild once to fill _content, and sets that content as the body. rebuild reads
 * the profile from the options, derives its style and accent, and assembles the header card, the
 * two menu cards and the environment note into a fresh scrolling column. A theme change reruns
 * rebuild and swaps the body so the colours follow the theme. Back navigation and the switch
 * button both end in switchContext, which only calls the onSwitchContext option when it is set.
 */
#include "features/dashboard/ui/profile_dashboard_page.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <utility>

#include "core/navigation/route_names.h"
#include "shared/widgets/control_builders.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/translate.h"
#include "model/authorization/authorized_context.h"
#include "shared/widgets/max_width_box.h"
#include "shared/widgets/profile_panel_widgets.h"
#include "shared/widgets/profile_style.h"
#include "shared/widgets/widget_css.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"
#include "toolkit/ui/listenable_binding.h"
#include "toolkit/ui/message_bar.h"
#include "toolkit/ui/navigator.h"
#include "toolkit/ui/scaffold.h"
#include "toolkit/ui/theme_controller.h"

namespace vdl {

namespace {

// Width limit handed to scrollingColumn when the column is wrapped at the end of rebuild.
constexpr int kContentWidth = 720;
// How long the transient message of the "Criar guia" card stays shown.
constexpr std::chrono::milliseconds kCreateGuideMessageDuration{4000};

// Chooses the button form by the icon. With a null iconName the button carries only text built
// from key and source. Otherwise the source text goes through controlLabel and sits beside the
// named icon. The logout button takes the first path and the switch button the second.
Gtk::Button& headerButton(const char* key, const char* source, const char* iconName, const char* style) {
  if (!iconName) return textButton(key, source, style);
  return iconTextButton(key, iconName, controlLabel(source), style);
}

}  // namespace

ProfileDashboardPage::ProfileDashboardPage(Options options) : _options(std::move(options)) {
  // Called before rebuild, which sets the profile icon by name.
  ensureProfileIcons();
  auto* scaffold = Gtk::make_managed<tk::Scaffold>();
  setPageTitle(scaffold->appBar(), _options.title);
  add(*scaffold);
  // rebuild must run before setBody, because it is what fills _content; _content starts as
  // nullptr.
  rebuild();
  scaffold->setBody(*_content);
  show_all();

  // Back leads to the context choice, never to the login.
  setWillPop([this]() -> tk::Task<bool> {
    // Returning false refuses the pop, so the page is left only through whatever onSwitchContext
    // does.
    switchContext();
    co_return false;
  });
  // The accent is a darker shade in light, a lighter one in dark.
  tk::listenWhileAlive(*this, tk::ThemeController::instance(), [this, scaffold] {
    // Each theme change builds a whole new widget tree and replaces the body. The new tree needs
    // show_all because it was created after the constructor's show_all.
    rebuild();
    scaffold->setBody(*_content);
    _content->show_all();
  });
}

ProfileDashboardPage::~ProfileDashboardPage() = default;

void ProfileDashboardPage::switchContext() {
  // Does nothing when the option is empty, so a page made without it ignores both back and the
  // switch button.
  if (_options.onSwitchContext) _options.onSwitchContext(*this);
}

void ProfileDashboardPage::rebuild() {
  // The profile comes from the stored options, so every rebuild works from the same value; only
  // the theme-dependent colours change between rebuilds.
  const AuthorizedProfile profile = _options.profile;
  const ProfileStyle& style = profileStyle(profile);
  // The accent is read fresh on each rebuild; this is what lets the theme listener recolour the
  // page.
  const tk::Color accent = activeProfileAccent(profile);

  auto* column = &pageColumn(16);

  // Header: icon, title and text in the accent, then the two actions.
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  header->set_name("real_panel_header");
  header->get_style_context()->add_class(tk::css::kCard);
  // Inline CSS tints the card: the border takes the full accent and the background the accent at
  // 8% opacity.
  styleOnly(*header, " border-color: " + accent.css() + "; background-color: " + accent.withOpacity(0.08).css() + ";");
  auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  top->set_margin_top(20);
  top->set_margin_start(20);
  top->set_margin_end(20);
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(style.icon, Gtk::ICON_SIZE_DIALOG);
  icon->set_pixel_size(36);
  icon->set_valign(Gtk::ALIGN_START);
  styleOnly(*icon, " color: " + accent.css() + ";");
  top->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* title = Gtk::make_managed<LocalizedText>(
      style.title, LocalizedText::Options{.styleClasses = {tk::css::kTitleLarge, tk::css::kBold}});
  // The title text uses readableAccentText of the accent, while the icon above takes the raw
  // accent.
  styleOnly(*title, " color: " + readableAccentText(accent).css() + ";");
  // Marked as a heading for assistive technologies.
  tk::setAccessibleRole(*title, ATK_ROLE_HEADING);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  texts->pack_start(*Gtk::make_managed<LocalizedText>(
                        style.homeText, LocalizedText::Options{.styleClasses = {tk::css::kBodyMedium, tk::css::kOnSurface}}),
                    Gtk::PACK_SHRINK);
  top->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*top, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_margin_start(20);
  actions->set_margin_end(20);
  actions->set_margin_bottom(16);
  Gtk::Button& switchButton =
      headerButton("switch_profile", N_("Trocar perfil"), "system-switch-user-symbolic", tk::css::kOutlinedButton);
  switchButton.signal_clicked().connect([this] { switchContext(); });
  actions->pack_start(switchButton, Gtk::PACK_SHRINK);
  Gtk::Button& logoutButton = headerButton("logout", N_("Sair"), nullptr, tk::css::kTextButton);
  logoutButton.signal_clicked().connect([this] {
    if (_options.onLogout) _options.onLogout(*this);
  });
  actions->pack_start(logoutButton, Gtk::PACK_SHRINK);
  header->pack_start(*actions, Gtk::PACK_SHRINK);
  column->pack_start(*header, Gtk::PACK_SHRINK);

  // This card does not navigate. Tapping it only shows a transient message for
  // kCreateGuideMessageDuration, and it is neither emphasized nor accented.
  auto* createGuide = Gtk::make_managed<ProfileMenuCard>(ProfileMenuCard::Options{
      .title = N_("Criar guia"),
      .icon = "document-new-symbolic",
      .onTap = [this] { tk::showMessage(*this, tr(N_("A criação local da guia está em preparação.")), kCreateGuideMessageDuration); },
      .description = N_("Em preparação"),
      .caption = std::nullopt,
      .accent = std::nullopt,
      .emphasized = false});
  createGuide->set_name("create_guide");
  column->pack_start(*createGuide, Gtk::PACK_SHRINK);

  // The route is resolved once per rebuild from the profile and captured by value in the tap
  // handler.
  const char* guides = route_names::guideList(profile);
  auto* myGuides = Gtk::make_managed<ProfileMenuCard>(ProfileMenuCard::Options{
      .title = N_("Ver guias"),
      .icon = "x-office-document-symbolic",
      .onTap = [this, guides] { (void)tk::Navigator::of(*this).pushNamed(guides); },
      .description = N_("Consulte as guias relacionadas a este perfil."),
      .caption = std::nullopt,
      .accent = accent,
      .emphasized = true});
  myGuides->set_name("my_guides");
  column->pack_start(*myGuides, Gtk::PACK_SHRINK);

  auto* environment = Gtk::make_managed<LocalizedText>(
      N_("Ambiente de teste"), LocalizedText::Options{.styleClasses = {tk::css::kBodySmall, tk::css::kOnSurfaceVariant},
                                                      .xalign = 0.5F,
                                                      .justify = Gtk::JUSTIFY_CENTER});
  column->pack_start(*environment, Gtk::PACK_SHRINK);

  // The column is wrapped to kContentWidth, and the result is kept in _content for the caller to
  // place as the scaffold body.
  _content = &scrollingColumn(*column, kContentWidth);
}

}  // namespace vdl
