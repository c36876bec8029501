#pragma once
// The demonstration data the sandbox serves, read once from one JSON file
// (sandbox/data/demo.json). Loading checks every cross-reference, so a broken
// edit of the file stops the sandbox with a message instead of serving
// answers the client would refuse.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fault_kind.h"

namespace vdl::sandbox {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Profile { producer, transporter, recipient };

std::string_view profileCode(Profile profile);  // "PRODUCER", "TRANSPORTER", "RECIPIENT"
std::string_view roleCode(Profile profile);     // "P", "T", "D"

struct Establishment {
  std::string name;
  std::string locality;
};

// One kind of waste a context handles, with the treatment it goes to.
struct WasteLine {
  std::string ler;
  std::string operation;
  std::string group;  // a group or flow code of the catalog
  double minTonnes = 0;
  double maxTonnes = 0;
};

struct ContextInfo {
  std::string id;
  Profile profile = Profile::producer;
  std::optional<std::string> function;  // "MANAGER" for transporter managers
  std::string description;
  Establishment establishment;
  int guideCount = 0;
  std::vector<WasteLine> wastes;
};

struct Company {
  std::string code;
  std::string name;
  std::vector<ContextInfo> contexts;
};

struct User {
  std::string username;
  std::string password;
  std::int64_t userId = 0;
  std::string name;
  std::string level;
  std::vector<std::string> companies;  // company codes, in the order they are offered
  bool refused = false;
  std::optional<FaultSetting> fault;  // applied to every `Mob` answer of this user's sessions
};

struct GuideState {
  std::string code;
  std::string description;
  bool open = false;
  bool final = false;
};

struct CodedText {
  std::string code;
  std::string description;
};

struct CatalogEntry {
  std::string type;  // "GROUP" or "FLOW"
  std::string code;
  std::string description;
};

// A waste operator that receives guides, with the groups and flows it treats.
struct RecipientSite {
  Establishment site;
  std::vector<std::string> accepts;
};

struct GuideGenerationSettings {
  std::uint64_t seed = 0;
  std::string firstDate;  // YYYY-MM-DD
  std::string lastDate;
  std::int64_t firstGuideId = 1;
  std::string officialNumberPrefix;
  std::vector<std::pair<std::string, int>> stateWeights;
  std::vector<RecipientSite> recipients;
  std::vector<Establishment> senders;
};

struct DemoData {
  int expiryRuleHours = 8;
  int sessionIdleMinutes = 480;
  std::vector<Company> companies;
  std::vector<User> users;
  std::vector<GuideState> states;
  std::vector<CodedText> operations;
  std::vector<CatalogEntry> groupsAndFlows;
  std::vector<CodedText> lerCodes;
  GuideGenerationSettings generation;

  const Company* company(std::string_view code) const;
  const User* user(std::string_view username) const;
  const GuideState* state(std::string_view code) const;
  const CodedText* operation(std::string_view code) const;
  const CatalogEntry* catalogEntry(std::string_view code) const;
  const CodedText* lerCode(std::string_view code) const;
};

// Reads and checks the file; throws DataError naming the file and the problem.
DemoData loadDemoData(const std::string& path);
// Checks and converts an already parsed text (used by loadDemoData).
DemoData parseDemoData(std::string_view jsonText);

}  // namespace vdl::sandbox
