#pragma once
// verdalo-check subcommands register themselves here, so a new subcommand is one
// file (tools/check/<name>_command.cpp) and main.cpp never changes:
//
//   namespace {
//   int runEndpoint(const std::vector<std::string>& args) {
//     vdl::check::Arguments a(args, {"--status"});   // options that take a value
//     const auto& file = a.positional(0, "FILE");      // throws UsageError when absent
//     ...
//     return vdl::check::printResult(json, accepted);  // one compact JSON line; 0 or 1
//   }
//   }  // namespace
//   VDL_CHECK_COMMAND(endpoint, "endpoint", runEndpoint, "endpoint TEXT",
//                     "Whether TEXT would be accepted as the service endpoint.");
//
// main.cpp answers `--help`/`-h` (also after a command) and `--version`/`-V`
// itself, so a command's arguments never hold them.
//
// Exit codes: 0 the input was accepted, 1 it was refused, 2 the check could not
// be made: usage error (with the usage text on stderr), an input file that
// cannot be read or output that cannot be written.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vdl::check {

inline constexpr int kExitAccepted = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

struct CheckCommand {
  const char* name;
  int (*run)(const std::vector<std::string>& args);  // arguments after the subcommand name
  const char* usage;                                 // e.g. "dataset ACTION_WIRE_NAME FILE [--guide-id N]"
  const char* summary = "";                          // one sentence for --help and the manual page
};

void registerCommand(const CheckCommand& command);
// Every registered command, sorted by name.
std::vector<CheckCommand> registeredCommands();

struct CommandRegistrar {
  explicit CommandRegistrar(const CheckCommand& command) { registerCommand(command); }
};

// VDL_CHECK_COMMAND(ident, name, fn, usage[, summary])
#define VDL_CHECK_COMMAND(ident, name, fn, ...) \
  static const ::vdl::check::CommandRegistrar vdlCheckRegistrar_##ident{ \
      ::vdl::check::CheckCommand{name, fn, __VA_ARGS__}}

// Thrown by a command when its arguments are wrong; main prints the message and
// the command's usage on stderr and exits with kExitUsage.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits arguments into positionals and options written "--name value" or
// "--name=value". Only the names given as valueOptions are accepted, each at
// most once; anything else that starts with "--" is a usage error. After a
// lone "--" every argument is a positional, so a text may start with dashes.
class Arguments {
 public:
  Arguments(const std::vector<std::string>& args, std::initializer_list<const char*> valueOptions);

  std::size_t positionalCount() const { return _positionals.size(); }
  // The positional at `index`; UsageError naming `what` when absent.
  const std::string& positional(std::size_t index, const char* what) const;
  // UsageError when more than `count` positionals were given.
  void expectPositionals(std::size_t count) const;

  std::optional<std::string> option(const std::string& name) const;
  // The option as a decimal integer ("-" allowed); UsageError when it is not one.
  std::optional<std::int64_t> integerOption(const std::string& name) const;

 private:
  std::vector<std::string> _positionals;
  std::map<std::string, std::string> _options;
};

// Parses a decimal integer argument; UsageError naming `what` when it is not one.
std::int64_t parseIntegerArgument(const std::string& text, const std::string& what);

// The whole file as bytes; UsageError when it cannot be read.
std::string readFileBytes(const std::string& path);

// Writes the value as one line of compact JSON on stdout and returns
// kExitAccepted or kExitRefused.
int printResult(const nlohmann::ordered_json& value, bool accepted);

}  // namespace vdl::check
