// Argument parsing shared by the verdalo-check commands.

#include <algorithm>

#include "check_command.h"

namespace vdl::check {

// Parses a command's arguments once, in the constructor, into positionals and a map of named
// options that the accessors then read; integer options go through parseIntegerArgument. The walk
// runs left to right. The first lone "--" ends the options, and any argument of two characters or
// fewer, or not starting with "--", is a positional, so "-h", "-5" and any later "--" are
// positionals. An option's value follows "=" or is the next argument, so {"--count=1", "--count",
// "2"} fails as given twice.
Arguments::Arguments(const std::vector<std::string>& args, std::initializer_list<const char*> valueOptions) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
      _positionals.push_back(arg);
      continue;
    }
    // Only the text before the first "=" is the name, so "--count=a=b" gives the value "a=b", and
    // an empty value after "=" is kept.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool known = std::any_of(valueOptions.begin(), valueOptions.end(),
                                   [&](const char* option) { return name == option; });
    if (!known) throw UsageError("unknown option " + name);
    std::string value;
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else {
      // The next argument is taken as the value even when it starts with "--", as in --count
      // --help.
      if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
      value = args[++i];
    }
    if (!_options.emplace(name, std::move(value)).second) throw UsageError("option " + name + " given twice");
  }
}

const std::string& Arguments::positional(std::size_t index, const char* what) const {
  if (index >= _positionals.size()) throw UsageError(std::string("missing ") + what);
  return _positionals[index];
}

void Arguments::expectPositionals(std::size_t count) const {
  // Only the first extra positional is named in the error.
  if (_positionals.size() > count) throw UsageError("unexpected argument " + _positionals[count]);
}

std::optional<std::string> Arguments::option(const std::string& name) const {
  const auto it = _options.find(name);
  if (it == _options.end()) return std::nullopt;
  return it->second;
}

std::optional<std::int64_t> Arguments::integerOption(const std::string& name) const {
  const auto value = option(name);
  if (!value) return std::nullopt;
  return parseIntegerArgument(*value, name);
}

std::int64_t parseIntegerArgument(const std::string& text, const std::string& what) {
  // One leading minus is allowed; "" and "-" alone have no digits and are refused.
  std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  const bool digits = text.size() > start &&
                      std::all_of(text.begin() + static_cast<long>(start), text.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw UsageError(what + " must be a decimal integer");
  try {
    // With only digits left, stoll can fail only by overflow; for example, 9223372036854775808 is
    // out of range.
    return std::stoll(text);
  } catch (const std::out_of_range&) {
    throw UsageError(what + " is out of range");
  }
}

}  // namespace vdl::check
