// The error line on a console: written as UTF-16 through WriteConsoleW, so non-ASCII names show
// as they are instead of as the console code page's reading of UTF-8 bytes.
// Pseudo consoles are declared for Windows 10 1809 (NTDDI_WIN10_RS5) and later.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000006
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "e2e/windows/windows_e2e_support.hpp"

namespace vellumtide::testing_support {
namespace {

namespace fs = std::filesystem;

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read != nullptr) CloseHandle(read);
        read = nullptr;
    }
    void close_write() {
        if (write != nullptr) CloseHandle(write);
        write = nullptr;
    }
};

struct ConsoleRun {
    std::string failure;  // what could not be set up; empty when the program ran
    int exit_status = -1;
    std::string console_output;  // as the pseudo console renders it, UTF-8 with control sequences
};

// Runs the program attached to a pseudo console and collects what the console shows.
ConsoleRun run_in_pseudo_console(std::wstring command_line) {
    ConsoleRun run;
    Pipe input;
    Pipe output;
    if (!CreatePipe(&input.read, &input.write, nullptr, 0) || !CreatePipe(&output.read, &output.write, nullptr, 0)) {
        run.failure = "CreatePipe failed";
        return run;
    }
    HPCON console = nullptr;
    if (FAILED(CreatePseudoConsole(COORD{200, 25}, input.read, output.write, 0, &console))) {
        run.failure = "CreatePseudoConsole failed";
        return run;
    }
    input.close_read();
    output.close_write();
    std::thread reader([&] {
        char buffer[4096];
        DWORD count = 0;
        while (ReadFile(output.read, buffer, sizeof buffer, &count, nullptr) && count > 0) {
            run.console_output.append(buffer, count);
        }
    });

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<unsigned char> attributes(size);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    PROCESS_INFORMATION process{};
    const bool started =
        InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) &&
        UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                                  sizeof console, nullptr, nullptr) &&
        CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                       nullptr, &startup.StartupInfo, &process);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exit_code = 0;
        GetExitCodeProcess(process.hProcess, &exit_code);
        run.exit_status = static_cast<int>(exit_code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        run.failure = "CreateProcessW with a pseudo console failed with " + std::to_string(GetLastError());
    }
    if (startup.lpAttributeList != nullptr && size > 0) DeleteProcThreadAttributeList(startup.lpAttributeList);
    ClosePseudoConsole(console);
    reader.join();
    return run;
}

TEST(WindowsConsole, TheErrorLineShowsNonAsciiNamesOnAConsole) {
    const std::wstring program = fs::path(path_from_utf8(PROGRAM_PATH)).wstring();
    // A refused path, so that nothing is touched: the line names it as given.
    const std::wstring file = L"C:\\\u00e9t\u00e9\\\u8a2d\u5b9a.json:x";
    const ConsoleRun run = run_in_pseudo_console(L"\"" + program + L"\" remove --format json --file " + file +
                                                 L" --key /a");
    if (!run.failure.empty()) GTEST_SKIP() << "Wine gives the test no console: " << run.failure;
    if (run.console_output.empty()) {
        GTEST_SKIP() << "Wine's pseudo console sends nothing through its output pipe (the child's console "
                        "output goes to Wine's own terminal instead)";
    }
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.console_output.find("C:\\\xC3\xA9t\xC3\xA9\\\xE8\xA8\xAD\xE5\xAE\x9A.json:x: configuration path uses"),
              std::string::npos)
        << run.console_output;
}

}  // namespace
}  // namespace vellumtide::testing_support
