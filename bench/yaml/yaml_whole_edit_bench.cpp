// The whole YAML edit by the built program (read, parse the value twice and the configuration
// twice, write, fsync, rename) at 1, 10 and 100 MB: a deep key set, a key added, a key removed;
// side by side with "cp F G && sync" of the same file and with one bare libyaml event pass.
#include <benchmark/benchmark.h>

#include <string>

#include "whole_edit_harness.hpp"
#include "yaml_bare_pass.hpp"
#include "yaml_bench_corpus.hpp"

namespace vellumtide::bench {
namespace {

enum class Operation { set_deep_key, add_key, remove_key };

KeyEdit key_edit(Operation operation) {
    switch (operation) {
        case Operation::set_deep_key:
            return {"set", "/deep/key"};
        case Operation::add_key:
            return {"set", "/deep/added"};
        case Operation::remove_key:
            return {"remove", "/version"};
    }
    return {};
}

std::string round_value(int round) { return "{round: " + std::to_string(round) + ", tags: [a, 'b c']}\n"; }

// Arguments: the file's size in megabytes and the operation.
void whole_edit(benchmark::State& state) {
    const std::string& text = yaml_corpus(static_cast<std::size_t>(state.range(0)));
    const auto operation = static_cast<Operation>(state.range(1));
    const WholeEditSeconds seconds = measure_whole_edit(state, {"yaml", "yaml", text, key_edit(operation), round_value});
    // Averaged over as many runs as the edit's rounds, measured in the same run.
    const double events = bare_libyaml_pass_seconds(text, static_cast<int>(state.iterations()));
    state.counters["event_pass_s"] = events;
    // The target: at most 1.2 times two bare event passes plus cp and sync.
    state.counters["to_floor"] = seconds.edit / (2 * events + seconds.copy);
}

BENCHMARK(whole_edit)
    ->Name("whole_edit")
    ->ArgsProduct({{1, 10, 100}, {0, 1, 2}})
    ->ArgNames({"MB", "set_add_remove"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumtide::bench
