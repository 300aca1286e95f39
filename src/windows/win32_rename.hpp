// The publishing rename by handle: SetFileInformationByHandle with a FILE_RENAME_INFO record.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "windows/windows_string.hpp"

namespace vellumtide {

// Which rename is asked for; each fixes the information class and the record's first member.
enum class RenameKind {
    replace_posix,   // FileRenameInfoEx, flags 3: replace even while the old file is held open
    replace,         // FileRenameInfo, ReplaceIfExists 1: the fallback after closing the readers
    no_replace,      // FileRenameInfo, 0: fails when a file holds the name
};

// FILE_RENAME_INFO in a zero-filled buffer aligned to 8 bytes, its size a multiple of 8:
// RootDirectory none, FileName the full target path with its NUL, FileNameLength without it.
class RenameRecord {
public:
    RenameRecord(const WindowsString& target, RenameKind kind);

    [[nodiscard]] void* data() const { return storage_.get(); }
    // 20 (the offset of FileName) plus the name's bytes with the NUL, never below 24.
    [[nodiscard]] DWORD length() const { return length_; }
    [[nodiscard]] FILE_INFO_BY_HANDLE_CLASS information_class() const { return information_class_; }

private:
    std::unique_ptr<std::uint64_t[]> storage_;
    DWORD length_ = 0;
    FILE_INFO_BY_HANDLE_CLASS information_class_;
};

// Renames the file open as `handle` to `target`: ERROR_SUCCESS, or the call's GetLastError.
[[nodiscard]] DWORD rename_by_handle(HANDLE handle, const WindowsString& target, RenameKind kind);

}  // namespace vellumtide
