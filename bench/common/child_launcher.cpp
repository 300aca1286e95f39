// The launcher: posix_spawn, wait4 for the wall time and peak resident size, reported on a pipe.
#include "child_launcher.hpp"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

// Times one command and measures its peak memory through two levels of processes. run_measured
// starts this same executable again with the flag, and that launcher enters measure_child, which
// spawns the real command, waits for it and prints one line. The line travels through a pipe back
// to run_measured, which parses it into a ChildRun. Both levels share spawn_and_wait, and a
// failure on the way gives the default ChildRun with status -1.
extern char** environ;

namespace vellumtide::bench {
namespace {

ChildRun spawn_and_wait(char* const* argv, int output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The default ChildRun already says failure: status -1 and zero figures.
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An exit code is kept as it is, so exit(3) gives 3, while death by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux gives ru_maxrss in units of 1024 bytes: 2000 becomes 2048000.
    run.peak_rss_bytes = usage.ru_maxrss * 1024L;
    return run;
}

}  // namespace

ChildRun run_measured(const std::vector<std::string>& arguments) {
    std::vector<std::string> launcher = {"/proc/self/exe", measure_child_flag};
    launcher.insert(launcher.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : launcher) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const ChildRun launcher_run = spawn_and_wait(argv.data(), pipe_ends[1]);
    // With our own write end still open, read would block forever after a launcher that printed
    // nothing.
    close(pipe_ends[1]);
    char report[128] = {};
    const ssize_t length = read(pipe_ends[0], report, sizeof report - 1);
    close(pipe_ends[0]);
    ChildRun run;
    // launcher_run.status is the launcher's own; a command that exits with 1 still comes back as a
    // full report with run.status 1.
    if (launcher_run.status != 0 || length <= 0 ||
        std::sscanf(report, "%lf %d %ld", &run.seconds, &run.status, &run.peak_rss_bytes) != 3) {
        return {};
    }
    return run;
}

int measure_child(int argc, char** argv) {
    if (argc < 3) return 2;
    const ChildRun run = spawn_and_wait(argv + 2, -1);
    std::printf("%.6f %d %ld\n", run.seconds, run.status, run.peak_rss_bytes);
    return 0;
}

}  // namespace vellumtide::bench
