/*
 * Holds a state's code, description and two flags, all fixed at construction; the defaulted
 * equality compares all four members.
 */
#pragma once
// One guide state of the states catalog.

#include <string>

namespace vdl {

class RecyclingState {
 public:
  // Both flags are stored as given; nothing here stops a state from being both open and final, or
  // neither.
  RecyclingState(std::string code, std::string description, bool isOpen, bool isFinal)
      : _code(std::move(code)), _description(std::move(description)), _isOpen(isOpen), _isFinal(isFinal) {}

  const std::string& code() const noexcept { return _code; }
  const std::string& description() const noexcept { return _description; }
  bool isOpen() const noexcept { return _isOpen; }
  bool isFinal() const noexcept { return _isFinal; }
  bool operator==(const RecyclingState&) const = default;

 private:
  std::string _code;
  std::string _description;
  bool _isOpen;
  bool _isFinal;
};

}  // namespace vdl
