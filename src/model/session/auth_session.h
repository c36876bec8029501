#pragma once
// One validated session identifier: a UUID in 8-4-4-4-12 hexadecimal form,
// not all zeros, trimmed, letter case as given.

#include <string>
#include <string_view>

namespace vdl {

inline constexpr const char* kInvalidSessionMessage = "Identificador de sessão inválido.";

class AuthSession {
 public:
  // Throws FormatError with kInvalidSessionMessage when the trimmed text is not
  // an accepted identifier.
  explicit AuthSession(std::string_view text);

  const std::string& id() const noexcept { return _id; }
  bool operator==(const AuthSession&) const = default;

  // True when the trimmed text would make a valid session.
  static bool isValid(std::string_view text);

 private:
  std::string _id;
};

}  // namespace vdl
