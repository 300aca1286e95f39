// What the transaction asks of an open handle: its attributes and reparse tag, its link count,
// its identity, and its whole content.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellumtide {

// The name-surrogate bit of a reparse tag: set for symbolic links and junctions.
inline constexpr DWORD name_surrogate_bit = 0x20000000;

struct HandleAttributes {
    DWORD attributes = 0;
    DWORD reparse_tag = 0;  // 0 unless the handle is a reparse point
    DWORD links = 0;
};

// GetFileInformationByHandle, and for a reparse point its tag through FileAttributeTagInfo.
[[nodiscard]] std::optional<HandleAttributes> query_attributes(HANDLE handle);

// The platform's FILE_ID_INFO members: volume serial number and 128-bit file id.
struct Win32FileId {
    std::uint64_t volume = 0;
    unsigned char file_id[16] = {};
};

[[nodiscard]] std::optional<Win32FileId> query_file_id(HANDLE handle);

// Every byte from the start of the file to its end, read synchronously until a read returns none.
[[nodiscard]] std::optional<std::string> read_to_end(HANDLE handle);

// Whether the file holds exactly `expected`, compared piece by piece; nothing when a read fails.
[[nodiscard]] std::optional<bool> holds_exactly(HANDLE handle, std::string_view expected);

// Writes every byte, then FlushFileBuffers. A write that writes nothing is a failure.
[[nodiscard]] bool write_all_and_flush(HANDLE handle, std::span<const std::string_view> pieces);

}  // namespace vellumtide
