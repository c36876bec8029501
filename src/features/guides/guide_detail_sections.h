#pragma once
// The detail of a guide as the screen, the receipt and the printed page show
// it: six titled sections of labelled entries, in a fixed order. Titles and
// labels are Portuguese source texts; entries without a value are already
// left out and sections left without entries are dropped. GTK-free.
//
//   for (const GuideSection& section : guideDetailSections(detail, tr(N_("Guia local")))) ...

#include <string>
#include <vector>

#include "model/guides/guide_detail.h"

namespace vdl {

struct GuideEntry {
  const char* label;  // source text
  std::string value;  // never empty
};

struct GuideSection {
  int number;         // 1..6, its place among all six, also when some are dropped
  const char* title;  // source text
  std::vector<GuideEntry> entries;
};

// `localGuide` is the (translated) number shown for a guide without official number.
std::vector<GuideSection> guideDetailSections(const GuideDetail& detail, const std::string& localGuide);

// The official number, or `localGuide` when there is none.
std::string guideNumberOf(const GuideDetail& detail, const std::string& localGuide);

}  // namespace vdl
