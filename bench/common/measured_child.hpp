// Runs a command under a small launcher (this executable started again with a flag) and reads
// back its wall time, exit status and peak resident size. A command spawned straight from a
// benchmark process would inherit that process's resident high-water mark at exec.
#pragma once

#include <string>
#include <vector>

namespace vellumtide::bench {

struct ChildRun {
    double seconds = 0;
    int status = -1;
    long peak_rss_bytes = 0;
};

inline constexpr const char* measure_child_flag = "--measure-child";

// Runs `arguments` (an absolute program path first) under the launcher.
[[nodiscard]] ChildRun run_measured(const std::vector<std::string>& arguments);

// The launcher's part, for main() when argv[1] is the flag: runs argv[2..] and prints
// "seconds status peak_rss_bytes".
int measure_child(int argc, char** argv);

}  // namespace vellumtide::bench
