// The rename record as the publishing rename hands it to SetFileInformationByHandle, and the
// error classes of failed Win32 calls.
#include "windows/win32_rename.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "windows/win32_error_class.hpp"

namespace vellumtide {
namespace {

// Checks rename records byte by byte and Win32 error codes by table. Each rename case builds a
// RenameRecord from a target and a kind, then reads its raw buffer at fixed offsets: flags at 0,
// root directory at 8, name length at 16, name from 20. These offsets assume an eight-byte handle,
// as in a 64-bit build. Going through memcpy avoids an aliased or misaligned read.
DWORD dword_at(const RenameRecord& record, std::size_t offset) {
    DWORD value = 0;
    std::memcpy(&value, static_cast<const unsigned char*>(record.data()) + offset, sizeof value);
    return value;
}

TEST(Win32RenameRecord, LaysOutFlagsNameAndLength) {
    const struct {
        const char* description;
        std::u16string target;
        RenameKind kind;
        DWORD flags;
        FILE_INFO_BY_HANDLE_CLASS information_class;
        // Total bytes handed over: 20 before the name plus two per unit, terminator included, but
        // at least 24. The 15-unit path gives 20 + 16 * 2 = 52, two units give 26, and the 22 of
        // an empty name is raised to 24.
        DWORD length;
    } cases[] = {
        {"replacing with POSIX semantics", u"\\\\?\\C:\\d\\c.json", RenameKind::replace_posix, 3,
         static_cast<FILE_INFO_BY_HANDLE_CLASS>(22), 20 + 16 * 2},
        {"the fallback replaces", u"\\\\?\\C:\\d\\c.json", RenameKind::replace, 1, FileRenameInfo, 52},
        {"a new file replaces nothing", u"\\\\?\\C:\\d\\c.json", RenameKind::no_replace, 0, FileRenameInfo, 52},
        {"a one-unit name still hands 24 bytes", u"x", RenameKind::no_replace, 0, FileRenameInfo, 24},
        {"an empty name still hands 24 bytes", u"", RenameKind::replace, 1, FileRenameInfo, 24},
        {"a two-unit name is exactly 26 bytes", u"xy", RenameKind::replace, 1, FileRenameInfo, 26},
    };
    for (const auto& c : cases) {
        const RenameRecord record(c.target, c.kind);
        EXPECT_EQ(record.information_class(), c.information_class) << c.description;
        EXPECT_EQ(record.length(), c.length) << c.description;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record.data()) % 8, 0u) << c.description;
        EXPECT_EQ(dword_at(record, 0), c.flags) << c.description;
        // Starts at 1 so that the zero expected below has to come from the record.
        std::uint64_t root_directory = 1;
        std::memcpy(&root_directory, static_cast<const unsigned char*>(record.data()) + 8, 8);
        EXPECT_EQ(root_directory, 0u) << c.description;
        // The stored name length is in bytes and leaves the terminator out: 15 units give 30,
        // although length() counts 32 for them.
        EXPECT_EQ(dword_at(record, 16), c.target.size() * 2) << c.description;
        const auto* name = reinterpret_cast<const char16_t*>(static_cast<const unsigned char*>(record.data()) + 20);
        EXPECT_EQ(std::u16string(name, c.target.size()), c.target) << c.description;
        EXPECT_EQ(name[c.target.size()], u'\0') << c.description;
    }
}

TEST(Win32ErrorClass, ClassifiesTheCodesTheTransactionTellsApart) {
    const struct {
        DWORD code;
        OsErrorClass error;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, OsErrorClass::not_found},    {ERROR_PATH_NOT_FOUND, OsErrorClass::not_found},
        {ERROR_INVALID_DRIVE, OsErrorClass::not_found},     {ERROR_BAD_NETPATH, OsErrorClass::not_found},
        {ERROR_BAD_NET_NAME, OsErrorClass::not_found},      {ERROR_FILE_EXISTS, OsErrorClass::already_exists},
        {ERROR_ALREADY_EXISTS, OsErrorClass::already_exists}, {ERROR_SHARING_VIOLATION, OsErrorClass::sharing_violation},
        {ERROR_LOCK_VIOLATION, OsErrorClass::sharing_violation}, {ERROR_ACCESS_DENIED, OsErrorClass::other},
        {ERROR_INVALID_PARAMETER, OsErrorClass::other},     {ERROR_NOT_SUPPORTED, OsErrorClass::other},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_error(c.code), c.error) << c.code;
    // The two functions judge a code independently: 50 (ERROR_NOT_SUPPORTED) and 87
    // (ERROR_INVALID_PARAMETER) classify as other above, yet count here as an unsupported rename.
    // Access denied, 5, is also other but must not count as unsupported.
    for (const DWORD code : {1u, 50u, 87u}) EXPECT_TRUE(means_rename_not_supported(code)) << code;
    for (const DWORD code : {0u, 5u, 32u, 183u}) EXPECT_FALSE(means_rename_not_supported(code)) << code;
}

}  // namespace
}  // namespace vellumtide
