#pragma once
// One LER waste code of a catalog page; `sequence` is its position in the whole catalog.

#include <cstdint>
#include <string>

namespace vdl {

class LerCode {
 public:
  LerCode(std::int64_t sequence, std::string code, std::string description)
      : _sequence(sequence), _code(std::move(code)), _description(std::move(description)) {}

  std::int64_t sequence() const noexcept { return _sequence; }
  const std::string& code() const noexcept { return _code; }
  const std::string& description() const noexcept { return _description; }
  bool operator==(const LerCode&) const = default;

 private:
  std::int64_t _sequence;
  std::string _code;
  std::string _description;
};

}  // namespace vdl
