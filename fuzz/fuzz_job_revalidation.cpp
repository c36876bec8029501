// Any text given as a job to the envelope builder: accepted, or refused with a
// MobException; never a crash, a hang or another exception.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/soap/mob_envelope_builder.h"
#include "core/soap/mob_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string job(reinterpret_cast<const char*>(data), size);
  try {
    (void)vdl::MobEnvelopeBuilder::shared().build(job, "9b2c1e7a-0d4f-4c1e-8a55-1f0e2d3c4b5a");
  } catch (const vdl::MobException&) {
  }
  return 0;
}
