// The signals the POSIX layer must not die of, and the removal of an unpublished temporary file
// when the process is told to end.
#pragma once

#include <signal.h>

#include "posix/system_calls.hpp"

namespace vellumtide::posix {

// Once per process: SIGXFSZ is ignored (a write past the file-size limit then fails), SIGIO is
// ignored (a broken lease is seen at the re-check, never ends the process), and SIGTERM, SIGINT
// and SIGHUP first remove the temporary file noted below, then end the process as they would.
// A signal the process was started ignoring stays ignored.
void prepare_process_signals();

// Notes the temporary file that a signal must remove: `name` in `directory`, while it is `id`.
// The directory descriptor must stay open until the note is withdrawn.
void note_temporary_file(int directory, const char* name, InodeId id);
void withdraw_temporary_file();

// While it lives, SIGTERM, SIGINT and SIGHUP wait, so that none ends the process between making a
// temporary file and noting it. The signals are held off in the calling thread only: no other
// thread of the process may run meanwhile (the transaction starts its second thread only once the
// temporary file exists, and the one renaming it waits for that thread first).
class TerminationDeferral {
public:
    TerminationDeferral();
    ~TerminationDeferral();
    TerminationDeferral(const TerminationDeferral&) = delete;
    TerminationDeferral& operator=(const TerminationDeferral&) = delete;

private:
    sigset_t previous_;
};

}  // namespace vellumtide::posix
