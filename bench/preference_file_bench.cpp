// The load and the save of a preference file of many small members, up to
// 1 MiB − 1 byte in about 80,000 members, the largest file a start reads.
// Target: both in time linear in the file size (milliseconds, not the seconds
// a member-by-member search of the ordered object takes).

#include <benchmark/benchmark.h>

#include <string>

#include "features/settings/preference_file.h"

namespace {

// `{"verdalo.preferences.v1":"{}","k0":"v","k1":"v",...}` padded to `size` bytes.
std::string manyMembers(std::size_t size) {
  std::string text = R"({"verdalo.preferences.v1":"{}")";
  for (std::size_t k = 0; text.size() + 24 < size; ++k) text += ",\"k" + std::to_string(k) + "\":\"v\"";
  text += ",\"pad\":\"" + std::string(size - text.size() - 10, 'x') + "\"}";
  return text;
}

void BM_LoadManyMembers(benchmark::State& state) {
  vdl::FileReadResult file;
  file.exists = true;
  file.contents = manyMembers(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const vdl::PreferenceFileContents contents = vdl::parsePreferenceFile(file);
    benchmark::DoNotOptimize(contents.values.size());
  }
  state.counters["members"] = static_cast<double>(vdl::parsePreferenceFile(file).values.size());
}
// A quarter, a half and all of the limit: linear time doubles with the size.
BENCHMARK(BM_LoadManyMembers)
    ->Arg(vdl::kPreferenceFileLimit / 4)
    ->Arg(vdl::kPreferenceFileLimit / 2)
    ->Arg(vdl::kPreferenceFileLimit - 1)
    ->Unit(benchmark::kMillisecond);

void BM_SaveManyMembers(benchmark::State& state) {
  vdl::FileReadResult file;
  file.exists = true;
  file.contents = manyMembers(vdl::kPreferenceFileLimit - 1024);
  const auto values = vdl::parsePreferenceFile(file).values;
  for (auto _ : state) benchmark::DoNotOptimize(vdl::formatPreferenceFile(values));
}
BENCHMARK(BM_SaveManyMembers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
