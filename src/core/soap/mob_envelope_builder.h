#pragma once
// Wraps a job (checked again from its text) and a session identifier into the
// SOAP 1.1 request of the `Mob` operation, written compactly:
//   <?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="…"><soap:Body>
//   <Mob xmlns="…service…"><Session>…</Session><job><xml ComId="…" xmlns="">…</xml></job>
//   </Mob></soap:Body></soap:Envelope>
// Every refusal is a MobException: sessionMissing for the session identifier,
// contract for the job.

#include <string>
#include <string_view>

#include "core/xml/xml_document.h"

namespace vdl {

class MobEnvelopeBuilder {
 public:
  static const MobEnvelopeBuilder& shared();

  std::string build(std::string_view job, std::string_view sessionId) const;

 private:
  // The job's root element, copied out of the parsed text, after the job passed
  // every structural rule and MobileJobBuilder accepted its values again.
  xml::Document _validatedJob(std::string_view job) const;
};

}  // namespace vdl
