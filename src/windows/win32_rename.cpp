// The rename record laid out by hand, so that the Flags member exists whatever the SDK headers
// declare, and the rename made with it.
#include "windows/win32_rename.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vellumtide {
namespace {

// FileRenameInfoEx (22) is declared by the headers only for some SDK versions.
constexpr auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

constexpr std::size_t file_name_offset = offsetof(FILE_RENAME_INFO, FileName);
static_assert(file_name_offset == 20);
constexpr std::size_t minimum_length = 24;

constexpr DWORD replace_if_exists = 0x1;
constexpr DWORD posix_semantics = 0x2;

DWORD flags_of(RenameKind kind) {
    switch (kind) {
        case RenameKind::replace_posix: return replace_if_exists | posix_semantics;
        case RenameKind::replace: return replace_if_exists;
        case RenameKind::no_replace: return 0;
    }
    return 0;
}

FILE_INFO_BY_HANDLE_CLASS class_of(RenameKind kind) {
    switch (kind) {
        case RenameKind::replace_posix: return file_rename_info_ex;
        case RenameKind::replace:
        case RenameKind::no_replace: return FileRenameInfo;
    }
    return FileRenameInfo;
}

}  // namespace

RenameRecord::RenameRecord(const WindowsString& target, RenameKind kind) : information_class_(class_of(kind)) {
    const std::size_t name_bytes = target.size() * sizeof(char16_t);
    const std::size_t length = std::max(file_name_offset + name_bytes + sizeof(char16_t), minimum_length);
    const std::size_t words = (length + 7) / 8;
    storage_ = std::make_unique<std::uint64_t[]>(words);  // zero-filled
    auto* bytes = reinterpret_cast<unsigned char*>(storage_.get());
    const DWORD flags = flags_of(kind);
    std::memcpy(bytes + offsetof(FILE_RENAME_INFO, ReplaceIfExists), &flags, sizeof flags);
    const auto name_length = static_cast<DWORD>(name_bytes);
    std::memcpy(bytes + offsetof(FILE_RENAME_INFO, FileNameLength), &name_length, sizeof name_length);
    std::memcpy(bytes + file_name_offset, target.data(), name_bytes);  // the NUL is already zero
    length_ = static_cast<DWORD>(length);
}

DWORD rename_by_handle(HANDLE handle, const WindowsString& target, RenameKind kind) {
    const RenameRecord record(target, kind);
    if (SetFileInformationByHandle(handle, record.information_class(), record.data(), record.length())) {
        return ERROR_SUCCESS;
    }
    return GetLastError();
}

}  // namespace vellumtide
