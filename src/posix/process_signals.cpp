// Signal dispositions of the process and the async-signal-safe removal of the temporary file.
#include "posix/process_signals.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace vellumtide::posix {
namespace {

// The one temporary file of the process, readable from a signal handler: the fields are written
// only while `noted` is false.
struct NotedTemporary {
    int directory = -1;
    char name[64] = {};
    InodeId id;
};

NotedTemporary noted_file;
std::atomic<bool> noted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Removes the noted file while its name still holds it, then ends the process with the signal:
// SA_RESETHAND restored the default action, and the raised signal is delivered on return.
extern "C" void remove_temporary_and_end(int signal_number) {
    if (noted.load()) {
        struct stat status {};
        if (::fstatat(noted_file.directory, noted_file.name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            inode_id(status) == noted_file.id) {
            ::unlinkat(noted_file.directory, noted_file.name, 0);
        }
    }
    ::raise(signal_number);
}

bool started_ignoring(int signal_number) {
    struct sigaction current {};
    return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void ignore(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

void remove_temporary_on(int signal_number) {
    if (started_ignoring(signal_number)) return;
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_end;
    ::sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void prepare_process_signals() {
    ignore(SIGXFSZ);
    ignore(SIGIO);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) remove_temporary_on(signal_number);
}

void note_temporary_file(int directory, const char* name, InodeId id) {
    noted.store(false);
    if (std::strlen(name) >= sizeof noted_file.name) return;  // temporary names are far shorter
    noted_file.directory = directory;
    std::strcpy(noted_file.name, name);
    noted_file.id = id;
    noted.store(true);
}

void withdraw_temporary_file() { noted.store(false); }

TerminationDeferral::TerminationDeferral() {
    sigset_t terminating;
    ::sigemptyset(&terminating);
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) ::sigaddset(&terminating, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &terminating, &previous_);
}

TerminationDeferral::~TerminationDeferral() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace vellumtide::posix
