// The whole TOML edit by the built program (read, parse, splice, parse again, write, fsync,
// rename) on generated configuration files of 1, 10 and 100 MB, side by side with
// "cp F G && sync" of the same file. Three edits: set a deep key, remove a key, replace a table
// (with its arrays of tables) by a value.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "child_launcher.hpp"
#include "toml_bench_corpus.hpp"

namespace vellumtide::bench {
namespace {

const std::string& edit_corpus(std::size_t megabytes) {
    static std::map<std::size_t, std::string> texts;
    auto [it, inserted] = texts.try_emplace(megabytes);
    if (inserted) it->second = generate_toml_config(megabytes << 20);
    return it->second;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

enum class EditKind { set_deep_key, remove_key, replace_table };

// The service in the middle of the file, so that the edit lands in the middle.
std::string middle_service(const std::string& text) {
    std::size_t services = 0;
    for (std::size_t at = text.find("[services."); at != std::string::npos; at = text.find("[services.", at + 1)) {
        if (text[at - 1] == '\n' && text[at + 1] != '[') ++services;
    }
    return "/services/svc_" + std::to_string(services / 2);
}

std::vector<std::string> edit_arguments(EditKind kind, const std::string& service, const std::string& file,
                                        const std::string& value) {
    switch (kind) {
        case EditKind::set_deep_key:
            return {PROGRAM_PATH, "set", "--format", "toml", "--file", file, "--key", service + "/timeout/connect",
                    "--value-file", value};
        case EditKind::remove_key:
            return {PROGRAM_PATH, "remove", "--format", "toml", "--file", file, "--key", service + "/port"};
        case EditKind::replace_table:
            return {PROGRAM_PATH, "set", "--format", "toml", "--file", file, "--key", service, "--value-file", value};
    }
    return {};
}

// Arguments: the file's size in megabytes, and the edit.
void whole_edit(benchmark::State& state) {
    const std::string& text = edit_corpus(static_cast<std::size_t>(state.range(0)));
    const auto kind = static_cast<EditKind>(state.range(1));
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "vellumtide-toml-bench";
    std::filesystem::create_directories(directory);
    const std::filesystem::path file = directory / "config.toml";
    const std::filesystem::path copy = directory / "copy.toml";
    const std::filesystem::path value = directory / "value.toml";
    const std::string service = middle_service(text);

    double edit_seconds = 0;
    double copy_seconds = 0;
    long peak_rss = 0;
    int round = 0;
    for (auto _ : state) {
        // The file as generated and a new value every round, so that every run writes.
        write_file(file, text);
        write_file(value, std::to_string(++round) + ".5");
        (void)run_measured({"/bin/sync"});  // the new file reaches the disk before the timed edit
        const ChildRun edit = run_measured(edit_arguments(kind, service, file.string(), value.string()));
        if (edit.status != 0) {
            state.SkipWithError("the program refused the edit");
            break;
        }
        const ChildRun copied =
            run_measured({"/bin/sh", "-c", "cp \"" + file.string() + "\" \"" + copy.string() + "\" && sync"});
        state.SetIterationTime(edit.seconds);
        edit_seconds += edit.seconds;
        copy_seconds += copied.seconds;
        peak_rss = std::max(peak_rss, edit.peak_rss_bytes);
    }
    const double rounds = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["edit_s"] = edit_seconds / rounds;
    state.counters["cp_sync_s"] = copy_seconds / rounds;
    state.counters["edit_to_cp_sync"] = edit_seconds / copy_seconds;
    state.counters["peak_rss_bytes"] = static_cast<double>(peak_rss);
    state.counters["rss_ratio"] = static_cast<double>(peak_rss) / static_cast<double>(text.size());
    std::filesystem::remove_all(directory);
}

BENCHMARK(whole_edit)
    ->Name("toml_whole_edit")
    ->ArgsProduct({{1, 10, 100}, {0, 1, 2}})
    ->ArgNames({"MB", "edit"})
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
