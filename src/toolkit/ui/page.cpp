#include "toolkit/ui/page.h"

#include <exception>

#include "toolkit/ui/frame_callbacks.h"
#include "toolkit/ui/route.h"

namespace vdl::tk {

Page::Page() {
  set_visible_window(false);
  get_style_context()->add_class("vdl-page");
}

Page::~Page() { leave(); }

Task<bool> Page::willPop() {
  if (!_willPop) co_return true;
  // Copy: the handler may replace itself while it runs.
  auto handler = _willPop;
  co_return co_await handler();
}

void Page::onLeave(std::function<void()> action) {
  if (hasLeft()) {
    action();
    return;
  }
  _onLeave.push_back(std::move(action));
}

void Page::leave() {
  if (hasLeft()) return;
  _lifetime.end();
  auto actions = std::move(_onLeave);
  _onLeave.clear();
  for (auto& action : actions) {
    try {
      action();
    } catch (const std::exception&) {
      // One failing disposal must not keep the others from running.
      g_warning("a page's clean-up action failed");
    }
  }
}

Task<bool> Page::afterFirstFrame() {
  const Lifetime::Watch watch = lifetime();
  if (watch.ended()) co_return false;
  const bool painted = co_await afterFrame(*this);
  co_return painted && !watch.ended();
}

}  // namespace vdl::tk
