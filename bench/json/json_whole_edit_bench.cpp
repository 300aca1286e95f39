// The whole edit of a 1, 10 and 100 MB JSON or JSONC file by the built program (read twice, parse
// twice, write, fsync, rename): a deep key set, side by side with "cp F G && sync" of the same file.
#include <benchmark/benchmark.h>

#include <string>

#include "json_bench_corpus.hpp"
#include "whole_edit_harness.hpp"

namespace vellumtide::bench {
namespace {

std::string round_value(int round) { return std::to_string(round); }

// Arguments: the file's size in megabytes, and 0 for json or 1 for jsonc.
void whole_edit(benchmark::State& state) {
    const bool jsonc = state.range(1) == 1;
    const CorpusFormat format = jsonc ? CorpusFormat::jsonc : CorpusFormat::json;
    const std::string& text = config_corpus(static_cast<std::size_t>(state.range(0)), format);
    (void)measure_whole_edit(state, {jsonc ? "jsonc" : "json", "json", text, {"set", "/deep/key"}, round_value});
}

BENCHMARK(whole_edit)
    ->Name("whole_edit")
    ->ArgsProduct({{1, 10, 100}, {0, 1}})
    ->ArgNames({"MB", "jsonc"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumtide::bench
