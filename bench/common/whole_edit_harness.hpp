// The whole edit of a generated file by the built program, side by side with "cp F G && sync" of
// the same file and with the file work of an edit alone (io_floor.cpp). Each round the file is
// written afresh with a new value, all reach the disk, and the edit, the copy and the file work
// each run in a fresh child (see child_launcher.hpp). The figures reported: edit_s, cp_sync_s,
// edit_to_cp_sync, file_work_s, edit_to_file_work, peak_rss_bytes (the edit's), rss_ratio (to the
// file's size) and the bytes processed.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace vellumtide::bench {

// One edit of one key: "set" reads the round's value file, "remove" takes none.
struct KeyEdit {
    std::string command;
    std::string key;
};

struct WholeEdit {
    std::string format;       // the program's --format word
    std::string file_ending;  // names the scratch directory and files: "vellumtide-<ending>-bench"
    const std::string& text;  // the configuration file's bytes
    KeyEdit edit;
    std::string (*value_for_round)(int round);  // a new value every round, so that every run writes
};

// The averages over the rounds that ran.
struct WholeEditSeconds {
    double edit = 0;
    double copy = 0;
};

// Runs the rounds of `state`, reports the figures above and returns the averages for more.
WholeEditSeconds measure_whole_edit(benchmark::State& state, const WholeEdit& whole_edit);

}  // namespace vellumtide::bench
