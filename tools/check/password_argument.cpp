/*
 * Removes the stdin password flag from a command's arguments before ordinary option parsing, then
 * reads the password from exactly one source. withoutPasswordStdinFlag must run first so the
 * general parser never sees the flag, and readPassword takes its fromStdin result together with
 * the --password-file value.
 */
#include "password_argument.h"

#include <algorithm>
#include <iostream>
#include <iterator>

#include "check_command.h"

namespace vdl::check {

std::vector<std::string> withoutPasswordStdinFlag(const std::vector<std::string>& args,
                                                  std::span<const char* const> valueOptions, bool& fromStdin) {
  fromStdin = false;
  std::vector<std::string> rest;
  // A value option is copied together with its value, so a value spelled "--password-stdin" stays
  // a value; a value option in last place is passed on alone for the parser to reject.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kPasswordStdin) {
      if (fromStdin) throw UsageError(std::string("option ") + kPasswordStdin + " given twice");
      fromStdin = true;
      continue;
    }
    if (args[i] == "--password" || args[i].starts_with("--password=")) {
      throw UsageError("the password is never taken from the command line; use --password-stdin or --password-file");
    }
    rest.push_back(args[i]);
    const bool takesValue = std::any_of(valueOptions.begin(), valueOptions.end(),
                                        [&](const char* name) { return args[i] == name; });
    if (takesValue && i + 1 < args.size()) rest.push_back(args[++i]);
  }
  return rest;
}

std::string readPassword(bool fromStdin, const std::optional<std::string>& file) {
  // Equality catches both cases at once: both sources given, or neither.
  if (fromStdin == file.has_value()) throw UsageError("give exactly one of --password-stdin and --password-file");
  std::string password;
  if (fromStdin) {
    password.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    password = readFileBytes(*file);
  }
  // One "\n" and then one "\r" are stripped, so "secret\r\n" gives "secret", while "a\n\n" keeps
  // one line end as "a\n".
  if (!password.empty() && password.back() == '\n') password.pop_back();
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.empty()) throw UsageError("the password is empty");
  return password;
}

}  // namespace vdl::check
