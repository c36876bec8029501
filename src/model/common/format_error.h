#pragma once
// A value that cannot be built from the given text or numbers; what() is the
// fixed Portuguese message of the value's rule.

#include <stdexcept>

namespace vdl {

class FormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace vdl
