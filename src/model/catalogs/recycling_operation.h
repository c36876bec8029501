/*
 * Holds a code and its description, both fixed at construction and read back only by const
 * reference.
 */
#pragma once
// One treatment operation of the operations catalog.

#include <string>

namespace vdl {

class RecyclingOperation {
 public:
  RecyclingOperation(std::string code, std::string description)
      : _code(std::move(code)), _description(std::move(description)) {}

  const std::string& code() const noexcept { return _code; }
  const std::string& description() const noexcept { return _description; }
  // Defaulted equality compares code, then description, byte for byte, so letter case and spaces
  // count.
  bool operator==(const RecyclingOperation&) const = default;

 private:
  std::string _code;
  std::string _description;
};

}  // namespace vdl
