// The sandbox's demonstration data: real LER codes and operations, unique
// codes, every cross-reference resolvable and enough variety to exercise every
// screen (one-company, three-company and refused users, all three profiles,
// a company with two contexts of one profile, fault users).

#include <gtest/gtest.h>
#include <glib.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

namespace {

using nlohmann::json;

// Parses the demonstration file once, on first use, and shares the result with every test; a
// missing or malformed file makes json::parse throw inside whichever test calls this first.
const json& data() {
  static const json value = [] {
    std::ifstream in(VDL_SOURCE_ROOT "/sandbox/data/demo.json");
    return json::parse(in);
  }();
  return value;
}

// Counts UTF-8 code points rather than bytes, so limits apply to characters: "ção" is 5 bytes but
// 3 code points.
std::size_t codePoints(const std::string& text) { return static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1)); }

std::set<std::string> codesOf(const json& list, const char* key = "code") {
  std::set<std::string> codes;
  // Each duplicate fails a check that names the repeated value, and the returned set still holds
  // one copy of it.
  for (const auto& item : list) EXPECT_TRUE(codes.insert(item[key].get<std::string>()).second) << item[key];
  return codes;
}

TEST(SandboxData, LerCodesAreWellFormedUniqueAndSpanTheList) {
  const json& ler = data()["lerCodes"];
  EXPECT_GE(ler.size(), 250u);
  const std::set<std::string> codes = codesOf(ler);
  // Group 1 is the chapter and group 4 is the optional asterisk; for "15 01 10*", group 1 is "15"
  // and group 4 is "*".
  const std::regex pattern(R"(^(\d{2}) (\d{2}) (\d{2})(\*?)$)");
  std::set<std::string> chapters;
  std::string previous;
  for (const auto& entry : ler) {
    const std::string code = entry["code"];
    const std::string description = entry["description"];
    std::smatch match;
    ASSERT_TRUE(std::regex_match(code, match, pattern)) << code;
    chapters.insert(match[1]);
    const int chapter = std::stoi(match[1]);
    EXPECT_TRUE(chapter >= 1 && chapter <= 20) << code;
    // Plain string comparison gives list order because every code has the same fixed-width layout.
    // "15 01 10" sorts before "15 01 10*", and the empty starting value lets the first code pass.
    EXPECT_GT(code, previous) << "in the list's order";
    previous = code;
    EXPECT_FALSE(description.empty());
    EXPECT_LE(codePoints(description), 250u) << code;  // what a guide's waste description may hold
    // Entries defined by their hazardous content are marked hazardous.
    if (description.find("contendo substâncias perigosas") != std::string::npos ||
        description.find("contaminados por substâncias perigosas") != std::string::npos) {
      EXPECT_FALSE(match[4].str().empty()) << code;
    }
  }
  // Chapters are already limited to 1 to 20, so at least 20 distinct chapters means every chapter
  // from 01 to 20 appears.
  EXPECT_GE(chapters.size(), 20u);
  for (const std::string known : {"15 01 01", "15 01 10*", "16 01 03", "17 09 04", "20 03 01", "13 02 05*"}) {
    EXPECT_TRUE(codes.count(known)) << known;
  }
}

TEST(SandboxData, OperationsAreTheRecoveryAndDisposalCodes) {
  std::vector<std::string> expected;
  // The expected list is R1 to R13 and then D1 to D15. Comparing vectors requires exactly this
  // order in the file, not just the same set.
  for (int i = 1; i <= 13; ++i) expected.push_back("R" + std::to_string(i));
  for (int i = 1; i <= 15; ++i) expected.push_back("D" + std::to_string(i));
  std::vector<std::string> codes;
  for (const auto& operation : data()["operations"]) {
    codes.push_back(operation["code"]);
    EXPECT_FALSE(operation["description"].get<std::string>().empty());
    EXPECT_LE(codePoints(operation["description"]), 255u);
  }
  EXPECT_EQ(codes, expected);
}

