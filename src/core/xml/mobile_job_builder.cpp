/*
 * Checks one mobile request against the rules of its action and writes the job document, throwing
 * std::invalid_argument with a fixed message at the first broken rule. The ComId is checked first
 * and the text is assembled in order: root, Action, then the fields that branch allows, so a
 * refusal never yields part of a document. Each action has its own allowed fields, page ranges and
 * defaults.
 */
#include "core/xml/mobile_job_builder.h"

#include <stdexcept>

#include "model/text/text_rules.h"
#include "core/xml/xml_document.h"

namespace vdl {

namespace {

namespace msg = job_messages;

constexpr std::size_t kComIdMaxUtf16 = 100;
constexpr std::size_t kSearchMaxCodePoints = 200;
constexpr std::size_t kStateCodeMaxCodePoints = 2;

[[noreturn]] void refuse(const char* message) { throw std::invalid_argument(message); }

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Callers reach this only with month in 1..12, since the range checks before it short-circuit.
  // For example, 2024-02 gives 29, but 1900-02 gives 28 because 1900 is divisible by 100 and not
  // by 400.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// YYYY-MM-DD with ASCII digits, a real calendar date, year 1753 or later.
bool isAcceptedDate(std::string_view text) {
  // Exactly ten bytes, so a sign, spaces or extra digits all fail. "2024-2-01" is nine bytes and
  // is refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!text::isAsciiDigits(text.substr(0, 4)) || !text::isAsciiDigits(text.substr(5, 2)) ||
      !text::isAsciiDigits(text.substr(8, 2))) {
    return false;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (const char c : text.substr(at, length)) value = value * 10 + (c - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day = number(8, 2);
  return year >= 1753 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

void appendXmlTextElement(std::string& out, std::string_view name, std::string_view value) {
  // Only the value is escaped; element names are fixed literals from build.
  out.append("<").append(name).append(">").append(xml::escapeText(value));
  out.append("</").append(name).append(">");
}

void appendInteger(std::string& out, std::string_view name, std::int64_t value) {
  appendXmlTextElement(out, name, std::to_string(value));
}

}  // namespace

const MobileJobBuilder& MobileJobBuilder::shared() {
  static const MobileJobBuilder instance;
  return instance;
}

bool MobileJobBuilder::_validXmlText(std::string_view text) { return text::isXmlText(text); }

std::string MobileJobBuilder::build(MobileAction action, std::string_view comId,
                                    const MobileJobParameters& p) const {
  if (text::isBlank(comId) || text::utf16Length(comId) > kComIdMaxUtf16 || !_validXmlText(comId)) {
    refuse(msg::kComId);
  }

  std::string job = "<xml ComId=\"";
  // Attribute escaping also turns quotes into entities, so a ComId cannot close the attribute
  // early.
  job += xml::escapeAttribute(comId);
  job += "\">";
  appendXmlTextElement(job, "Action", wireName(action));

  if (action == MobileAction::getGuide) {
    // A detail query needs a nonzero UUID context and a positive guide id, and it takes no list
    // filter or paging field.
    const bool valid = p.contextId && text::isNonZeroUuid(*p.contextId) && p.guideId && *p.guideId > 0 &&
                       !p.search && !p.page && !p.pageSize && !p.stateCode && !p.dateFrom && !p.dateTo;
    if (!valid) refuse(msg::kDetail);
    appendXmlTextElement(job, "ContextId", *p.contextId);
    appendInteger(job, "GuideId", *p.guideId);
  } else if (p.guideId) {
    refuse(msg::kFieldUnavailable);
  } else if (action != MobileAction::listGuides) {
    if (p.contextId || p.stateCode || p.dateFrom || p.dateTo) refuse(msg::kFieldsUnavailable);
    const bool ler = action == MobileAction::listLerCodes;
    if (!ler && (p.search || p.page || p.pageSize)) refuse(msg::kFiltersLerOnly);
    if (p.search && (text::codePointLength(*p.search) > kSearchMaxCodePoints || !_validXmlText(*p.search))) {
      refuse(msg::kSearch);
    }
    // Absent paging takes these defaults, which always pass the check below, so non-LER actions
    // reach it harmlessly and write nothing more than Action.
    const std::int64_t page = p.page.value_or(1);
    const std::int64_t pageSize = p.pageSize.value_or(100);
    if (page < 1 || page > 1000000 || pageSize < 1 || pageSize > 200) refuse(msg::kPagination);
    if (ler) {
      // The length is checked on the untrimmed search, but the trimmed text is written.
      if (p.search) appendXmlTextElement(job, "Search", text::trim(*p.search));
      appendInteger(job, "Page", page);
      appendInteger(job, "PageSize", pageSize);
    }
  } else {
    if (p.search || !p.contextId || !text::isNonZeroUuid(*p.contextId)) refuse(msg::kContext);
    const std::int64_t page = p.page.value_or(1);
    const std::int64_t pageSize = p.pageSize.value_or(25);
    // listGuides allows pages up to INT32_MAX but only 100 rows per page, with a default of 25.
    if (page < 1 || page > 2147483647 || pageSize < 1 || pageSize > 100) refuse(msg::kPagination);
    if (p.stateCode && (text::isBlank(*p.stateCode) ||
                        text::codePointLength(*p.stateCode) > kStateCodeMaxCodePoints ||
                        !_validXmlText(*p.stateCode))) {
      refuse(msg::kFilter);
    }
    if ((p.dateFrom && !isAcceptedDate(*p.dateFrom)) ||
        (p.dateTo && (!isAcceptedDate(*p.dateTo) || *p.dateTo == "9999-12-31"))) {
      refuse(msg::kDate);
    }
    // Both dates are fixed-width YYYY-MM-DD, so byte comparison orders them by calendar date.
    if (p.dateFrom && p.dateTo && *p.dateFrom > *p.dateTo) refuse(msg::kRange);

    appendXmlTextElement(job, "ContextId", *p.contextId);
    if (p.stateCode) appendXmlTextElement(job, "StateCode", text::trim(*p.stateCode));
    if (p.dateFrom) appendXmlTextElement(job, "DateFrom", *p.dateFrom);
    if (p.dateTo) appendXmlTextElement(job, "DateTo", *p.dateTo);
    appendInteger(job, "Page", page);
    appendInteger(job, "PageSize", pageSize);
  }
  job += "</xml>";
  return job;
}

}  // namespace vdl
