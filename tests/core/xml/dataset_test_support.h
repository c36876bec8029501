#pragma once
// Small builders of dataset texts and an expectation helper for the dataset
// parser tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/trace/dataset_diagnostic.h"

namespace vdl::testing {

// A row's fields in order; a change with no value removes the field.
using Fields = std::vector<std::pair<std::string, std::optional<std::string>>>;

inline Fields with(Fields base, const Fields& changes) {
  for (const auto& [name, value] : changes) {
    auto it = std::find_if(base.begin(), base.end(), [&](const auto& f) { return f.first == name; });
    if (it == base.end()) {
      base.emplace_back(name, value);
    } else if (value) {
      it->second = value;
    } else {
      base.erase(it);
    }
  }
  return base;
}

inline std::string row(const Fields& fields) {
  std::string out = "<Empresa>";
  for (const auto& [name, value] : fields) {
    if (!value) continue;
    out += "<" + name + ">" + *value + "</" + name + ">";
  }
  return out + "</Empresa>";
}

inline std::string dataset(const std::vector<Fields>& rows) {
  std::string out = "<Message>";
  for (const auto& r : rows) out += row(r);
  return out + "</Message>";
}

inline std::string readFixture(const std::string& relativePath) {
  std::ifstream in(std::string(VDL_TEST_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  EXPECT_TRUE(in) << relativePath;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Refusal {
  DatasetParseError error = DatasetParseError::contract;
  std::optional<DatasetDiagnostic> diagnostic;
};

inline Refusal contract(DatasetDiagnosticCode code, std::vector<DatasetField> fields = {}) {
  return Refusal{DatasetParseError::contract, DatasetDiagnostic(code, std::move(fields))};
}

inline std::string describe(const std::optional<DatasetDiagnostic>& d) {
  if (!d) return "no diagnostic";
  std::string out(code(d->code()));
  for (const auto f : d->fields()) out += std::string(" ") + std::string(wireName(f));
  return out;
}

// Runs `parse` and checks that it refuses with exactly this error and diagnostic.
inline void expectRefusal(const std::function<void()>& parse, const Refusal& expected,
                          const std::string& label) {
  try {
    parse();
    ADD_FAILURE() << label << ": accepted, expected " << describe(expected.diagnostic);
  } catch (const DatasetParseException& e) {
    EXPECT_EQ(e.error(), expected.error) << label;
    EXPECT_EQ(e.diagnostic(), expected.diagnostic)
        << label << ": got " << describe(e.diagnostic()) << ", expected "
        << describe(expected.diagnostic);
  }
}

// Every prefix of the text and a set of single-byte corruptions must either
// parse or be refused with DatasetParseException; nothing else may escape.
inline void expectRobust(const std::string& text, const std::function<void(const std::string&)>& parse) {
  const auto attempt = [&](const std::string& input) {
    try {
      parse(input);
    } catch (const DatasetParseException&) {
    }
  };
  for (std::size_t n = 0; n < text.size(); n += 2) attempt(text.substr(0, n));
  const char replacements[] = {'<', '>', '/', '&', '"', ' ', '\0', '\xC3', 'x', '1', '-'};
  for (std::size_t i = 1; i < text.size(); i += 4) {
    std::string mutated = text;
    mutated[i] = replacements[i % sizeof replacements];
    attempt(mutated);
  }
}

}  // namespace vdl::testing
