// Parse speed and peak heap of our TOML model against toml++ on the same generated files.
#include <benchmark/benchmark.h>

#include <toml++/toml.h>

#include <map>

#include "counting_allocator.hpp"
#include "edit/toml/toml_document.hpp"
#include "toml_bench_corpus.hpp"

namespace vellumtide::bench {
namespace {

const std::string& corpus(std::size_t megabytes) {
    static std::map<std::size_t, std::string> texts;
    auto [it, inserted] = texts.try_emplace(megabytes);
    if (inserted) it->second = generate_toml_config(megabytes << 20);
    return it->second;
}

// Runs `parse` once per iteration and reports bytes per second and the peak heap above what
// was live before each run.
template <class Parse>
void measure(benchmark::State& state, Parse parse) {
    const std::string& text = corpus(static_cast<std::size_t>(state.range(0)));
    std::size_t peak = 0;
    for (auto _ : state) {
        reset_heap_peak();
        parse(text);
        peak = std::max(peak, peak_heap_bytes_since_reset());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_per_byte"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

void BM_vellumtide_parse(benchmark::State& state) {
    measure(state, [](const std::string& text) {
        auto document = parse_toml_document(text);
        if (!document) std::abort();
        benchmark::DoNotOptimize(document->root().size());
    });
}

// As the verification of an edit parses: into the memory the previous document left.
void BM_vellumtide_parse_into_reused_storage(benchmark::State& state) {
    TomlStorage storage;
    measure(state, [&storage](const std::string& text) {
        auto document = parse_toml_document(text, std::move(storage));
        if (!document) std::abort();
        benchmark::DoNotOptimize(document->root().size());
        storage = std::move(*document).release_storage();
    });
}

void BM_tomlplusplus_parse(benchmark::State& state) {
    measure(state, [](const std::string& text) {
        toml::table table = toml::parse(text);
        benchmark::DoNotOptimize(table.size());
    });
}

BENCHMARK(BM_vellumtide_parse)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_vellumtide_parse_into_reused_storage)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_tomlplusplus_parse)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vellumtide::bench
