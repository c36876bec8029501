#pragma once
// The single failure of every `Mob` request: one kind, chosen by where the
// exchange broke. Controllers map the kind to their own user message; the
// description below is only the exception's own text.

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vdl {

enum class MobFailureKind {
  sessionMissing,  // no usable session or company access
  timeout,         // the exchange exceeded its time limit
  connection,      // any other transport failure
  certificate,     // the TLS handshake failed
  http,            // a status outside 200-299 without SOAP fault
  soapFault,       // the service answered with a SOAP fault
  xml,             // the response or dataset is not well-formed XML (or not UTF-8)
  contract,        // a request or response broke the agreed structure
  business,        // the service answered RESULT Success false
  unexpected,      // the dataset parser failed in an unforeseen way
};

inline constexpr std::array<MobFailureKind, 10> kMobFailureKinds{
    MobFailureKind::sessionMissing, MobFailureKind::timeout,   MobFailureKind::connection,
    MobFailureKind::certificate,    MobFailureKind::http,      MobFailureKind::soapFault,
    MobFailureKind::xml,            MobFailureKind::contract,  MobFailureKind::business,
    MobFailureKind::unexpected,
};

// The value name ("soapFault"), as tools print it.
std::string_view wireName(MobFailureKind kind);
// The fixed Portuguese description of the kind.
std::string_view description(MobFailureKind kind);

class MobException : public std::runtime_error {
 public:
  // `resultCode`: the service's result code of a business refusal, else empty.
  explicit MobException(MobFailureKind kind, std::string resultCode = {});
  MobFailureKind kind() const noexcept { return _kind; }
  const std::string& resultCode() const noexcept { return _resultCode; }

 private:
  MobFailureKind _kind;
  std::string _resultCode;
};

}  // namespace vdl
