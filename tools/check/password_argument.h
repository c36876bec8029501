#pragma once
// How the commands that sign in, or build a sign-in request, take the password:
// from stdin (the flag --password-stdin) or from a file (--password-file FILE),
// never from the command line, where every user of the machine can read it.
//
//   bool fromStdin = false;
//   const auto rest = vdl::check::withoutPasswordStdinFlag(args, kValueOptions, fromStdin);
//   const vdl::check::Arguments arguments(rest, {"--password-file", ...});
//   const std::string password = vdl::check::readPassword(fromStdin, arguments.option("--password-file"));

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vdl::check {

inline constexpr const char* kPasswordStdin = "--password-stdin";

// ARGS without the flag --password-stdin (FROMSTDIN tells whether it was there).
// The values of VALUEOPTIONS are skipped, so a value may read like the flag.
// UsageError for --password, or the flag twice.
std::vector<std::string> withoutPasswordStdinFlag(const std::vector<std::string>& args,
                                                  std::span<const char* const> valueOptions, bool& fromStdin);

// The password from stdin or from FILE (exactly one), without the line end an
// editor or `echo` leaves; UsageError when it is empty or both or neither are given.
std::string readPassword(bool fromStdin, const std::optional<std::string>& file);

}  // namespace vdl::check
