/*
 * Text forms of dates for the guide screens: a list form, a detail form (`day/month/year` with
 * time), and the filter date with its dash-separated parts reversed and joined by slashes.
 */
#include "features/guides/guide_formats.h"

#include <cstdio>
#include <vector>

namespace vdl {

std::string guideListDateTime(const LocalDateTime& value) {
  std::string text = value.toIsoString();
  // The first `'T'` becomes a space, and everything from the first `'.'` is cut. For example,
  // `"2024-03-05T14:07:09.123"` becomes `"2024-03-05 14:07:09"`.
  if (const auto t = text.find('T'); t != std::string::npos) text[t] = ' ';
  if (const auto dot = text.find('.'); dot != std::string::npos) text.erase(dot);
  return text;
}

std::string guideDetailDateTime(const LocalDateTime& value) {
  char buffer[40];
  // The day, month and time parts are padded to two digits and the year is not. For example, 5
  // March 2024 at 14:07:09 gives `"05/03/2024 14:07:09"`.
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%d %02d:%02d:%02d", value.day, value.month, value.year, value.hour,
                value.minute, value.second);
  return buffer;
}

// `"2024-03-05"` becomes `"05/03/2024"`. Text with no dash comes back unchanged, and an empty
// input gives an empty result.
std::string filterDateForDisplay(std::string_view isoDate) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dash = isoDate.find('-', start);
    parts.push_back(isoDate.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  std::string text;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (!text.empty()) text += '/';
    text += *part;
  }
  return text;
}

}  // namespace vdl
