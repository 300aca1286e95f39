// Reading speed and peak memory: our reader against nlohmann::json's DOM parser, same bytes.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "counting_allocator.hpp"
#include "edit/json/json_parser.hpp"
#include "json_bench_corpus.hpp"

namespace vellumtide::bench {
namespace {

// Compares the time and peak heap of four ways to read the same generated text: our full tree, our
// tree along one key, our tree in reused memory, and nlohmann::json. Each benchmark fetches a
// cached text, resets the heap peak at the start of every round, parses, and reads the peak
// afterwards; report turns the last round's peak into counters. Registration happens during static
// initialization, once for each format, so the benchmarks exist before main runs them.
CorpusFormat corpus_format(CommentsAllowed comments) {
    switch (comments) {
        case CommentsAllowed::no: return CorpusFormat::json;
        case CommentsAllowed::yes: return CorpusFormat::jsonc;
    }
    return CorpusFormat::json;
}

// The peak is also given per input byte: 5,000,000 bytes at peak for a 1,000,000 byte text is a
// ratio of 5.
void report(benchmark::State& state, const std::string& text, std::size_t peak) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["file_bytes"] = static_cast<double>(text.size());
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_ratio"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

void parse_ours(benchmark::State& state, CommentsAllowed comments) {
    // The text is fetched before the loop, so generating it costs no measured time, and its memory
    // is already live at each reset and stays out of the peak.
    const std::string& text = config_corpus(static_cast<std::size_t>(state.range(0)), corpus_format(comments));
    std::size_t peak = 0;
    for (auto _ : state) {
        reset_heap_peak();
        {
            Result<JsonDocument> document = parse_json_document(text, comments);
            if (!document) state.SkipWithError("the corpus did not read");
            // Keeps the optimizer from dropping a parse whose result is not used otherwise.
            benchmark::DoNotOptimize(document);
        }
        // Each round overwrites the last figure. The document is already destroyed here, but the
        // peak keeps its highest value until the next reset.
        peak = peak_heap_bytes_since_reset();
    }
    report(state, text, peak);
}

// What the editor does with a configuration: the same checks, with the tree kept along the key
// of the corpus's last member only.
void parse_ours_along_key(benchmark::State& state, CommentsAllowed comments) {
    const std::string& text = config_corpus(static_cast<std::size_t>(state.range(0)), corpus_format(comments));
    // This names the member that closes the corpus, so the key is found only at the far end of the
    // text.
    const KeyPointer key{"deep", "key"};
    std::size_t peak = 0;
    for (auto _ : state) {
        reset_heap_peak();
        {
            Result<JsonDocument> document = parse_json_document_along_key(text, comments, key);
            if (!document) state.SkipWithError("the corpus did not read");
            benchmark::DoNotOptimize(document);
        }
        peak = peak_heap_bytes_since_reset();
    }
    report(state, text, peak);
}

// The whole tree built in the memory of the previous one, as the editor's second reading does:
// the reader's own work, without the cost of fresh pages.
void parse_ours_reused_storage(benchmark::State& state, CommentsAllowed comments) {
    const std::string& text = config_corpus(static_cast<std::size_t>(state.range(0)), corpus_format(comments));
    // Lives outside the loop to carry memory from one round to the next. It is empty in the first
    // round, which therefore has to allocate the tree.
    JsonTreeStorage storage;
    std::size_t peak = 0;
    for (auto _ : state) {
        // Memory kept in storage is live at this point, so later rounds count only what they need
        // beyond it.
        reset_heap_peak();
        Result<JsonDocument> document = parse_json_document(text, comments, std::move(storage));
        if (!document) {
            state.SkipWithError("the corpus did not read");
            // Without a document there is no storage to take back, so the loop cannot go on.
            break;
        }
        benchmark::DoNotOptimize(document);
        peak = peak_heap_bytes_since_reset();
        // The storage must be taken back before the document goes out of scope, or the next round
        // would start with fresh memory.
        storage = std::move(*document).release_storage();
    }
    report(state, text, peak);
}

void parse_nlohmann(benchmark::State& state, CommentsAllowed comments) {
    const std::string& text = config_corpus(static_cast<std::size_t>(state.range(0)), corpus_format(comments));
    const bool ignore_comments = comments == CommentsAllowed::yes;
    std::size_t peak = 0;
    for (auto _ : state) {
        reset_heap_peak();
        {
            // The null argument means no parser callback, and false turns exceptions off, so a bad
            // text comes back as a discarded value for the check below. The last argument lets the
            // parser skip comments, which plain JSON does not allow.
            nlohmann::json document = nlohmann::json::parse(text, nullptr, false, ignore_comments);
            if (document.is_discarded()) state.SkipWithError("the corpus did not read");
            benchmark::DoNotOptimize(document);
        }
        peak = peak_heap_bytes_since_reset();
    }
    report(state, text, peak);
}

// Two formats, four readers and three sizes make 24 runs, with names that begin like
// "parse/ours/json". Real time is used so that the speeds rest on wall time, not CPU time.
void register_parse_benchmarks() {
    for (const CommentsAllowed comments : {CommentsAllowed::no, CommentsAllowed::yes}) {
        const std::string format = comments == CommentsAllowed::no ? "json" : "jsonc";
        benchmark::RegisterBenchmark(("parse/ours/" + format).c_str(), parse_ours, comments)
            ->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("parse/ours_along_key/" + format).c_str(), parse_ours_along_key, comments)
            ->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("parse/ours_reused_storage/" + format).c_str(), parse_ours_reused_storage,
                                     comments)
            ->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(("parse/nlohmann/" + format).c_str(), parse_nlohmann, comments)
            ->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

// The comma operator runs the registration and then yields 0, giving a void function a place in an
// initializer.
const int registered = (register_parse_benchmarks(), 0);

}  // namespace
}  // namespace vellumtide::bench
