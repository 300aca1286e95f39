// Reading speed and peak memory: the document builder against one bare libyaml event pass over
// the same bytes (the floor the design allows). libyaml's own allocations bypass operator new,
// so the peak counts only what the program adds.
#include <benchmark/benchmark.h>

#include "counting_allocator.hpp"
#include "edit/yaml/yaml_document.hpp"
#include "yaml_bare_pass.hpp"
#include "yaml_bench_corpus.hpp"

namespace vellumtide::bench {
namespace {

void report(benchmark::State& state, const std::string& text, std::size_t peak) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    state.counters["peak_ratio"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

void event_pass(benchmark::State& state) {
    const std::string& text = yaml_corpus(static_cast<std::size_t>(state.range(0)));
    std::size_t peak = 0;
    for (auto _ : state) {
        reset_heap_peak();
        const std::size_t events = bare_libyaml_pass(text);
        if (events == 0) state.SkipWithError("the corpus did not read");
        benchmark::DoNotOptimize(events);
        peak = peak_heap_bytes_since_reset();
    }
    report(state, text, peak);
}

void build_tree(benchmark::State& state) {
    const std::string& text = yaml_corpus(static_cast<std::size_t>(state.range(0)));
    std::size_t peak = 0;
    for (auto _ : state) {
        reset_heap_peak();
        {
            Result<YamlDocument> document = parse_yaml_document(text);
            if (!document) state.SkipWithError("the corpus did not read");
            benchmark::DoNotOptimize(document);
        }
        peak = peak_heap_bytes_since_reset();
    }
    report(state, text, peak);
}

// The read that verifies an edit: only the path of one key is stored.
void build_for_key(benchmark::State& state) {
    const std::string& text = yaml_corpus(static_cast<std::size_t>(state.range(0)));
    const KeyPointer key = {"deep", "key"};
    std::size_t peak = 0;
    for (auto _ : state) {
        reset_heap_peak();
        {
            Result<YamlDocument> document = parse_yaml_document_for_key(text, key);
            if (!document) state.SkipWithError("the corpus did not read");
            benchmark::DoNotOptimize(document);
        }
        peak = peak_heap_bytes_since_reset();
    }
    report(state, text, peak);
}

BENCHMARK(event_pass)->Name("parse/libyaml_events")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(build_tree)->Name("parse/yaml_document")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(build_for_key)->Name("parse/yaml_document_for_key")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vellumtide::bench
