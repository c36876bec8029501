// verdalo-check: runs the application's own contract code on one input and prints
// one line of JSON. Subcommands live in *_command.cpp files and register
// themselves (check_command.h); this file answers --help and --version, runs the
// command and makes sure its output reached stdout.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "build_config.h"
#include "check_command.h"

namespace vdl::check {

namespace {

constexpr const char* kProgram = "verdalo-check";
// Where a command's summary starts in the list (help2man makes an entry of
// each command from this layout).
constexpr std::size_t kSummaryColumn = 24;
constexpr std::size_t kLineWidth = 79;

std::vector<CheckCommand>& registry() {
  static std::vector<CheckCommand> commands;
  return commands;
}

// `text` broken at spaces into lines of kLineWidth columns, each indented by `indent`.
std::string wrapped(const std::string& text, std::size_t indent) {
  std::istringstream words(text);
  std::string out;
  std::string line;
  std::string word;
  while (words >> word) {
    if (!line.empty() && indent + line.size() + 1 + word.size() > kLineWidth) {
      out += std::string(indent, ' ') + line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out += std::string(indent, ' ') + line + '\n';
  return out;
}

void printHelp(std::ostream& out) {
  out << "Usage: " << kProgram << " COMMAND [ARGUMENT...]\n"
      << "  or:  " << kProgram << " COMMAND --help\n"
      << "  or:  " << kProgram << " --help | --version\n"
      << wrapped("Runs the application's own contract code on one input (a captured answer, a job, an endpoint, "
                 "stored settings, a text to translate) and prints the outcome as one line of JSON.",
                 0)
      << "\nCommands:\n";
  for (const auto& command : registeredCommands()) {
    const std::string entry = std::string("  ") + command.usage;
    if (entry.size() + 2 <= kSummaryColumn) {
      out << entry << std::string(kSummaryColumn - entry.size(), ' ')
          << wrapped(command.summary, kSummaryColumn).substr(kSummaryColumn);
    } else {
      out << entry << '\n' << wrapped(command.summary, kSummaryColumn);
    }
  }
  out << "\nOptions:\n"
      << "  -h, --help     show this help and exit; after a command, that command's help\n"
      << "  -V, --version  show the version and exit\n\n"
      << wrapped("A command's options take their value as --name VALUE or --name=VALUE; after a lone -- every "
                 "argument is taken as it is.",
                 0);
}

void printCommandHelp(std::ostream& out, const CheckCommand& command) {
  out << "Usage: " << kProgram << ' ' << command.usage << '\n'
      << wrapped(command.summary, 0)
      << wrapped("Options take their value as --name VALUE or --name=VALUE; after a lone -- every argument is "
                 "taken as it is.",
                 0);
}

void printShortUsage(std::ostream& out) {
  out << "Usage: " << kProgram << " COMMAND [ARGUMENT...]\n"
      << "Try '" << kProgram << " --help' for the commands.\n";
}

bool isHelpOption(const std::string& arg) { return arg == "--help" || arg == "-h"; }
bool isVersionOption(const std::string& arg) { return arg == "--version" || arg == "-V"; }

// Whether a command's arguments ask for its help (options end at a lone "--").
bool asksForHelp(const std::vector<std::string>& args) {
  const auto optionsEnd = std::find(args.begin(), args.end(), "--");
  return std::any_of(args.begin(), optionsEnd, isHelpOption);
}

// The exit status once everything written to stdout has reached it: a full
// disk or a closed output makes the run fail rather than look complete.
int flushedStatus(int status) {
  std::cout.flush();
  const bool written = !std::cout.fail() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written) return status;
  const int error = errno;
  std::cerr << kProgram << ": cannot write to standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return kExitUsage;
}

int runCommand(const CheckCommand& command, const std::vector<std::string>& args) {
  if (asksForHelp(args)) {
    printCommandHelp(std::cout, command);
    return kExitAccepted;
  }
  try {
    return command.run(args);
  } catch (const UsageError& error) {
    std::cerr << kProgram << ": " << error.what() << "\nUsage: " << kProgram << ' ' << command.usage << '\n';
    return kExitUsage;
  } catch (const std::exception& error) {
    // A command lets nothing escape on purpose; this is a fault of the tool.
    std::cerr << kProgram << ": " << command.name << " failed: " << error.what() << '\n';
    return kExitUsage;
  }
}

int run(const std::vector<std::string>& all) {
  if (all.empty()) {
    printShortUsage(std::cerr);
    return kExitUsage;
  }
  const std::string& first = all.front();
  if (isHelpOption(first) || first == "help") {
    // "help COMMAND" is that command's help.
    if (first == "help" && all.size() > 1) return run({all[1], "--help"});
    printHelp(std::cout);
    return kExitAccepted;
  }
  if (isVersionOption(first)) {
    std::cout << kProgram << ' ' << build::kVersion << '\n';
    return kExitAccepted;
  }
  const auto commands = registeredCommands();
  const auto command = std::find_if(commands.begin(), commands.end(),
                                    [&](const CheckCommand& c) { return first == c.name; });
  if (command == commands.end()) {
    std::cerr << kProgram << ": unknown " << (first.starts_with("-") ? "option " : "command ") << first << '\n';
    printShortUsage(std::cerr);
    return kExitUsage;
  }
  return runCommand(*command, std::vector<std::string>(all.begin() + 1, all.end()));
}

}  // namespace

void registerCommand(const CheckCommand& command) { registry().push_back(command); }

std::vector<CheckCommand> registeredCommands() {
  auto commands = registry();
  std::sort(commands.begin(), commands.end(),
            [](const CheckCommand& a, const CheckCommand& b) { return std::strcmp(a.name, b.name) < 0; });
  return commands;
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
  const std::vector<std::string> all(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vdl::check::flushedStatus(vdl::check::run(all));
}
