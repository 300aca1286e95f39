// Console output as UTF-16, redirected output as the bytes themselves (no text-mode translation).
#include "windows/win32_standard_streams.hpp"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "windows/utf16.hpp"
#include "windows/windows_string.hpp"

namespace vellumtide {
namespace {

// Largest piece handed to one WriteFile or WriteConsoleW call.
constexpr std::size_t piece_limit = 1 << 15;

HANDLE handle_of(StandardStream stream) {
    switch (stream) {
        case StandardStream::output: return GetStdHandle(STD_OUTPUT_HANDLE);
        case StandardStream::error: return GetStdHandle(STD_ERROR_HANDLE);
    }
    return INVALID_HANDLE_VALUE;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

void write_bytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto piece = static_cast<DWORD>(std::min(bytes.size(), piece_limit));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) return;
        bytes.remove_prefix(written);
    }
}

void write_console(HANDLE handle, WindowsStringView text) {
    while (!text.empty()) {
        const auto piece = static_cast<DWORD>(std::min(text.size(), piece_limit));
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.data(), piece, &written, nullptr) || written == 0) return;
        text.remove_prefix(written);
    }
}

}  // namespace

void write_standard_stream(StandardStream stream, std::string_view text) {
    const HANDLE handle = handle_of(stream);
    if (text.empty() || handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    if (is_console(handle)) {
        // The text was made by the program and is UTF-8; paths in it already show U+FFFD for
        // unpaired surrogates.
        const std::optional<WindowsString> units = utf8_to_utf16(text);
        if (units) {
            write_console(handle, *units);
            return;
        }
    }
    write_bytes(handle, text);
}

}  // namespace vellumtide
