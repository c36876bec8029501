/*
 * Decides whether a handed-over guide row still matches its list: the list exists and is settled,
 * it holds the same load, and the row is the same object. The selection can be claimed at most
 * once, for the list's own store, and releasing it goes back through the list.
 */
#include "features/guides/guide_detail_selection.h"

#include <algorithm>

#include "features/guides/guide_list_controller.h"

namespace vdl {

GuideDetailSelection::GuideDetailSelection(std::weak_ptr<GuideListController> listController,
                                           std::shared_ptr<const GuideSummary> guide, std::uint64_t generation)
    : _listController(std::move(listController)), _guide(std::move(guide)), _generation(generation) {}

bool GuideDetailSelection::valid() const {
  const auto list = _listController.lock();
  if (!list || list->disposed() || !list->valid()) return false;
  if (list->status() != LoadStatus::success || list->busy()) return false;
  // A different generation means the list was reloaded since the row was selected. A different
  // selection pointer means the list no longer holds this one.
  if (list->generation() != _generation || list->selection().get() != this) return false;
  const auto& guides = list->guides();
  // Compared as shared pointers, so an equal guide from a reloaded list does not match.
  if (std::find(guides.begin(), guides.end(), _guide) == guides.end()) return false;
  return _guide && _guide->guideId() > 0;
}

bool GuideDetailSelection::claim(const MemorySessionStore& store) {
  const auto list = _listController.lock();
  // `_claimed` makes the claim one-shot. The store is compared by address.
  if (_claimed || !list || &list->store() != &store) return false;
  if (!valid()) return false;
  _claimed = true;
  return true;
}

void GuideDetailSelection::release() {
  // Does nothing once the list is gone.
  if (const auto list = _listController.lock()) list->releaseSelection(*this);
}

std::string GuideDetailSelection::profileLabel() const {
  const auto list = _listController.lock();
  if (!list || !valid()) return {};
  return list->profileLabel();
}

}  // namespace vdl
