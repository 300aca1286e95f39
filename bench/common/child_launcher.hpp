// Running a command under a fresh launcher (the benchmark executable started again with
// --measure-child), so that the command's peak resident size is its own and not inherited from
// the benchmark process at exec.
#pragma once

#include <string>
#include <vector>

namespace vellumtide::bench {

inline constexpr const char* measure_child_flag = "--measure-child";

struct ChildRun {
    double seconds = 0;
    int status = -1;
    long peak_rss_bytes = 0;
};

// Runs `arguments` (an absolute program path first) under the launcher.
[[nodiscard]] ChildRun run_measured(const std::vector<std::string>& arguments);

// The launcher's own work, for main: runs argv[2..] and prints "seconds status peak_rss_bytes".
int measure_child(int argc, char** argv);

}  // namespace vellumtide::bench
