// The whole edit of a 100 MB file by the built program (read twice, parse twice, write, fsync,
// rename), side by side with "cp F G && sync" of the same file; the child's peak resident size
// comes from wait4.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "json_bench_corpus.hpp"

extern char** environ;

namespace vellumtide::bench {
namespace {

struct ChildRun {
    double seconds = 0;
    int status = -1;
    long peak_rss_bytes = 0;
};

// Runs `arguments` as a child process and waits for it.
ChildRun run_child(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ChildRun run;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peak_rss_bytes = usage.ru_maxrss * 1024L;
    return run;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void whole_edit(benchmark::State& state) {
    const std::string& text = config_corpus(100, CorpusFormat::json);
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "vellumtide-json-bench";
    std::filesystem::create_directories(directory);
    const std::filesystem::path file = directory / "config.json";
    const std::filesystem::path copy = directory / "copy.json";
    const std::filesystem::path value = directory / "value.json";
    write_file(file, text);
    run_child({"/bin/sync"});

    double edit_seconds = 0;
    double copy_seconds = 0;
    long peak_rss = 0;
    int round = 0;
    for (auto _ : state) {
        // A new value every round, so that every run writes and publishes the file.
        write_file(value, std::to_string(++round));
        const ChildRun edit = run_child({PROGRAM_PATH, "set", "--format", "json", "--file", file.string(), "--key",
                                         "/deep/key", "--value-file", value.string()});
        if (edit.status != 0) {
            state.SkipWithError("the program refused the edit");
            break;
        }
        const ChildRun copied = run_child({"/bin/sh", "-c", "cp \"" + file.string() + "\" \"" + copy.string() +
                                                                "\" && sync"});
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

BENCHMARK(whole_edit)->Name("whole_edit/100MB")->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellumtide::bench

BENCHMARK_MAIN();
