// verdalo-check comid: new request identifiers, one a line.

#include <iostream>

#include "check_command.h"
#include "core/soap/secure_com_id_generator.h"

namespace {

// Upper bound of --count; the usage message below repeats the same number, so change both
// together.
constexpr std::int64_t kMaxCount = 100000;

int runComId(const std::vector<std::string>& args) {
  const vdl::check::Arguments arguments(args, {"--count"});
  arguments.expectPositionals(0);
  const std::int64_t count = arguments.integerOption("--count").value_or(1);
  // With no --count one identifier is printed; --count 0 or --count 100001 is a usage error, and
  // nothing is printed.
  if (count < 1 || count > kMaxCount) throw vdl::check::UsageError("--count must be between 1 and 100000");
  const vdl::SecureComIdGenerator generator;
  for (std::int64_t i = 0; i < count; ++i) std::cout << generator.next() << '\n';
  return vdl::check::kExitAccepted;
}

}  // namespace

VDL_CHECK_COMMAND(comid, "comid", runComId, "comid [--count N]",
                  "New request identifiers, one a line (1 to 100000).");
