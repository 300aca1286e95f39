// The whole YAML edit by the built program (read, parse the value twice and the configuration
// twice, write, fsync, rename) at 1, 10 and 100 MB: a deep key set, a key added, a key removed;
// side by side with "cp F G && sync" of the same file and with one bare libyaml event pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_launcher.hpp"
#include "edit/yaml/yaml_event_reader.hpp"
#include "yaml_bench_corpus.hpp"

namespace vellumtide::bench {
namespace {

enum class Operation { set_deep_key, add_key, remove_key };

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double event_pass_seconds(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    YamlEventReader reader(text);
    for (;;) {
        const auto event = reader.next();
        if (!event || event->kind == YamlEventKind::stream_end) break;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> edit_arguments(Operation operation, const std::string& file, const std::string& value) {
    switch (operation) {
        case Operation::set_deep_key:
            return {PROGRAM_PATH, "set", "--format", "yaml", "--file", file, "--key", "/deep/key", "--value-file", value};
        case Operation::add_key:
            return {PROGRAM_PATH, "set", "--format", "yaml", "--file", file, "--key", "/deep/added", "--value-file", value};
        case Operation::remove_key:
            return {PROGRAM_PATH, "remove", "--format", "yaml", "--file", file, "--key", "/version"};
    }
    return {};
}

// Arguments: the file's size in megabytes and the operation.
void whole_edit(benchmark::State& state) {
    const std::string& text = yaml_corpus(static_cast<std::size_t>(state.range(0)));
    const auto operation = static_cast<Operation>(state.range(1));
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "vellumtide-yaml-bench";
    std::filesystem::create_directories(directory);
    const std::string file = (directory / "config.yaml").string();
    const std::string copy = (directory / "copy.yaml").string();
    const std::string value = (directory / "value.yaml").string();

    double edit_seconds = 0;
    double copy_seconds = 0;
    long peak_rss = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        write_file(file, text);
        write_file(value, "{round: " + std::to_string(++round) + ", tags: [a, 'b c']}\n");
        (void)run_measured({"/bin/sync"});
        state.ResumeTiming();
        const ChildRun edit = run_measured(edit_arguments(operation, file, value));
        if (edit.status != 0) {
            state.SkipWithError("the program refused the edit");
            break;
        }
        const ChildRun copied = run_measured({"/bin/sh", "-c", "cp \"" + file + "\" \"" + copy + "\" && sync"});
        state.SetIterationTime(edit.seconds);
        edit_seconds += edit.seconds;
        copy_seconds += copied.seconds;
        peak_rss = std::max(peak_rss, edit.peak_rss_bytes);
    }
    const double rounds = static_cast<double>(state.iterations());
    const double events = event_pass_seconds(text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["edit_s"] = edit_seconds / rounds;
    state.counters["cp_sync_s"] = copy_seconds / rounds;
    state.counters["event_pass_s"] = events;
    // The target: at most 1.5 times two bare event passes plus cp and sync.
    state.counters["to_floor"] = edit_seconds / rounds / (2 * events + copy_seconds / rounds);
    state.counters["peak_rss_bytes"] = static_cast<double>(peak_rss);
    state.counters["rss_ratio"] = static_cast<double>(peak_rss) / static_cast<double>(text.size());
    std::filesystem::remove_all(directory);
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

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], vellumtide::bench::measure_child_flag) == 0) {
        return vellumtide::bench::measure_child(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
