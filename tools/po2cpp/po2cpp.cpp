// po2cpp: compiles the gettext PO files of the interface languages into one C++
// source holding the translation table (see core/localization/translation_table.h).
//
//   po2cpp OUTPUT.cpp CODE=FILE.po [CODE=FILE.po ...]
//
// Reads msgid/msgstr pairs with continuation lines and C escapes. The header
// entry (empty msgid), fuzzy entries, obsolete (#~) entries and untranslated
// entries (empty msgstr) are left out. Contexts and plural forms are not used by
// this application and are refused. Any error is reported as FILE:LINE: message
// and fails the run without touching OUTPUT.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/text/text_rules.h"
#include "escape_sequence.h"

namespace {

class PoError : public std::runtime_error {
 public:
  PoError(const std::string& file, std::size_t line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

struct Entry {
  std::string msgid;
  std::string msgstr;
};

// One PO file, read line by line.
class PoParser {
 public:
  explicit PoParser(std::string file) : _file(std::move(file)) {}

  std::vector<Entry> parse(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
      ++_line;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      parseLine(line);
    }
    finishEntry();
    return std::move(_entries);
  }

 private:
  enum class Field { none, msgid, msgstr };

  [[noreturn]] void fail(const std::string& message) const { throw PoError(_file, _line, message); }

  static std::string_view trimLeft(std::string_view text) {
    const auto at = text.find_first_not_of(" \t");
    return at == std::string_view::npos ? std::string_view{} : text.substr(at);
  }

  void parseLine(std::string_view line) {
    const auto text = trimLeft(line);
    if (text.empty()) {
      finishEntry();
      return;
    }
    if (text.starts_with("#~")) {
      finishEntry();  // obsolete entries are skipped line by line
      return;
    }
    if (text[0] == '#') {
      if (_field == Field::msgstr) finishEntry();
      if (text.starts_with("#,")) {
        std::stringstream flags{std::string(text.substr(2))};
        std::string flag;
        while (std::getline(flags, flag, ',')) {
          flag.erase(0, flag.find_first_not_of(" \t"));
          flag.erase(flag.find_last_not_of(" \t") + 1);
          if (flag == "fuzzy") _fuzzy = true;
        }
      }
      return;
    }
    if (text[0] == '"') {
      if (_field == Field::none) fail("string without msgid or msgstr");
      (_field == Field::msgid ? _msgid : _msgstr) += parseString(text);
      return;
    }
    const auto space = text.find_first_of(" \t");
    const auto keyword = text.substr(0, space);
    const auto rest = space == std::string_view::npos ? std::string_view{} : trimLeft(text.substr(space));
    if (keyword == "msgid") {
      if (_field == Field::msgstr) finishEntry();
      if (_field == Field::msgid) fail("msgid without msgstr");
      _field = Field::msgid;
      _entryLine = _line;
      _msgid = parseString(rest);
    } else if (keyword == "msgstr") {
      if (_field != Field::msgid) fail("msgstr without msgid");
      _field = Field::msgstr;
      _msgstr = parseString(rest);
    } else if (keyword == "msgctxt" || keyword == "msgid_plural" || keyword.starts_with("msgstr[")) {
      fail(std::string(keyword) + " is not supported (no contexts or plural forms)");
    } else {
      fail("unknown keyword '" + std::string(keyword) + "'");
    }
  }

  // A quoted C string, possibly followed by blanks only.
  std::string parseString(std::string_view text) {
    if (text.empty() || text[0] != '"') fail("expected a quoted string");
    std::string value;
    std::size_t i = 1;
    for (;;) {
      if (i >= text.size()) fail("unterminated string");
      const char c = text[i++];
      if (c == '"') break;
      if (c != '\\') {
        value += c;
        continue;
      }
      const vdl::escapes::Decoded decoded = vdl::escapes::decode(text, i, false);
      if (!decoded.error.empty()) fail(decoded.error);
      value += decoded.bytes;
    }
    if (!trimLeft(text.substr(i)).empty()) fail("unexpected text after the string");
    if (value.find('\0') != std::string::npos) fail("NUL character in a string");
    return value;
  }

  void finishEntry() {
    if (_field == Field::msgid) fail("msgid without msgstr");
    if (_field == Field::msgstr) {
      if (!vdl::text::isValidUtf8(_msgid) || !vdl::text::isValidUtf8(_msgstr)) {
        throw PoError(_file, _entryLine, "entry is not valid UTF-8");
      }
      const bool header = _msgid.empty();
      if (!header && !_fuzzy && !_msgstr.empty()) {
        if (!_seen.emplace(_msgid, _entryLine).second) {
          throw PoError(_file, _entryLine,
                        "duplicate msgid (first at line " + std::to_string(_seen[_msgid]) + ")");
        }
        _entries.push_back({std::move(_msgid), std::move(_msgstr)});
      }
    }
    _field = Field::none;
    _fuzzy = false;
    _msgid.clear();
    _msgstr.clear();
  }

  std::string _file;
  std::size_t _line = 0;
  std::size_t _entryLine = 0;
  Field _field = Field::none;
  bool _fuzzy = false;
  std::string _msgid;
  std::string _msgstr;
  std::map<std::string, std::size_t> _seen;
  std::vector<Entry> _entries;
};

// A C++ string literal; non-ASCII bytes (UTF-8) are written as they are.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\%03o", u);
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

struct Language {
  std::string code;
  std::string file;
  std::vector<Entry> entries;
};

std::string generate(const std::vector<Language>& languages) {
  std::ostringstream out;
  out << "// Generated by tools/po2cpp from po/*.po; do not edit.\n"
         "#include \"core/localization/translation_table.h\"\n\n"
         "namespace vdl::localization {\n\nnamespace {\n\n";
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (languages[i].entries.empty()) continue;
    out << "// " << languages[i].file << "\nconstexpr TranslationEntry kEntries" << i << "[] = {\n";
    for (const auto& entry : languages[i].entries) {
      out << "    {" << literal(entry.msgid) << ", " << literal(entry.msgstr) << "},\n";
    }
    out << "};\n\n";
  }
  out << "constexpr TranslationMap kMaps[] = {\n";
  for (std::size_t i = 0; i < languages.size(); ++i) {
    out << "    {" << literal(languages[i].code) << ", ";
    if (languages[i].entries.empty()) {
      out << "{}";
    } else {
      out << "kEntries" << i;
    }
    out << "},\n";
  }
  out << "};\n\n}  // namespace\n\n"
         "std::span<const TranslationMap> translationMaps() { return kMaps; }\n\n"
         "}  // namespace vdl::localization\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: po2cpp OUTPUT.cpp CODE=FILE.po [CODE=FILE.po ...]\n";
    return 2;
  }
  const std::string output = argv[1];
  std::vector<Language> languages;
  try {
    for (int i = 2; i < argc; ++i) {
      const std::string argument = argv[i];
      const auto equals = argument.find('=');
      if (equals == std::string::npos || equals == 0 || equals + 1 == argument.size()) {
        std::cerr << "po2cpp: expected CODE=FILE.po, got " << argument << '\n';
        return 2;
      }
      Language language{argument.substr(0, equals), argument.substr(equals + 1), {}};
      if (std::any_of(languages.begin(), languages.end(),
                      [&](const Language& other) { return other.code == language.code; })) {
        std::cerr << "po2cpp: language " << language.code << " given twice\n";
        return 2;
      }
      std::ifstream in(language.file, std::ios::binary);
      if (!in) {
        std::cerr << language.file << ":0: cannot be read\n";
        return 1;
      }
      language.entries = PoParser(language.file).parse(in);
      std::sort(language.entries.begin(), language.entries.end(),
                [](const Entry& a, const Entry& b) { return a.msgid < b.msgid; });
      languages.push_back(std::move(language));
    }
  } catch (const PoError& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }

  // Written beside the output and renamed, so a failed run leaves no half file.
  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << generate(languages);
    out.close();
    if (!out) {
      std::cerr << "po2cpp: cannot write " << temporary << '\n';
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::cerr << "po2cpp: cannot replace " << output << '\n';
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
