// The file-system layer of the Windows program: each operation of the transaction performed
// through the Win32 calls, access masks, share modes and flags that keep its guarantees.
#include <windows.h>

#include <algorithm>

#include "transaction/platform_file_system.hpp"
#include "transaction/transaction_messages.hpp"
#include "windows/win32_access_rules.hpp"
#include "windows/win32_directory_guard.hpp"
#include "windows/win32_error_class.hpp"
#include "windows/win32_file_queries.hpp"
#include "windows/win32_final_path.hpp"
#include "windows/win32_handles.hpp"
#include "windows/win32_rename.hpp"
#include "windows/win32_string.hpp"
#include "windows/windows_path_validation.hpp"

namespace vellumtide {
namespace {

using messages::file_failure;

// Passes only removable and fixed drives. Network, optical and RAM drives, and letters with no
// volume behind them, get another drive type and are refused.
bool is_local_drive(char16_t drive_letter) {
    const WindowsString root = windows_drive_root(drive_letter);
    const UINT type = GetDriveTypeW(as_wide(root));
    return type == DRIVE_REMOVABLE || type == DRIVE_FIXED;
}

// A file opened for reading keeps writers out (no write sharing) but lets the file be renamed
// over (delete sharing); a directory, link or junction opens as itself.
Win32Handle open_file_for_reading(const WindowsString& path) {
    // Backup semantics are what let CreateFileW open a directory at all. Without that flag a
    // directory would show up as a failed open, not as a handle whose kind can be read.
    return Win32Handle(CreateFileW(as_wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The bit is set in the tags of reparse points that stand for another path, such as symbolic links
// and junctions.
bool is_name_surrogate(const HandleAttributes& attributes) {
    return (attributes.reparse_tag & name_surrogate_bit) != 0;
}

// The directory test comes first, so a junction or a symbolic link to a directory is reported as a
// directory and not as a link.
FileKind kind_of(const HandleAttributes& attributes) {
    if (attributes.attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::directory;
    if (is_name_surrogate(attributes)) return FileKind::link;
    return FileKind::regular;  // any other reparse point is a regular file
}

// A value outside the enumeration falls through to the rename that cannot overwrite a file.
RenameKind rename_kind_of(Replacement replacement) {
    switch (replacement) {
        case Replacement::replace_while_read: return RenameKind::replace_posix;
        case Replacement::replace: return RenameKind::replace;
        case Replacement::no_replace: return RenameKind::no_replace;
    }
    return RenameKind::no_replace;
}

WindowsString join(const WindowsString& directory, const OsString& name) {
    WindowsString path = directory;
    if (!path.ends_with(u'\\')) path += u'\\';
    path += name;
    return path;
}

// Holds no state of its own: what one step leaves for the next lives in the guard, reading and
// temporary handles that the caller passes back in. Paths serve to open files and to name the
// rename target; the checks on open files go through their handles, so they speak of the file that
// was opened even if its name has since come to mean another one.
class Win32FileSystem final : public FileSystem {
public:
    Result<ValidatedPath> validate_path(const OsString& path) override {
        const std::optional<WindowsValidatedPath> validated = validate_windows_path(path);
        // The drive letter exists only when validation succeeded, so the order of the two tests
        // matters. A malformed path and a drive that is not local give the same message.
        if (!validated || !is_local_drive(validated->drive_letter)) return file_failure(messages::redirection);
        WindowsPathSplit split = split_validated_path(*validated);
        return ValidatedPath{validated->full, std::move(split.directory), std::move(split.name)};
    }

    Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard_directory(const ValidatedPath& path,
                                                                           DirectoryCreation creation) override {
        return guard_directory_chain(path.directory, creation);
    }

    // Every reading opening excludes writers through its share mode, so `exclusion` changes nothing.
    Result<std::optional<std::unique_ptr<ReadingHandle>>> open_for_reading(const DirectoryGuard*, const ValidatedPath& path,
                                                                           WriterExclusion) override {
        Win32Handle handle = open_file_for_reading(path.full);
        if (!handle) {
            // The error code belongs to the thread and later calls may overwrite it, so it is read
            // at once. The failed handle is already null here, and destroying it makes no call.
            switch (classify_error(GetLastError())) {
                // A missing file is a success holding an empty optional, which the caller can tell
                // apart from a file that exists but could not be opened.
                case OsErrorClass::not_found: return std::optional<std::unique_ptr<ReadingHandle>>();
                // The open asks that nobody write, so it fails this way while another handle has
                // write access to the file.
                case OsErrorClass::sharing_violation: return file_failure(messages::changed_or_in_use);
                case OsErrorClass::already_exists:
                case OsErrorClass::not_supported:
                case OsErrorClass::other: return file_failure(messages::open_file);
            }
        }
        return std::optional<std::unique_ptr<ReadingHandle>>(std::make_unique<Win32ReadingHandle>(std::move(handle)));
    }

    Result<FileIdentity> identify(const ReadingHandle& file) override {
        const HANDLE handle = win32_of(file);
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(handle, &information)) return file_failure(messages::identify_file);
        // Stricter than kind_of: a reparse point without the surrogate bit counts as regular there
        // but is refused here. A second hard link is refused as well, because a rename over one
        // name would leave the other name on the old contents.
        if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            information.nNumberOfLinks != 1) {
            return file_failure(messages::redirection);
        }
        const std::optional<HandleAttributes> attributes = query_attributes(handle);
        if (!attributes) return file_failure(messages::inspect_file);
        if (kind_of(*attributes) != FileKind::regular) return file_failure(messages::redirection);
        const std::optional<Win32FileId> id = query_file_id(handle);
        if (!id) return file_failure(messages::identify_file);
        // A file id is unique only within its volume, so the two are kept together and neither
        // identifies a file alone.
        FileIdentity identity{.volume = id->volume};
        std::copy(std::begin(id->file_id), std::end(id->file_id), identity.file_id.begin());
        return identity;
    }

    // The handle was opened without following links, so a link reports its own kind and read-only
    // flag, not those of its target. A failed query gives nothing, with no message attached.
    std::optional<FileAttributes> read_attributes(const ReadingHandle& file) override {
        const std::optional<HandleAttributes> attributes = query_attributes(win32_of(file));
        if (!attributes) return std::nullopt;
        return FileAttributes{.kind = kind_of(*attributes),
                              .read_only = (attributes->attributes & FILE_ATTRIBUTE_READONLY) != 0};
    }

    std::optional<std::string> read_whole(const ReadingHandle& file) override { return read_to_end(win32_of(file)); }

    std::optional<bool> holds_exactly(const ReadingHandle& file, std::string_view expected) override {
        // The qualification is needed: inside the class the plain name finds this member, which
        // hides the free function.
        return vellumtide::holds_exactly(win32_of(file), expected);
    }

    // The reading handle's share mode has kept writers out since it was opened.
    Result<void> confirm_writers_excluded(const ReadingHandle&) override { return {}; }

    std::uint32_t process_id() override { return GetCurrentProcessId(); }

    // Write, change-DACL and delete access; read sharing only; a new name only; a reparse point
    // at the name is not followed. The file takes its security from the directory; the DACL of
    // a file it replaces is copied onto it later.
    std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> create_temporary_file(
        const DirectoryGuard&, const ValidatedPath& target, const OsString& name, AccessRuleSource) override {
        // Created in the target's own directory, the file is normally on the same volume, which a
        // rename by handle requires.
        const WindowsString path = join(target.directory, name);
        // Later steps reuse this one handle, so its rights must cover them: GENERIC_WRITE for the
        // contents, WRITE_DAC for copy_access_rules, DELETE for both rename_temporary and discard.
        // A right dropped here would fail only at that later step.
        Win32Handle handle(CreateFileW(as_wide(path), GENERIC_WRITE | WRITE_DAC | DELETE, FILE_SHARE_READ, nullptr,
                                       CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!handle) return std::unexpected(classify_error(GetLastError()));
        return std::make_unique<Win32TemporaryFile>(std::move(handle));
    }

    Result<void> check_location(const TemporaryFileHandle& temporary, const DirectoryGuard& guard) override {
        // The answer is also false when either final path cannot be read, so an unknown location
        // is refused like a wrong one.
        if (!lies_in_directory(win32_of(temporary), win32_of(guard).innermost())) {
            return file_failure(messages::redirection);
        }
        return {};
    }

    Result<void> copy_access_rules(const ReadingHandle& source, const TemporaryFileHandle& temporary) override {
        // GENERIC_READ on the source includes the right to read its DACL, and the temporary file
        // was opened with WRITE_DAC. Run after the rename, this would leave the target for a while
        // with the rules it took from the directory.
        switch (copy_dacl(win32_of(source), win32_of(temporary))) {
            case AccessRuleCopy::copied: return {};
            case AccessRuleCopy::not_read: return file_failure(messages::read_access_rules);
            case AccessRuleCopy::not_applied: return file_failure(messages::preserve_access_rules);
        }
        return file_failure(messages::preserve_access_rules);
    }

    bool write_and_flush(const TemporaryFileHandle& temporary, std::span<const std::string_view> pieces) override {
        return write_all_and_flush(win32_of(temporary), pieces);
    }

    Result<void> recheck_guard(const DirectoryGuard& guard) override { return recheck_directory_chain(win32_of(guard)); }

    std::expected<void, OsErrorClass> rename_temporary(const TemporaryFileHandle& temporary, const DirectoryGuard&,
                                                       const ValidatedPath& target, Replacement replacement) override {
        const RenameKind kind = rename_kind_of(replacement);
        const DWORD code = rename_by_handle(win32_of(temporary), target.full, kind);
        if (code == ERROR_SUCCESS) return {};
        // Only the POSIX rename uses the newer information class, which some systems and file
        // systems lack. It is tested before the general classification so that the caller can tell
        // this case apart and ask again with Replacement::replace.
        if (kind == RenameKind::replace_posix && means_rename_not_supported(code)) {
            return std::unexpected(OsErrorClass::not_supported);
        }
        return std::unexpected(classify_error(code));
    }

    // Marks the file for deletion; it goes when its handle is closed. The result is not needed:
    // nothing else can be done about a file that cannot be removed.
    void discard(TemporaryFileHandle& temporary) override {
        // The record is a single BOOLEAN, hence the size of 1 passed below. The handle follows the
        // file and not its name, so after a successful rename this call would delete the target
        // itself.
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        (void)SetFileInformationByHandle(win32_of(temporary), FileDispositionInfo, &disposition, 1);
    }
};

}  // namespace

FileSystem& platform_file_system() {
    // Built on the first call and shared by all callers, which works because the class has no data
    // members.
    static Win32FileSystem file_system;
    return file_system;
}

}  // namespace vellumtide