TEST(SandboxData, StatesGroupsAndFlowsAreUniqueAndShort) {
  const std::set<std::string> states = codesOf(data()["states"]);
  for (const auto& state : data()["states"]) {
    EXPECT_GE(codePoints(state["code"]), 1u);
    EXPECT_LE(codePoints(state["code"]), 2u);
    EXPECT_LE(codePoints(state["description"]), 255u);
  }
  EXPECT_TRUE(states.count("RA")) << "the generator needs a draft state";
  std::size_t open = 0, final = 0;
  for (const auto& state : data()["states"]) {
    // A bool adds as 0 or 1, so these count the states flagged open and final; one state may count
    // in both.
    open += state["open"].get<bool>();
    final += state["final"].get<bool>();
  }
  EXPECT_GT(open, 0u);
  EXPECT_GT(final, 0u);
  // Every weighted state must exist and carry a positive weight; states with no weight are
  // allowed.
  for (const auto& [code, weight] : data()["guideGeneration"]["stateWeights"].items()) {
    EXPECT_TRUE(states.count(code)) << code;
    EXPECT_GT(weight.get<int>(), 0);
  }

  // Called only for its uniqueness checks; the returned set is discarded.
  codesOf(data()["groupsAndFlows"]);
  std::map<std::string, int> types;
  for (const auto& entry : data()["groupsAndFlows"]) ++types[entry["type"]];
  // Exactly two types, both present, so any third type value fails this.
  EXPECT_EQ(types.size(), 2u);
  EXPECT_GT(types["GROUP"], 0);
  EXPECT_GT(types["FLOW"], 0);
}

TEST(SandboxData, CompaniesContextsAndUsersHangTogether) {
  const json& root = data();
  const std::set<std::string> ler = codesOf(root["lerCodes"]);
  const std::set<std::string> operations = codesOf(root["operations"]);
  const std::set<std::string> catalog = codesOf(root["groupsAndFlows"]);
  const std::set<std::string> companies = codesOf(root["companies"]);
  const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");

  std::set<std::string> contextIds, profiles;
  bool twoOfOneProfile = false;
  for (const auto& company : root["companies"]) {
    std::map<std::string, int> perProfile;
    for (const auto& context : company["contexts"]) {
      const std::string id = context["id"];
      EXPECT_TRUE(std::regex_match(id, uuid)) << id;
      EXPECT_TRUE(contextIds.insert(id).second) << id;
      const std::string profile = context["profile"];
      profiles.insert(profile);
      // Set once a single company has a second context of one profile. The counts restart for each
      // company, so two contexts of one profile in different companies do not qualify.
      twoOfOneProfile |= ++perProfile[profile] == 2;
      // Transporter contexts must carry a function, and no other profile may.
      EXPECT_EQ(context.contains("function"), profile == "TRANSPORTER") << id;
      EXPECT_LE(codePoints(context["description"]), 100u);
      EXPECT_GE(context["guides"].get<int>(), 60) << id;
      for (const auto& waste : context["wastes"]) {
        EXPECT_TRUE(ler.count(waste["ler"])) << waste["ler"];
        EXPECT_TRUE(operations.count(waste["operation"])) << waste["operation"];
        EXPECT_TRUE(catalog.count(waste["group"])) << waste["group"];
        // tonnes is a [low, high] pair, and equal ends are accepted.
        EXPECT_LE(waste["tonnes"][0].get<double>(), waste["tonnes"][1].get<double>());
      }
    }
  }
  EXPECT_EQ(profiles, (std::set<std::string>{"PRODUCER", "RECIPIENT", "TRANSPORTER"}));
  EXPECT_TRUE(twoOfOneProfile);
  for (const auto& recipient : root["guideGeneration"]["recipients"]) {
    for (const auto& code : recipient["accepts"]) EXPECT_TRUE(catalog.count(code)) << code;
  }

  std::set<std::string> usernames;
  std::map<std::size_t, int> regularByCompanyCount;
  int refused = 0, faulty = 0;
  for (const auto& user : root["users"]) {
    EXPECT_TRUE(usernames.insert(user["username"]).second) << user["username"];
    EXPECT_FALSE(user["password"].get<std::string>().empty());
    for (const auto& code : user["companies"]) EXPECT_TRUE(companies.count(code)) << code;
    // A user flagged refused counts as refused even if it also has a fault. Only users with
    // neither count as regular, keyed by how many companies they list.
    if (user.value("refused", false)) {
      ++refused;
    } else if (user.contains("fault")) {
      ++faulty;
    } else {
      ++regularByCompanyCount[user["companies"].size()];
    }
  }
  // Regular users with exactly one and exactly three companies are required; other company counts
  // are allowed but not needed.
  EXPECT_GT(regularByCompanyCount[1], 0);
  EXPECT_GT(regularByCompanyCount[3], 0);
  EXPECT_GT(refused, 0);
  EXPECT_GE(faulty, 13) << "one user per fault";
}

}  // namespace
