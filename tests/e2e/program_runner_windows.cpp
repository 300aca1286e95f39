// Child-process runner on Windows: CreateProcessW with the arguments quoted the way the C
// runtime splits them again, and both pipes drained without deadlock.
#ifdef _WIN32
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "e2e/program_runner.hpp"

namespace vellumtide::testing_support {
namespace {

// Runs a program through CreateProcessW and returns its output and exit code. The narrow
// `run_program` converts its text and calls the wide one, which joins the arguments into a single
// quoted command line, starts the child on inheritable pipe handles and reads both pipes at once,
// one of them on a second thread. The parent's write handles must be closed before reading starts,
// or the readers would never see the end. `OwnedHandle` closes each handle once, also when an
// exception leaves the function.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE get() const { return handle_; }
    // For calls that store a new handle here; a handle already held would be overwritten without
    // being closed, so use it on an empty object.
    HANDLE* out() { return &handle_; }
    void reset() {
        // Both values mean "no handle": CreateFileW reports failure with INVALID_HANDLE_VALUE,
        // other calls with null.
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

std::wstring widen(const std::string& utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so an empty argument has to leave
    // before the call.
    if (utf8.empty()) return {};
    // The first call only measures; the second fills a string of exactly that length.
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail here instead of turning into replacement
    // characters.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                           nullptr, 0);
    if (length <= 0) throw std::runtime_error("test argument is not UTF-8");
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// Appends one argument so that the C runtime's splitting gives it back unchanged: quoted when
// empty or holding blanks or quotes, with the backslashes before a quote doubled.
void append_quoted(std::wstring& command_line, const std::wstring& argument) {
    if (!command_line.empty()) command_line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        command_line += argument;
        return;
    }
    command_line += L'"';
    // Counts backslashes held back until the next unit shows what they mean. For a"b the count at
    // the quote is 0 * 2 + 1 = 1, giving a\"b; with one backslash already before the quote it is
    // 3: two for the backslash, one for the quote.
    std::size_t backslashes = 0;
    for (const wchar_t unit : argument) {
        if (unit == L'\\') {
            ++backslashes;
            continue;
        }
        if (unit == L'"') backslashes = backslashes * 2 + 1;
        // Before an ordinary unit the count is unchanged, so the backslash in C:\a b stays single.
        command_line.append(backslashes, L'\\');
        backslashes = 0;
        command_line += unit;
    }
    // The closing quote follows, so trailing backslashes are doubled to keep them from escaping
    // it.
    command_line.append(backslashes * 2, L'\\');
    command_line += L'"';
}

void read_until_closed(HANDLE pipe, std::string& sink) {
    char buffer[65536];
    // ReadFile fails with a broken pipe once the last write handle is closed, which is the normal
    // end of the loop.
    DWORD count = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &count, nullptr) && count > 0) sink.append(buffer, count);
}

}  // namespace

ProgramRun run_program(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    OwnedHandle out_read, out_write, err_read, err_write;
    if (!CreatePipe(out_read.out(), out_write.out(), &inheritable, 0) ||
        !CreatePipe(err_read.out(), err_write.out(), &inheritable, 0)) {
        throw std::runtime_error("could not make a pipe for the child");
    }
    // CreatePipe made both ends inheritable; the child needs only the write ends, so the read ends
    // are withdrawn.
    SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
    OwnedHandle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                       OPEN_EXISTING, 0, nullptr));

    std::wstring command_line;
    append_quoted(command_line, program);
    for (const std::wstring& argument : arguments) append_quoted(command_line, argument);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = null_input.get();
    startup.hStdOutput = out_write.get();
    startup.hStdError = err_write.get();
    PROCESS_INFORMATION process{};
    // The command line is passed as a writable buffer because CreateProcessW may modify it. Handle
    // inheritance must be TRUE for the three standard handles to work in the child.
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        throw std::runtime_error("could not start the program");
    }
    OwnedHandle process_handle(process.hProcess);
    OwnedHandle thread_handle(process.hThread);
    out_write.reset();
    err_write.reset();
    null_input.reset();

    ProgramRun run;
    // Each thread appends to its own string, and the join comes before `run` is used again, so no
    // lock is needed.
    std::thread error_reader(read_until_closed, err_read.get(), std::ref(run.standard_error));
    read_until_closed(out_read.get(), run.standard_output);
    error_reader.join();
    WaitForSingleObject(process_handle.get(), INFINITE);
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(process_handle.get(), &exit_code)) throw std::runtime_error("no exit status");
    // Codes above the int range turn negative: 0xC0000005 becomes -1073741819.
    run.exit_status = static_cast<int>(exit_code);
    return run;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::wstring> wide_arguments;
    for (const std::string& argument : arguments) wide_arguments.push_back(widen(argument));
    return run_program(widen(program), wide_arguments);
}

}  // namespace vellumtide::testing_support
#endif
