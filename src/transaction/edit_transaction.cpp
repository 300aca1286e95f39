// The edit transaction: every step from path validation to the publishing rename, written once
// against the file-system layer.
#include "transaction/edit_transaction.hpp"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "edit/edit_entry.hpp"
#include "transaction/background_verification.hpp"
#include "transaction/temporary_file.hpp"
#include "transaction/transaction_messages.hpp"

namespace vellumtide {
namespace {

using messages::file_error;
using messages::file_failure;

// The configuration file as read at the start. The reading handle stays open to the end (or to
// the fallback rename) and keeps other writers out.
struct Configuration {
    std::unique_ptr<ReadingHandle> reader;
    FileIdentity identity;
    std::string bytes;
};

// No configuration: the file or its directory does not exist.
Result<std::optional<Configuration>> read_configuration(FileSystem& file_system, const DirectoryGuard* guard,
                                                        const ValidatedPath& target) {
    if (guard == nullptr) return std::optional<Configuration>();
    Result<std::optional<std::unique_ptr<ReadingHandle>>> reader =
        file_system.open_for_reading(guard, target, WriterExclusion::take);
    if (!reader) return forward_error(reader);
    if (!reader->has_value()) return std::optional<Configuration>();
    Result<FileIdentity> identity = file_system.identify(***reader);
    if (!identity) return forward_error(identity);
    std::optional<std::string> bytes = file_system.read_whole(***reader);
    if (!bytes) return file_failure(messages::read_file);
    return Configuration{std::move(**reader), *identity, std::move(*bytes)};
}

// Every failure here concerns the value file; the caller puts its path on the error.
Result<std::string> read_regular_value_file(FileSystem& file_system, const OsString& path) {
    Result<ValidatedPath> validated = file_system.validate_path(path);
    if (!validated) return forward_error(validated);
    Result<std::optional<std::unique_ptr<ReadingHandle>>> reader =
        file_system.open_for_reading(nullptr, *validated, WriterExclusion::none);
    if (!reader) return forward_error(reader);
    if (!reader->has_value()) return file_failure(messages::value_missing);
    const ReadingHandle& file = ***reader;
    const std::optional<FileAttributes> attributes = file_system.read_attributes(file);
    if (!attributes) return file_failure(messages::inspect_value);
    switch (attributes->kind) {
        case FileKind::regular:
            break;
        case FileKind::directory:
        case FileKind::link:
        case FileKind::other:
            return file_failure(messages::irregular_value);
    }
    std::optional<std::string> bytes = file_system.read_whole(file);
    if (!bytes) return file_failure(messages::read_value);
    return std::move(*bytes);
}

// The value bytes of a "set"; none for a "remove". The value file is closed before this returns.
Result<std::optional<std::string>> read_value_file(FileSystem& file_system, const std::optional<OsString>& path) {
    if (!path) return std::optional<std::string>();
    Result<std::string> bytes = read_regular_value_file(file_system, *path);
    if (!bytes) {
        bytes.error().path = *path;
        return forward_error(bytes);
    }
    return std::optional<std::string>(std::move(*bytes));
}

Result<std::optional<PreparedEdit>> prepare(const EditRequest& request,
                                            const std::optional<Configuration>& configuration,
                                            const std::optional<std::string>& value) {
    std::optional<std::string_view> configuration_text;
    if (configuration) configuration_text = configuration->bytes;
    std::optional<std::string_view> value_text;
    if (value) value_text = *value;
    Result<std::optional<PreparedEdit>> prepared =
        prepare_edit(request.format, configuration_text, request.key, value_text);
    if (!prepared && prepared.error().input == ErrorInput::value) prepared.error().path = request.value_file;
    return prepared;
}

Result<void> check_writable(FileSystem& file_system, const Configuration& configuration) {
    const std::optional<FileAttributes> attributes = file_system.read_attributes(*configuration.reader);
    if (!attributes) return file_failure(messages::inspect_file);
    if (attributes->read_only) return file_failure(messages::read_only);
    return {};
}

// Opens the configuration again and confirms it is the same file with the same bytes and that no
// writer came in meanwhile. The second reading handle is returned and stays open until the rename.
Result<std::unique_ptr<ReadingHandle>> verify_unchanged(FileSystem& file_system, const DirectoryGuard& guard,
                                                        const ValidatedPath& target,
                                                        const Configuration& configuration) {
    Result<std::optional<std::unique_ptr<ReadingHandle>>> reopened =
        file_system.open_for_reading(&guard, target, WriterExclusion::none);
    if (!reopened) return forward_error(reopened);
    if (!reopened->has_value()) return file_failure(messages::changed_or_in_use);
    std::unique_ptr<ReadingHandle> second_reader = std::move(**reopened);
    Result<FileIdentity> identity = file_system.identify(*second_reader);
    if (!identity) return forward_error(identity);
    if (*identity != configuration.identity) return file_failure(messages::changed_or_in_use);
    const std::optional<bool> same_bytes = file_system.holds_exactly(*second_reader, configuration.bytes);
    if (same_bytes != true) return file_failure(messages::changed_or_in_use);
    Result<void> excluded = file_system.confirm_writers_excluded(*configuration.reader);
    if (!excluded) return forward_error(excluded);
    return second_reader;
}

EditError publication_error(OsErrorClass error) {
    switch (error) {
        case OsErrorClass::already_exists:
        case OsErrorClass::sharing_violation:
            return file_error(messages::changed_or_in_use);
        case OsErrorClass::not_found:
        case OsErrorClass::not_supported:
        case OsErrorClass::other:
            return file_error(messages::publish);
    }
    std::abort();
}

// Renames the temporary file over the configuration file. Where the platform cannot replace a
// file that is still open for reading, the two readers are closed (the second first) and the plain
// replacing rename is made; its outcome decides.
std::expected<void, OsErrorClass> publish_replacing(FileSystem& file_system, const TemporaryFile& temporary,
                                                    const DirectoryGuard& guard, const ValidatedPath& target,
                                                    std::unique_ptr<ReadingHandle>& first_reader,
                                                    std::unique_ptr<ReadingHandle>& second_reader) {
    std::expected<void, OsErrorClass> renamed =
        file_system.rename_temporary(temporary.handle(), guard, target, Replacement::replace_while_read);
    if (renamed || renamed.error() != OsErrorClass::not_supported) return renamed;
    second_reader.reset();
    first_reader.reset();
    return file_system.rename_temporary(temporary.handle(), guard, target, Replacement::replace);
}

// Creates the temporary file beside the configuration file, ready for the new text.
Result<TemporaryFile> prepare_temporary(FileSystem& file_system, const DirectoryGuard& guard,
                                        const ValidatedPath& target,
                                        const std::optional<Configuration>& configuration) {
    if (configuration) {
        Result<void> writable = check_writable(file_system, *configuration);
        if (!writable) return forward_error(writable);
    }
    const AccessRuleSource rules = configuration ? AccessRuleSource::configuration_file : AccessRuleSource::directory;
    Result<TemporaryFile> temporary = TemporaryFile::create(file_system, guard, target, rules);
    if (!temporary) return temporary;
    Result<void> located = file_system.check_location(temporary->handle(), guard);
    if (!located) return forward_error(located);
    if (configuration) {
        Result<void> copied = file_system.copy_access_rules(*configuration->reader, temporary->handle());
        if (!copied) return forward_error(copied);
    }
    return temporary;
}

// Writes the new text into the temporary file and checks that the configuration is unchanged;
// the second reading handle is returned (none for a new file).
Result<std::unique_ptr<ReadingHandle>> write_and_check(FileSystem& file_system, const DirectoryGuard& guard,
                                                       const ValidatedPath& target,
                                                       const std::optional<Configuration>& configuration,
                                                       const TemporaryFile& temporary, const PreparedEdit& edit) {
    const std::string_view pieces[] = {edit.mark, edit.text};
    if (!file_system.write_and_flush(temporary.handle(), pieces)) return file_failure(messages::write_temporary);
    if (!configuration) return std::unique_ptr<ReadingHandle>();
    return verify_unchanged(file_system, guard, target, *configuration);
}

// Writes the new text beside the configuration file and checks that the configuration is
// unchanged while the verification runs, and publishes once all have passed. A failed
// verification is reported before anything the writing met, as if it had run first. The
// temporary file is removed on every failure, and it is removed and closed before the second
// reader is closed: the two are declared in the reverse order of their release.
Result<void> write_and_publish(FileSystem& file_system, const DirectoryGuard& guard, const ValidatedPath& target,
                               std::optional<Configuration>& configuration, PreparedEdit& edit) {
    Result<std::unique_ptr<ReadingHandle>> second_reader{nullptr};
    Result<TemporaryFile> temporary = prepare_temporary(file_system, guard, target, configuration);
    // Started only once the temporary file exists: while a layer creates and notes it, the signals
    // that end the process are held off in this thread, and no other thread may take them then.
    BackgroundVerification verification(std::move(edit.verification), edit.text);
    if (temporary) second_reader = write_and_check(file_system, guard, target, configuration, *temporary, edit);
    Result<void> verified = verification.wait();
    if (!verified) return verified;
    if (!temporary) return forward_error(temporary);
    if (!second_reader) return forward_error(second_reader);

    Result<void> guarded = file_system.recheck_guard(guard);
    if (!guarded) return guarded;

    const std::expected<void, OsErrorClass> published =
        configuration ? publish_replacing(file_system, *temporary, guard, target, configuration->reader, *second_reader)
                      : file_system.rename_temporary(temporary->handle(), guard, target, Replacement::no_replace);
    if (!published) return std::unexpected(publication_error(published.error()));
    temporary->keep();
    return {};
}

Result<void> run_transaction_steps(const EditRequest& request, FileSystem& file_system) {
    Result<ValidatedPath> target = file_system.validate_path(request.file);
    if (!target) return forward_error(target);
    // Declared before the guard, so that the guard's handles are closed before the first reader.
    std::optional<Configuration> configuration;
    Result<std::optional<std::unique_ptr<DirectoryGuard>>> guard =
        file_system.guard_directory(*target, DirectoryCreation::no);
    if (!guard) return forward_error(guard);
    Result<std::optional<Configuration>> read =
        read_configuration(file_system, guard->has_value() ? guard->value().get() : nullptr, *target);
    if (!read) return forward_error(read);
    configuration = std::move(*read);
    Result<std::optional<std::string>> value = read_value_file(file_system, request.value_file);
    if (!value) return forward_error(value);

    Result<std::optional<PreparedEdit>> prepared = prepare(request, configuration, *value);
    if (!prepared) return forward_error(prepared);
    if (!prepared->has_value()) return {};  // nothing is written and no directory is created
    PreparedEdit& edit = **prepared;

    if (!guard->has_value()) {
        // Directories are made only for an edit that has passed its verification.
        Result<void> verified = edit.verification(edit.text);
        if (!verified) return verified;
        edit.verification = already_verified();
        guard = file_system.guard_directory(*target, DirectoryCreation::yes);
        if (!guard) return forward_error(guard);
        if (!guard->has_value()) std::abort();  // a guard with creation always holds the directory
    }
    return write_and_publish(file_system, ***guard, *target, configuration, edit);
}

}  // namespace

Result<void> run_edit_transaction(const EditRequest& request, FileSystem& file_system) {
    // An allocation that fails anywhere in the steps unwinds through their owners, which close
    // every handle and remove the temporary file, and ends here with nothing published.
    try {
        return run_transaction_steps(request, file_system);
    } catch (const std::bad_alloc&) {
        return file_failure(messages::out_of_memory);
    }
}

}  // namespace vellumtide
