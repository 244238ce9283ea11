// Finding a command by name and taking a typical argument object.
#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "base/arg_reader.h"

namespace {

void BM_FindCommandRow(benchmark::State& state) {
  const char* names[] = {"list_dir", "copy_items", "thumb_get", "win_transparency_enabled", "no_such_name"};
  size_t i = 0;
  // Taking the names in turn makes the reported time an average over all five lookups; the 5 must
  // equal the length of names.
  for (auto _ : state) benchmark::DoNotOptimize(bm::find_command_row(names[i++ % 5]));
}
BENCHMARK(BM_FindCommandRow);

void BM_TakeCopyItemsArgs(benchmark::State& state) {
  // Parsing the specs and the payload stays outside the loop, so only take_args is timed. The row
  // is dereferenced at once, so copy_items must stay in the command table.
  auto specs = bm::parse_arg_specs(bm::find_command_row("copy_items")->args);
  auto payload = bm::Json::parse(R"({"jobId":"job-1","sources":["/a/b","/a/c"],"destDir":"/d","onConflict":"skip"})");
  for (auto _ : state) benchmark::DoNotOptimize(bm::take_args("copy_items", specs, payload));
}
BENCHMARK(BM_TakeCopyItemsArgs);

}  // namespace

BENCHMARK_MAIN();
