#pragma once
// Finds the source texts that code marks with N_("...") (core/localization/
// source_text.h): string literals with C escapes, adjacent literals joined as
// the compiler joins them. Comments, other string and character literals and
// raw strings are skipped, so a mention of N_ in them is not a use.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::testing {

struct SourceTextUse {
  std::string text;
  std::string file;
  std::size_t line = 0;
};

struct SourceTextScan {
  std::vector<SourceTextUse> uses;
  // N_( followed by a literal that does not end at ")", e.g. N_("a" MACRO).
  std::vector<SourceTextUse> unreadable;
};

SourceTextScan scanSourceTexts(std::string_view code, const std::string& file);

// Every .h, .hpp, .c and .cpp file under `root`, in path order.
SourceTextScan scanSourceTree(const std::filesystem::path& root);

}  // namespace vdl::testing
