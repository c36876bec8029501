#pragma once
// The one-shot hand-over of a guide row from the list to the detail route. It
// stays valid only while the list that made it is unchanged (same load, same
// rows, not busy, still holding this selection), and opens at most one detail
// route. It refers to its list weakly: a list that is gone invalidates it.
//
//   GuideDetailSelectionPtr selection = list->selectForDetail(row);
//   if (selection && selection->claim(store)) ...   // build the detail route
//   selection->release();                           // the list may select again

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/guides/guide_summary.h"

namespace vdl {

class GuideListController;
class MemorySessionStore;

class GuideDetailSelection {
 public:
  GuideDetailSelection(std::weak_ptr<GuideListController> listController, std::shared_ptr<const GuideSummary> guide,
                       std::uint64_t generation);

  // Null once the list is gone.
  std::shared_ptr<GuideListController> listController() const { return _listController.lock(); }
  const std::shared_ptr<const GuideSummary>& guide() const noexcept { return _guide; }
  std::uint64_t generation() const noexcept { return _generation; }
  bool claimed() const noexcept { return _claimed; }

  bool valid() const;
  // True once, for the list's own store, while valid.
  bool claim(const MemorySessionStore& store);
  // Lets the list select another row; harmless when repeated.
  void release();
  // The list's profile label while valid, else empty.
  std::string profileLabel() const;

  // The memory-clearing callback of the detail that shows this selection.
  void setOnClear(std::function<void()> onClear) { _onClear = std::move(onClear); }
  const std::function<void()>& onClear() const noexcept { return _onClear; }

 private:
  std::weak_ptr<GuideListController> _listController;
  std::shared_ptr<const GuideSummary> _guide;
  std::uint64_t _generation;
  bool _claimed = false;
  std::function<void()> _onClear;
};

using GuideDetailSelectionPtr = std::shared_ptr<GuideDetailSelection>;

}  // namespace vdl
