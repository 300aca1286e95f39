// The rounds of a whole-edit benchmark and the figures they add up to.
#include "whole_edit_harness.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "child_launcher.hpp"

namespace vellumtide::bench {
namespace {

// Measures an edit by the built program against a plain copy and against the bare file work, round
// by round. measure_whole_edit writes the input files, syncs them, then runs the three commands
// one after another through run_measured and adds their times to a Totals. After the last round
// report turns the sums into counters, and the scratch directory is removed. The order within a
// round matters: the sync comes before the edit so that its cost is not charged to the edit.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds the command line with the program path first, as run_measured requires. The value file is
// named only for "set"; other commands get the file and the key alone.
std::vector<std::string> program_arguments(const WholeEdit& whole_edit, const std::string& file,
                                           const std::string& value) {
    std::vector<std::string> arguments = {PROGRAM_PATH, whole_edit.edit.command, "--format", whole_edit.format,
                                          "--file", file, "--key", whole_edit.edit.key};
    if (whole_edit.edit.command == "set") arguments.insert(arguments.end(), {"--value-file", value});
    return arguments;
}

// The times are sums over the completed rounds, divided later; peak_rss is the largest single
// value, so it is never averaged.
struct Totals {
    double edit_seconds = 0;
    double copy_seconds = 0;
    double file_work_seconds = 0;
    long peak_rss = 0;
};

void report(benchmark::State& state, const Totals& totals, std::size_t text_size) {
    const double rounds = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text_size));
    state.counters["edit_s"] = totals.edit_seconds / rounds;
    state.counters["cp_sync_s"] = totals.copy_seconds / rounds;
    // A ratio of sums, so long rounds weigh more. Edits of 1 s and 3 s against copies of 1 s and 2
    // s give 4 / 3 = 1.33, not the 1.25 that averaging the two ratios would give.
    state.counters["edit_to_cp_sync"] = totals.edit_seconds / totals.copy_seconds;
    state.counters["file_work_s"] = totals.file_work_seconds / rounds;
    state.counters["edit_to_file_work"] = totals.edit_seconds / totals.file_work_seconds;
    state.counters["peak_rss_bytes"] = static_cast<double>(totals.peak_rss);
    // Peak memory per byte of input: 30 MB resident for a 10 MB file gives 3.
    state.counters["rss_ratio"] = static_cast<double>(totals.peak_rss) / static_cast<double>(text_size);
}

}  // namespace

WholeEditSeconds measure_whole_edit(benchmark::State& state, const WholeEdit& whole_edit) {
    const std::string& ending = whole_edit.file_ending;
    // One directory per benchmark process, so that two benchmarks run at once never share files.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("vellumtide-" + ending + "-bench-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(directory);
    const std::string file = (directory / ("config." + ending)).string();
    const std::string copy = (directory / ("copy." + ending)).string();
    const std::string value = (directory / ("value." + ending)).string();

    Totals totals;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        write_file(file, whole_edit.text);
        // The counter is raised first, so the first round asks for value 1 and no round repeats a
        // number.
        write_file(value, whole_edit.value_for_round(++round));
        (void)run_measured({"/bin/sync"});  // the new files reach the disk before the timed edit
        state.ResumeTiming();
        const ChildRun edit = run_measured(program_arguments(whole_edit, file, value));
        // Leaving here skips the sums below, so a failed round adds nothing to the totals.
        if (edit.status != 0) {
            state.SkipWithError("the program refused the edit");
            break;
        }
        // The shell is needed for the && that puts the sync inside the measured time; the quotes
        // keep a path with spaces in one piece.
        const ChildRun copied = run_measured({"/bin/sh", "-c", "cp \"" + file + "\" \"" + copy + "\" && sync"});
        // This replaces the copy just made. Its temporary file must not exist beforehand, and the
        // rename at its end clears the way for the next round.
        const ChildRun file_work = run_measured({IO_FLOOR_PATH, file, copy});
        if (file_work.status != 0) {
            state.SkipWithError("the file work alone failed");
            break;
        }
        // The time is the one the launcher took around the program itself, so starting the
        // launcher is not part of it.
        state.SetIterationTime(edit.seconds);
        totals.edit_seconds += edit.seconds;
        totals.copy_seconds += copied.seconds;
        totals.file_work_seconds += file_work.seconds;
        totals.peak_rss = std::max(totals.peak_rss, edit.peak_rss_bytes);
    }
    report(state, totals, whole_edit.text.size());
    std::filesystem::remove_all(directory);
    const double rounds = static_cast<double>(state.iterations());
    return {totals.edit_seconds / rounds, totals.copy_seconds / rounds};
}

}  // namespace vellumtide::bench
