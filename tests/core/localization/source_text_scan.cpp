/*
 * Finds every N_( followed by one or more adjacent string literals in C/C++ source text and
 * records each joined, decoded text with its file and line. A Scanner walks the text once with a
 * single cursor, _at. Comments, character literals and string or raw literals outside N_ are
 * skipped, so only code reaches the identifier check. Identifiers are read whole, so only the
 * exact identifier N_ triggers markedText, which joins the literals through parseLiteral. The
 * result is filed as a use, or as unreadable when something other than ")" follows the literals.
 * scanSourceTree runs this over each .h, .hpp, .c and .cpp file under a root, in sorted order, and
 * concatenates the results.
 */
#include "source_text_scan.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "po2cpp/escape_sequence.h"

namespace vdl::testing {

namespace {

bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

class Scanner {
 public:
  Scanner(std::string_view code, const std::string& file) : _code(code), _file(file) {}

  // Skipping comments and literals comes before the identifier check, so an N_ inside them is
  // never seen as code. Reading the identifier whole is what keeps MY_N_ from matching: "MY_N_" is
  // compared as one token.
  SourceTextScan run() {
    while (_at < _code.size()) {
      if (skipCommentOrLiteral()) continue;
      const char c = _code[_at];
      if (isIdentifierChar(c)) {
        const std::size_t start = _at;
        while (_at < _code.size() && isIdentifierChar(_code[_at])) ++_at;
        if (_code.substr(start, _at - start) == "N_") markedText();
        continue;
      }
      ++_at;
    }
    return std::move(_scan);
  }

 private:
  // Lines are 1-based: the number of newlines before offset, plus one. This costs a pass over the
  // prefix, but it runs only once per marked text.
  std::size_t lineAt(std::size_t offset) const {
    return 1 + static_cast<std::size_t>(std::count(_code.begin(), _code.begin() + static_cast<long>(offset), '\n'));
  }

  bool startsWith(std::string_view text) const { return _code.substr(_at).starts_with(text); }

  // Skips a comment, a string or character literal (raw strings included).
  bool skipCommentOrLiteral() {
    if (startsWith("//")) {
      const auto end = _code.find('\n', _at);
      _at = end == std::string_view::npos ? _code.size() : end;
      return true;
    }
    if (startsWith("/*")) {
      const auto end = _code.find("*/", _at + 2);
      _at = end == std::string_view::npos ? _code.size() : end + 2;
      return true;
    }
    const char c = _code[_at];
    // A quote straight after R starts a raw string. This also covers prefixes that end in R, such
    // as u8R or LR.
    const bool afterIdentifier = _at > 0 && isIdentifierChar(_code[_at - 1]);
    if (c == '"' && afterIdentifier && _code[_at - 1] == 'R') {
      skipRawString();
      return true;
    }
    if (c == '"') {
      parseLiteral();
      return true;
    }
    if (c == '\'' && !afterIdentifier) {  // after a digit it separates digit groups
      ++_at;
      while (_at < _code.size() && _code[_at] != '\'' && _code[_at] != '\n') {
        // A backslash steps over the escaped character, so '\'' does not end at its middle quote.
        _at += _code[_at] == '\\' ? 2 : 1;
      }
      // Consumes the closing quote, or the newline when the literal was cut at the end of its
      // line.
      ++_at;
      return true;
    }
    return false;
  }

  // The closing sequence is ")" + delimiter + quote: for R"raw(N_("x"))raw" it is )raw", so the )"
  // inside is not taken as the end. Without a "(" the rest of the text is skipped.
  void skipRawString() {
    const auto open = _code.find('(', _at);
    if (open == std::string_view::npos) {
      _at = _code.size();
      return;
    }
    const std::string closing = ")" + std::string(_code.substr(_at + 1, open - _at - 1)) + "\"";
    const auto end = _code.find(closing, open);
    _at = end == std::string_view::npos ? _code.size() : end + closing.size();
  }

  // Parses the literal at _at (which is a quote) and returns its value.
  std::string parseLiteral() {
    std::string value;
    ++_at;
    // A literal also stops at a newline, so a cut literal ends with its line and the final
    // increment steps over that newline.
    while (_at < _code.size() && _code[_at] != '"' && _code[_at] != '\n') {
      const char c = _code[_at++];
      // Only a backslash with at least one character after it is handed to the escape decoder; a
      // backslash at the very end of the text is kept as it stands.
      if (c != '\\' || _at >= _code.size()) {
        value += c;
        continue;
      }
      const escapes::Decoded decoded = escapes::decode(_code, _at, true);
      // The sources compile, so an error here is the scan's own fault.
      if (!decoded.error.empty()) throw std::runtime_error(_file + ": " + decoded.error);
      value += decoded.bytes;
    }
    ++_at;  // closing quote
    return value;
  }

  void skipBlanksAndComments() {
    for (;;) {
      while (_at < _code.size() && (_code[_at] == ' ' || _code[_at] == '\t' || _code[_at] == '\n' || _code[_at] == '\r')) ++_at;
      if (startsWith("//") || startsWith("/*")) {
        skipCommentOrLiteral();
        continue;
      }
      return;
    }
  }

  // After the identifier N_: "(", one or more adjacent literals (with an
  // optional u8 prefix), ")".
  void markedText() {
    skipBlanksAndComments();
    if (_at >= _code.size() || _code[_at] != '(') return;
    ++_at;
    skipBlanksAndComments();
    // The line recorded is that of the first literal, not of N_, when they are on different lines.
    const std::size_t start = _at;
    std::optional<std::string> text;
    for (;;) {
      // The u8 prefix is stepped over only when a quote follows it directly, so u8"x" yields x.
      if (startsWith("u8\"")) _at += 2;
      if (_at >= _code.size() || _code[_at] != '"') break;
      // value_or("") makes the first literal engage the optional, and later ones are appended:
      // "Dois " then "literais" gives "Dois literais".
      text = text.value_or("") + parseLiteral();
      skipBlanksAndComments();
    }
    if (!text) return;  // N_(name): not a literal, nothing to check here
    SourceTextUse use{*text, _file, lineAt(start)};
    // For N_("a" MACRO) the blanks are skipped up to M, not ")", so "a" is filed as unreadable.
    if (_at < _code.size() && _code[_at] == ')') {
      _scan.uses.push_back(std::move(use));
    } else {
      _scan.unreadable.push_back(std::move(use));
    }
  }

  std::string_view _code;
  std::string _file;
  std::size_t _at = 0;
  SourceTextScan _scan;
};

}  // namespace

SourceTextScan scanSourceTexts(std::string_view code, const std::string& file) {
  return Scanner(code, file).run();
}

SourceTextScan scanSourceTree(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() &&
        (extension == ".h" || extension == ".hpp" || extension == ".c" || extension == ".cpp")) {
      files.push_back(entry.path());
    }
  }
  // The sort makes the result independent of the directory iteration order, which the standard
  // leaves unspecified.
  std::sort(files.begin(), files.end());
  SourceTextScan all;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Names are taken relative to the root's parent, so for a root ending in src a file reads
    // "src/...".
    const auto relative = std::filesystem::relative(path, root.parent_path()).string();
    auto scan = scanSourceTexts(bytes.str(), relative);
    for (auto& use : scan.uses) all.uses.push_back(std::move(use));
    for (auto& use : scan.unreadable) all.unreadable.push_back(std::move(use));
  }
  return all;
}

}  // namespace vdl::testing
