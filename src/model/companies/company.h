#pragma once
// One company of a `listCompanies` answer.

#include <string>

namespace vdl {

class Company {
 public:
  explicit Company(std::string code) : _code(std::move(code)) {}
  const std::string& code() const noexcept { return _code; }
  bool operator==(const Company&) const = default;

 private:
  std::string _code;
};

}  // namespace vdl
