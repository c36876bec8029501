#pragma once
// Answers the nine `Mob` actions from the demonstration data, for the company
// access the request's session belongs to.

#include <string>
#include <vector>

#include "dataset.h"
#include "demo_data.h"
#include "guide_book.h"
#include "session_registry.h"
#include "soap_request.h"
#include "text_folding.h"

namespace vdl::sandbox {

struct MobOutcome {
  Dataset dataset;
  const User* user = nullptr;  // owner of the request's session, when it is active
};

class MobService {
 public:
  MobService(const DemoData& data, const GuideBook& guides, SessionRegistry& sessions, const TextFolder& folder);

  MobOutcome answer(const MobRequest& request);

 private:
  struct LerKey {
    std::string description;  // folded
    std::string code;         // folded, without spaces
  };

  Dataset validateSession(const Session& session) const;
  Dataset listCompanies(const Session& session) const;
  Dataset listStates() const;
  Dataset listLerCodes(const MobJob& job) const;
  Dataset listOperations() const;
  Dataset listGroupsAndFlows() const;
  Dataset listAuthorized(const Session& session) const;
  Dataset listGuides(const Session& session, const MobJob& job) const;
  Dataset getGuide(const Session& session, const MobJob& job) const;

  const DemoData& _data;
  const GuideBook& _guides;
  SessionRegistry& _sessions;
  const TextFolder& _folder;
  std::vector<LerKey> _lerKeys;  // parallel to _data.lerCodes
};

// The refusal of an action with a business code, shaped as that action's
// answers must be (paging fields for paged actions, and so on).
Dataset businessFailure(const MobJob& job, const std::string& code, const std::string& message, int expiryRuleHours);

}  // namespace vdl::sandbox
