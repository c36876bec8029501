#pragma once
// UTC calendar arithmetic on plain integers (seconds since 1970-01-01), so the
// generated guide dates are the same on every machine and in every time zone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdl::sandbox {

std::int64_t daysFromCivil(int year, int month, int day);
// Parses YYYY-MM-DD (a real date) into days since 1970-01-01.
std::optional<std::int64_t> parseIsoDate(std::string_view text);
// "YYYY-MM-DDTHH:MM:SSZ".
std::string formatUtc(std::int64_t unixSeconds);
// "YYYY-MM-DD".
std::string formatDate(std::int64_t unixSeconds);
int yearOf(std::int64_t unixSeconds);

}  // namespace vdl::sandbox
