// verdalo-check: runs the application's own contract code on one input and prints
// one line of JSON. Subcommands live in *_command.cpp files and register
// themselves (check_command.h).

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "check_command.h"

namespace vdl::check {

namespace {

std::vector<CheckCommand>& registry() {
  static std::vector<CheckCommand> commands;
  return commands;
}

void printUsage(std::ostream& out) {
  out << "usage: verdalo-check COMMAND [ARGS...]\ncommands:\n";
  for (const auto& command : registeredCommands()) {
    out << "  verdalo-check " << command.usage << '\n';
  }
}

}  // namespace

void registerCommand(const CheckCommand& command) { registry().push_back(command); }

std::vector<CheckCommand> registeredCommands() {
  auto commands = registry();
  std::sort(commands.begin(), commands.end(),
            [](const CheckCommand& a, const CheckCommand& b) { return std::strcmp(a.name, b.name) < 0; });
  return commands;
}

Arguments::Arguments(const std::vector<std::string>& args, std::initializer_list<const char*> valueOptions) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      const bool known = std::any_of(valueOptions.begin(), valueOptions.end(),
                                     [&](const char* name) { return arg == name; });
      if (!known) throw UsageError("unknown option " + arg);
      if (i + 1 >= args.size()) throw UsageError("option " + arg + " needs a value");
      if (!_options.emplace(arg, args[i + 1]).second) throw UsageError("option " + arg + " given twice");
      ++i;
    } else {
      _positionals.push_back(arg);
    }
  }
}

const std::string& Arguments::positional(std::size_t index, const char* what) const {
  if (index >= _positionals.size()) throw UsageError(std::string("missing ") + what);
  return _positionals[index];
}

void Arguments::expectPositionals(std::size_t count) const {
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
  std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  const bool digits = text.size() > start &&
                      std::all_of(text.begin() + static_cast<long>(start), text.end(),
                                  [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) throw UsageError(what + " must be a decimal integer");
  try {
    return std::stoll(text);
  } catch (const std::out_of_range&) {
    throw UsageError(what + " is out of range");
  }
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError("cannot read " + path + ": " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw UsageError("cannot read " + path);
  return std::move(bytes).str();
}

int printResult(const nlohmann::ordered_json& value, bool accepted) {
  // Texts come from checked input, but a stray byte must not abort the output.
  std::cout << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  std::cout.flush();
  return accepted ? kExitAccepted : kExitRefused;
}

}  // namespace vdl::check

int main(int argc, char** argv) {
  using namespace vdl::check;
  const std::vector<std::string> all(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (all.empty()) {
    printUsage(std::cerr);
    return kExitUsage;
  }
  if (all[0] == "--help" || all[0] == "help") {
    printUsage(std::cout);
    return kExitAccepted;
  }
  const auto commands = registeredCommands();
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const CheckCommand& c) { return all[0] == c.name; });
  if (command == commands.end()) {
    std::cerr << "verdalo-check: unknown command " << all[0] << '\n';
    printUsage(std::cerr);
    return kExitUsage;
  }
  try {
    return command->run(std::vector<std::string>(all.begin() + 1, all.end()));
  } catch (const UsageError& error) {
    std::cerr << "verdalo-check: " << error.what() << "\nusage: verdalo-check " << command->usage << '\n';
    return kExitUsage;
  } catch (const std::exception& error) {
    // A command lets nothing escape on purpose; this is a fault of the tool.
    std::cerr << "verdalo-check: " << command->name << " failed: " << error.what() << '\n';
    return kExitUsage;
  }
}
