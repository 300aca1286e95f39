// Attribute, identity and content queries on open handles.
#include "windows/win32_file_queries.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vellumtide {
namespace {

// Reads and writes go in pieces of this size.
constexpr DWORD piece_size = 1 << 20;

// A synchronous read of up to `size` bytes at `offset`; the number read, or nothing on failure.
std::optional<DWORD> read_at(HANDLE handle, std::uint64_t offset, char* buffer, DWORD size) {
    // The 64-bit offset is split into two halves: 0x100000002 becomes Offset 2 and OffsetHigh 1.
    // Passing the position with each read makes the result independent of the handle's current
    // file pointer.
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD count = 0;
    if (!ReadFile(handle, buffer, size, &count, &position)) {
        // A read at the end of the file may fail with this code when a position is given;
        // reporting 0 bytes lets callers treat it as the end, not as a failure.
        if (GetLastError() == ERROR_HANDLE_EOF) return 0;
        return std::nullopt;
    }
    return count;
}

}  // namespace

std::optional<HandleAttributes> query_attributes(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
    HandleAttributes result{.attributes = information.dwFileAttributes, .links = information.nNumberOfLinks};
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        FILE_ATTRIBUTE_TAG_INFO tag{};
        if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return std::nullopt;
        // The two queries are separate calls, so the tag is taken only if the second one still
        // sees a reparse point.
        if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) result.reparse_tag = tag.ReparseTag;
    }
    return result;
}

std::optional<Win32FileId> query_file_id(HANDLE handle) {
    FILE_ID_INFO information;
    std::memset(&information, 0, sizeof information);
    // Volume serial number (8 bytes) plus file id (16 bytes), with no padding.
    static_assert(sizeof information == 24);
    if (!GetFileInformationByHandleEx(handle, FileIdInfo, &information, sizeof information)) return std::nullopt;
    Win32FileId id;
    id.volume = information.VolumeSerialNumber;
    std::memcpy(id.file_id, information.FileId.Identifier, sizeof id.file_id);
    return id;
}

std::optional<std::string> read_to_end(HANDLE handle) {
    std::string bytes;
    const auto buffer = std::make_unique_for_overwrite<char[]>(piece_size);
    while (true) {
        // The bytes gathered so far are also the next offset, so a short read simply continues
        // where it stopped.
        const std::optional<DWORD> count = read_at(handle, bytes.size(), buffer.get(), piece_size);
        if (!count) return std::nullopt;
        if (*count == 0) return bytes;
        bytes.append(buffer.get(), *count);
    }
}

std::optional<bool> holds_exactly(HANDLE handle, std::string_view expected) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(piece_size);
    std::uint64_t offset = 0;
    while (true) {
        const std::optional<DWORD> count = read_at(handle, offset, buffer.get(), piece_size);
        if (!count) return std::nullopt;
        // At the end of the file, a shorter file fails this test, while an empty file matches an
        // empty text.
        if (*count == 0) return offset == expected.size();
        // Must come before memcmp, which would otherwise read past the end of expected: 8 bytes
        // read against 5 expected stop here.
        if (offset + *count > expected.size()) return false;
        if (std::memcmp(buffer.get(), expected.data() + offset, *count) != 0) return false;
        offset += *count;
    }
}

namespace {

bool write_all(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        // The minimum is taken as size_t before narrowing, so a size above the DWORD range is not
        // cut off.
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), piece_size));
        DWORD written = 0;
        // Without a position the write goes to the handle's file pointer, which puts successive
        // pieces one after another. Accepting zero bytes written would loop forever.
        if (!WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

// The pieces form one continuous content; a failure part way leaves the earlier bytes in the file.
bool write_all_and_flush(HANDLE handle, std::span<const std::string_view> pieces) {
    for (const std::string_view piece : pieces) {
        if (!write_all(handle, piece)) return false;
    }
    return FlushFileBuffers(handle) != 0;
}

}  // namespace vellumtide
