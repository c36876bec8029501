#include "shared/widgets/request_status_view.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/widgets/control_builders.h"
#include "shared/widgets/live_region_label.h"
#include "shared/widgets/localized_text.h"
#include "shared/widgets/progress_spinner.h"
#include "toolkit/core/theme_css.h"
#include "toolkit/ui/accessible.h"

namespace vdl {
namespace {

// The pages' column spacing, kept between the failure's message and buttons.
constexpr int kSpacing = 12;

Gtk::Button& actionButton(const std::string& key, const char* source, const char* style,
                          std::function<void()> action) {
  Gtk::Button& button = textButton(key, source, style ? style : tk::css::kTextButton);
  button.set_halign(Gtk::ALIGN_START);
  button.get_child()->show();  // the button itself is shown with the failure it offers
  button.signal_clicked().connect([action = std::move(action)] {
    if (action) action();
  });
  return button;
}

}  // namespace

RequestView requestViewOf(LoadStatus status, bool busy, bool empty) {
  if (busy) return RequestView::loading;
  switch (status) {
    case LoadStatus::initial:
      return RequestView::initial;
    case LoadStatus::failure:
      return RequestView::failure;
    case LoadStatus::success:
      return empty ? RequestView::empty : RequestView::none;
    case LoadStatus::loading:
      break;
  }
  return RequestView::none;
}

const char* loadButtonSource(LoadStatus status, const char* load, const char* refresh) {
  if (status == LoadStatus::failure) return N_("Tentar novamente");
  return status == LoadStatus::success ? refresh : load;
}

RequestStatusView::RequestStatusView(Options options) {
  const std::string& key = options.key;
  // Its height is the shown state's; a page's show_all leaves it to showState.
  set_homogeneous(false);
  set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  set_no_show_all(true);
  const auto page = [this](RequestView state, Gtk::Widget& child) {
    _pages[static_cast<std::size_t>(state)] = &child;
    add(child);
    child.show();
  };

  if (options.initialSource) {
    page(RequestView::initial,
         bodyText(key + "_initial", *options.initialSource, {tk::css::kBodyMedium, tk::css::kOnSurfaceVariant}));
  }

  // The spinner and the message hide themselves when idle: each sits in a
  // box of its own so the stack never sees its shown child go.
  auto& loading = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _spinner = Gtk::make_managed<ProgressSpinner>(key + "_progress", options.progressSource);
  loading.pack_start(*_spinner, Gtk::PACK_SHRINK);
  page(RequestView::loading, loading);

  auto& failure = *Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kSpacing);
  _message = &liveRegion((key + "_message").c_str(), tk::css::kErrorText);
  failure.pack_start(*_message, Gtk::PACK_SHRINK);
  if (options.onRetry) {
    _retry = &actionButton("retry_" + key, N_("Tentar novamente"), options.retryStyle, std::move(options.onRetry));
    failure.pack_start(*_retry, Gtk::PACK_SHRINK);
  }
  _login = &actionButton(key + "_login", N_("Voltar ao login"), options.loginStyle, std::move(options.onLogin));
  failure.pack_start(*_login, Gtk::PACK_SHRINK);
  page(RequestView::failure, failure);

  if (options.emptySource) {
    LocalizedText& empty = bodyText(key + "_empty", *options.emptySource, {tk::css::kBodyMedium});
    tk::setAccessibleRole(empty, ATK_ROLE_NOTIFICATION);  // announced when it appears
    page(RequestView::empty, empty);
  }
}

void RequestStatusView::showState(RequestView state, const Failure& failure) {
  Gtk::Widget* page = _pages[static_cast<std::size_t>(state)];
  // The shown page first: the message must be on screen when its text
  // changes for assistive technology to announce it.
  if (page) set_visible_child(*page);
  set_visible(page != nullptr);
  const bool failed = state == RequestView::failure;
  _spinner->run(state == RequestView::loading);
  if (_retry) _retry->set_visible(failed && failure.retry);
  _login->set_visible(failed && failure.login);
  _message->setMessage(failed ? failure.message : std::string());
}

}  // namespace vdl
