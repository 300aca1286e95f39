// Child-process runner on POSIX: posix_spawn, and both pipes drained without deadlock.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include "e2e/program_runner.hpp"

// Starts a program with posix_spawn, collects its two output streams and turns its end into one
// status number. `run_program` makes two pipes, hands their write ends to the child through
// `ChildStreams`, closes its own copies, drains the read ends and only then reaps the child. That
// order matters: draining ends only when no write end is left open, and waiting first could block
// on a child stuck on a full pipe. Failures along the way are thrown, and the destructors release
// the descriptors.
extern char** environ;

namespace vellumtide::testing_support {
namespace {

// Closes the descriptors it holds when the run ends, on every path.
struct Pipe {
    // -1 marks an end as closed or not yet made, so `close_end` may run twice on the same end
    // without closing a descriptor number that has since been reused.
    int ends[2] = {-1, -1};
    Pipe() {
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("could not make a pipe for the child");
    }
    ~Pipe() {
        close_end(0);
        close_end(1);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_end(int which) {
        if (ends[which] >= 0) close(ends[which]);
        ends[which] = -1;
    }
};

// The child's file actions: no standard input, the write ends of the pipes as its outputs.
struct ChildStreams {
    posix_spawn_file_actions_t actions;
    ChildStreams(int out_fd, int err_fd) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // The actions run in the child in the order added. A dup2 copy is not close-on-exec, so
        // only descriptors 0, 1 and 2 are meant to reach the program from here.
        posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
    }
    ~ChildStreams() { posix_spawn_file_actions_destroy(&actions); }
    ChildStreams(const ChildStreams&) = delete;
    ChildStreams& operator=(const ChildStreams&) = delete;
};

// Reads both pipes until both are closed.
void drain(Pipe& out, Pipe& err, ProgramRun& run) {
    std::array<pollfd, 2> fds{{{out.ends[0], POLLIN, 0}, {err.ends[0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&run.standard_output, &run.standard_error};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("could not wait for the child's output");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up without data also sets revents, and must reach read to be counted as end
            // of file.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // This only takes the pipe out of polling; the `Pipe` object still owns the
                // descriptor and closes it.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments) {
    Pipe out;
    Pipe err;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    {
        ChildStreams streams(out.ends[1], err.ends[1]);
        // posix_spawn returns the error number itself, so success is tested against 0 and not
        // through errno.
        if (posix_spawn(&child, program.c_str(), &streams.actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("could not start " + program);
        }
    }
    // With the parent's write ends gone, the read ends reach end of file once the child's side
    // closes.
    out.close_end(1);
    err.close_end(1);
    ProgramRun run;
    drain(out, err, run);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("could not wait for " + program);
    }
    // A normal exit keeps its own code, while a child ended by signal 6 gives 128 + 6 = 134.
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

}  // namespace vellumtide::testing_support
#endif
