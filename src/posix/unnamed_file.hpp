// A temporary file without a name until publication (O_TMPFILE), where the file system can make
// one: a process ended by SIGKILL or a power loss during an edit then leaves nothing behind.
#pragma once

#include <sys/types.h>

#include "posix/unique_descriptor.hpp"

namespace vellumtide::posix {

// A new regular file open for writing in `directory`, with no name; no descriptor where the file
// system or the kernel cannot make one (the caller then creates a named file).
[[nodiscard]] UniqueDescriptor create_unnamed_file(int directory, mode_t mode);

// Links the unnamed file `descriptor` as `name` in `directory`; an existing name is never
// replaced (EEXIST). 0 or -1 with errno set, as the system calls do.
[[nodiscard]] int give_name(int descriptor, int directory, const char* name);

// Whether temporary files are made unnamed where possible (the default); tests switch it off to
// exercise the named form.
void set_unnamed_temporary_files(bool wanted);

}  // namespace vellumtide::posix
