// Final paths of handles by the two-call size protocol, compared as paths.
#include "windows/win32_final_path.hpp"

#include "windows/windows_final_path.hpp"

namespace vellumtide {

std::optional<WindowsString> final_path_of(HANDLE handle) {
    // With no buffer the call returns the size including the terminating NUL.
    const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, 0);
    if (needed == 0) return std::nullopt;
    WindowsString path(needed, u'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, reinterpret_cast<wchar_t*>(path.data()), needed, 0);
    // On success the length leaves out the NUL, so it is below the size: \\?\C:\dir needs 11 and
    // returns 10. A value of 11 or more means the path no longer fitted.
    if (length == 0 || length >= needed) return std::nullopt;
    path.resize(length);
    return path;
}

bool lies_in_directory(HANDLE file, HANDLE directory) {
    const std::optional<WindowsString> file_path = final_path_of(file);
    if (!file_path) return false;
    const std::optional<WindowsString> directory_path = final_path_of(directory);
    if (!directory_path) return false;
    return compare_final_location(*file_path, *directory_path) == FinalLocation::inside_directory;
}

}  // namespace vellumtide
