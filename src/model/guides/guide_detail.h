/*
 * Holds one guide's detail as a plain field bundle wrapped in a read-only class: a caller fills a
 * GuideDetailFields, moves it into GuideDetail, and readers get each field back by const
 * reference. Only the state code, description and time are always present. Every other field is
 * optional, so a value missing from the answer stays none rather than becoming an empty text.
 * Unlike the guide summary fields, there is no sequence or guide identifier here, and no equality
 * operator is declared, so two details cannot be compared with ==.
 */
#pragma once
// The detail of one guide, as answered to `getGuide`.

#include <optional>
#include <string>

#include "model/common/local_date_time.h"

namespace vdl {

// An aggregate, so fields can be set by name; an unset optional stays none and an unset stateAtUtc
// formats as "0001-01-01T00:00:00".
struct GuideDetailFields {
  std::string stateCode;
  std::string stateDescription;
  LocalDateTime stateAtUtc;  // wall-clock time as written, zone not applied
  std::optional<std::string> officialNumber;
  std::optional<std::string> senderEstablishment;
  std::optional<std::string> senderLocality;
  std::optional<std::string> recipientEstablishment;
  std::optional<std::string> recipientLocality;
  std::optional<std::string> wasteCode;
  std::optional<std::string> wasteDescription;
  std::optional<std::string> operationCode;
  std::optional<std::string> operationDescription;
  std::optional<std::string> groupCode;
  std::optional<std::string> groupDescription;
  // Kept as text so that no digits or trailing zeros are lost; any arithmetic needs the caller to
  // parse it first.
  std::optional<std::string> quantity;  // decimal text, kept as written
  // Optional, unlike stateAtUtc.
  std::optional<LocalDateTime> transportEndedAt;
};

class GuideDetail {
 public:
  // Takes the fields by value and moves them in, so a temporary argument has its strings moved
  // rather than copied.
  explicit GuideDetail(GuideDetailFields fields) : _f(std::move(fields)) {}

  const std::string& stateCode() const noexcept { return _f.stateCode; }
  const std::string& stateDescription() const noexcept { return _f.stateDescription; }
  const LocalDateTime& stateAtUtc() const noexcept { return _f.stateAtUtc; }
  const std::optional<std::string>& officialNumber() const noexcept { return _f.officialNumber; }
  const std::optional<std::string>& senderEstablishment() const noexcept { return _f.senderEstablishment; }
  const std::optional<std::string>& senderLocality() const noexcept { return _f.senderLocality; }
  const std::optional<std::string>& recipientEstablishment() const noexcept { return _f.recipientEstablishment; }
  const std::optional<std::string>& recipientLocality() const noexcept { return _f.recipientLocality; }
  const std::optional<std::string>& wasteCode() const noexcept { return _f.wasteCode; }
  const std::optional<std::string>& wasteDescription() const noexcept { return _f.wasteDescription; }
  const std::optional<std::string>& operationCode() const noexcept { return _f.operationCode; }
  const std::optional<std::string>& operationDescription() const noexcept { return _f.operationDescription; }
  const std::optional<std::string>& groupCode() const noexcept { return _f.groupCode; }
  const std::optional<std::string>& groupDescription() const noexcept { return _f.groupDescription; }
  const std::optional<std::string>& quantity() const noexcept { return _f.quantity; }
  const std::optional<LocalDateTime>& transportEndedAt() const noexcept { return _f.transportEndedAt; }

 private:
  // The single storage behind every getter; no member changes it after construction.
  GuideDetailFields _f;
};

}  // namespace vdl
