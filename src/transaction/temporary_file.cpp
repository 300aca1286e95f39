// Naming, creation and removal of the temporary file.
#include "transaction/temporary_file.hpp"

#include <atomic>
#include <charconv>
#include <string_view>

#include "transaction/transaction_messages.hpp"

namespace vellumtide {
namespace {

// The only state shared across the process: every creation attempt takes the next number.
std::atomic<std::uint32_t> attempt_counter{0};

// A std::uint32_t has at most 10 decimal digits (4294967295), so to_chars always fits in the 16
// characters. It writes no terminator, hence the append stops at end.ptr.
void append_decimal(OsString& name, std::uint32_t number) {
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    name.append(digits, end.ptr);
}

// Converts char by char to the element type of OsString, which is right only for ASCII text, where
// one byte is one character.
void append_ascii(OsString& name, std::string_view text) { name.append(text.begin(), text.end()); }

}  // namespace

OsString temporary_file_name(std::uint32_t process_id, std::uint32_t attempt) {
    OsString name;
    append_ascii(name, ".vellumtide-config-");
    append_decimal(name, process_id);
    append_ascii(name, "-");
    append_decimal(name, attempt);
    append_ascii(name, ".tmp");
    return name;
}

Result<TemporaryFile> TemporaryFile::create(FileSystem& file_system, const DirectoryGuard& guard,
                                            const ValidatedPath& target, AccessRuleSource rules) {
    const std::uint32_t process_id = file_system.process_id();
    for (;;) {
        // The atomic increment gives concurrent calls different numbers, so threads of one process
        // do not compete for a name until the 32-bit counter wraps.
        const std::uint32_t attempt = attempt_counter.fetch_add(1);
        std::expected<std::unique_ptr<TemporaryFileHandle>, OsErrorClass> created =
            file_system.create_temporary_file(guard, target, temporary_file_name(process_id, attempt), rules);
        if (created) return TemporaryFile(file_system, std::move(*created));
        switch (created.error()) {
            case OsErrorClass::already_exists:
                continue;  // a leftover or another run holds this name; it stays untouched
            // Only a taken name is worth another number; these classes would make the loop spin,
            // so they end it.
            case OsErrorClass::not_found:
            case OsErrorClass::sharing_violation:
            case OsErrorClass::not_supported:
            case OsErrorClass::other:
                return std::unexpected(messages::file_error(messages::create_temporary));
        }
    }
}

TemporaryFile::~TemporaryFile() {
    // The defaulted move copies file_system_ and keep_ but empties handle_, so the null handle
    // alone marks the object that no longer owns the file.
    if (handle_ == nullptr) return;  // moved from
    switch (keep_) {
        case Keep::yes:
            return;
        case Keep::no:
            // Runs while the handle is still open; handle_ itself is destroyed after this body.
            file_system_->discard(*handle_);
            return;
    }
}

}  // namespace vellumtide
