#pragma once
// The sandbox's demonstration data as the tests read it: the same file the
// sandbox serves, so the expectations follow the data.

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vdl::test {

inline const nlohmann::json& demoData() {
  static const nlohmann::json data = [] {
    std::ifstream in(VDL_SOURCE_ROOT "/sandbox/data/demo.json");
    return nlohmann::json::parse(in);
  }();
  return data;
}

inline const nlohmann::json& demoUser(const std::string& username) {
  for (const auto& user : demoData()["users"]) {
    if (user["username"] == username) return user;
  }
  throw std::runtime_error("no demonstration user " + username);
}

inline const nlohmann::json& demoCompany(const std::string& code) {
  for (const auto& company : demoData()["companies"]) {
    if (company["code"] == code) return company;
  }
  throw std::runtime_error("no demonstration company " + code);
}

// Users that sign in normally: neither refused nor faulty.
inline std::vector<nlohmann::json> regularUsers() {
  std::vector<nlohmann::json> out;
  for (const auto& user : demoData()["users"]) {
    if (!user.value("refused", false) && !user.contains("fault")) out.push_back(user);
  }
  return out;
}

}  // namespace vdl::test
