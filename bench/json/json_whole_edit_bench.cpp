// The whole edit of a 100 MB file by the built program (read twice, parse twice, write, fsync,
// rename), side by side with "cp F G && sync" of the same file.
//
// Each command runs under a small launcher: this executable started again with
// --measure-child, which spawns the command, waits for it with wait4 and prints its wall time,
// exit status and peak resident size. A child spawned straight from the benchmark process would
// inherit that process's (corpus-sized) resident high-water mark at exec.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "json_bench_corpus.hpp"

extern char** environ;

namespace vellumtide::bench {
namespace {

constexpr const char* measure_flag = "--measure-child";

struct ChildRun {
    double seconds = 0;
    int status = -1;
    long peak_rss_bytes = 0;
};

// Spawns argv[0..] and waits; `output` (if not -1) becomes the child's standard output.
ChildRun spawn_and_wait(char* const* argv, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peak_rss_bytes = usage.ru_maxrss * 1024L;
    return run;
}

// Runs `arguments` under the launcher and reads back what the launcher measured.
ChildRun run_measured(const std::vector<std::string>& arguments) {
    std::vector<std::string> launcher = {"/proc/self/exe", measure_flag};
    launcher.insert(launcher.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : launcher) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const ChildRun launcher_run = spawn_and_wait(argv.data(), pipe_ends[1]);
    close(pipe_ends[1]);
    char report[128] = {};
    const ssize_t length = read(pipe_ends[0], report, sizeof report - 1);
    close(pipe_ends[0]);
    ChildRun run;
    if (launcher_run.status != 0 || length <= 0 ||
        std::sscanf(report, "%lf %d %ld", &run.seconds, &run.status, &run.peak_rss_bytes) != 3) {
        return {};
    }
    return run;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Arguments: the file's size in megabytes, and 0 for json or 1 for jsonc.
void whole_edit(benchmark::State& state) {
    const bool jsonc = state.range(1) == 1;
    const std::string& text =
        config_corpus(static_cast<std::size_t>(state.range(0)), jsonc ? CorpusFormat::jsonc : CorpusFormat::json);
    const char* format = jsonc ? "jsonc" : "json";
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "vellumtide-json-bench";
    std::filesystem::create_directories(directory);
    const std::filesystem::path file = directory / "config.json";
    const std::filesystem::path copy = directory / "copy.json";
    const std::filesystem::path value = directory / "value.json";
    write_file(file, text);
    run_measured({"/bin/sync"});

    double edit_seconds = 0;
    double copy_seconds = 0;
    long peak_rss = 0;
    int round = 0;
    for (auto _ : state) {
        // A new value every round, so that every run writes and publishes the file.
        write_file(value, std::to_string(++round));
        const ChildRun edit = run_measured({PROGRAM_PATH, "set", "--format", format, "--file", file.string(), "--key",
                                            "/deep/key", "--value-file", value.string()});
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
    ->Name("whole_edit")
    ->ArgsProduct({{1, 10, 100}, {0, 1}})
    ->ArgNames({"MB", "jsonc"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The launcher: runs the command after the flag and prints "seconds status peak_rss_bytes".
int measure_child(int argc, char** argv) {
    if (argc < 3) return 2;
    const ChildRun run = spawn_and_wait(argv + 2, -1);
    std::printf("%.6f %d %ld\n", run.seconds, run.status, run.peak_rss_bytes);
    return 0;
}

}  // namespace
}  // namespace vellumtide::bench

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], vellumtide::bench::measure_flag) == 0) {
        return vellumtide::bench::measure_child(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
