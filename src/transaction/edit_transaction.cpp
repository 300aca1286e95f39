// The edit transaction: every step from path validation to the publishing rename, written once
// against the file-system layer.
#include "transaction/edit_transaction.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

#include "edit/edit_entry.hpp"
#include "transaction/temporary_file.hpp"

namespace vellumtide {
namespace {

constexpr Message changed_or_in_use = "configuration changed or is in use";

EditError configuration_error(Message message) { return EditError::plain(message, ErrorInput::configuration); }

// The configuration file as read at the start. The reading handle stays open to the end and
// keeps other writers out.
struct Configuration {
    UniqueHandle reader;
    FileIdentity identity;
    std::string bytes;
};

// No configuration: the file or its directory does not exist.
Result<std::optional<Configuration>> read_configuration(FileSystem& file_system, const UniqueHandle* guard,
                                                        const ValidatedPath& target) {
    if (guard == nullptr) return std::optional<Configuration>();
    Result<std::optional<UniqueHandle>> reader = file_system.open_for_reading(guard, target, WriterExclusion::take);
    if (!reader) return forward_error(reader);
    if (!reader->has_value()) return std::optional<Configuration>();
    Result<FileIdentity> identity = file_system.identify(**reader);
    if (!identity) return forward_error(identity);
    std::optional<std::string> bytes = file_system.read_whole(**reader);
    if (!bytes) return std::unexpected(configuration_error("could not read configuration file"));
    return Configuration{std::move(**reader), *identity, std::move(*bytes)};
}

// Every failure here concerns the value file; the caller puts its path on the error.
Result<std::string> read_regular_value_file(FileSystem& file_system, const OsString& path) {
    Result<ValidatedPath> validated = file_system.validate_path(path);
    if (!validated) return forward_error(validated);
    Result<std::optional<UniqueHandle>> reader = file_system.open_for_reading(nullptr, *validated, WriterExclusion::none);
    if (!reader) return forward_error(reader);
    if (!reader->has_value()) return std::unexpected(configuration_error("value file is missing"));
    const std::optional<FileAttributes> attributes = file_system.read_attributes(**reader);
    if (!attributes) return std::unexpected(configuration_error("could not inspect value file"));
    switch (attributes->kind) {
        case FileKind::regular:
            break;
        case FileKind::directory:
        case FileKind::link:
        case FileKind::other:
            return std::unexpected(configuration_error("expected a regular value file"));
    }
    std::optional<std::string> bytes = file_system.read_whole(**reader);
    if (!bytes) return std::unexpected(configuration_error("could not read value file"));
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

Result<EditOutcome> run_edit(const EditRequest& request, const std::optional<Configuration>& configuration,
                             const std::optional<std::string>& value) {
    std::optional<std::string_view> configuration_text;
    if (configuration) configuration_text = configuration->bytes;
    std::optional<std::string_view> value_text;
    if (value) value_text = *value;
    Result<EditOutcome> outcome = run_edit_entry(request.format, configuration_text, request.key, value_text);
    if (!outcome && outcome.error().input == ErrorInput::value) outcome.error().path = request.value_file;
    return outcome;
}

Result<void> check_writable(FileSystem& file_system, const Configuration& configuration) {
    const std::optional<FileAttributes> attributes = file_system.read_attributes(configuration.reader);
    if (!attributes) return std::unexpected(configuration_error("could not inspect configuration file"));
    if (attributes->read_only) return std::unexpected(configuration_error("configuration file is read-only"));
    return {};
}

// Opens the configuration again and confirms it is the same file with the same bytes. The second
// reading handle is left in `second_reader` and stays open until the rename.
Result<void> verify_unchanged(FileSystem& file_system, const UniqueHandle& guard, const ValidatedPath& target,
                              const Configuration& configuration, UniqueHandle& second_reader) {
    Result<std::optional<UniqueHandle>> reopened = file_system.open_for_reading(&guard, target, WriterExclusion::none);
    if (!reopened) return forward_error(reopened);
    if (!reopened->has_value()) return std::unexpected(configuration_error(changed_or_in_use));
    second_reader = std::move(**reopened);
    Result<FileIdentity> identity = file_system.identify(second_reader);
    if (!identity) return forward_error(identity);
    if (*identity != configuration.identity) return std::unexpected(configuration_error(changed_or_in_use));
    const std::optional<bool> same_bytes = file_system.holds_exactly(second_reader, configuration.bytes);
    if (same_bytes != true) return std::unexpected(configuration_error(changed_or_in_use));
    return {};
}

EditError publication_error(OsErrorClass error) {
    switch (error) {
        case OsErrorClass::already_exists:
        case OsErrorClass::sharing_violation:
            return configuration_error(changed_or_in_use);
        case OsErrorClass::not_found:
        case OsErrorClass::other:
            return configuration_error("could not publish configuration file");
    }
    std::abort();
}

// Writes the new text beside the configuration file and renames it over the file, or to the
// file's name when there was none. The temporary file is removed on every failure.
Result<void> write_and_publish(FileSystem& file_system, const UniqueHandle& guard, const ValidatedPath& target,
                               std::optional<Configuration>& configuration, std::string_view text) {
    if (configuration) {
        Result<void> writable = check_writable(file_system, *configuration);
        if (!writable) return writable;
    }
    const AccessRuleSource rules = configuration ? AccessRuleSource::configuration_file : AccessRuleSource::directory;
    Result<TemporaryFile> temporary = TemporaryFile::create(file_system, guard, target, rules);
    if (!temporary) return forward_error(temporary);
    Result<void> located = file_system.check_location(temporary->handle(), guard);
    if (!located) return located;
    if (configuration) {
        Result<void> copied = file_system.copy_access_rules(configuration->reader, temporary->handle());
        if (!copied) return copied;
    }
    if (!file_system.write_and_flush(temporary->handle(), text)) {
        return std::unexpected(configuration_error("could not write temporary configuration file"));
    }

    UniqueHandle second_reader;
    if (configuration) {
        Result<void> unchanged = verify_unchanged(file_system, guard, target, *configuration, second_reader);
        if (!unchanged) return unchanged;
    }
    Result<void> guarded = file_system.recheck_guard(guard);
    if (!guarded) return guarded;

    UniqueHandle no_reader;
    const Publication publication{
        .temporary = temporary->handle(),
        .guard = guard,
        .target = target,
        .replacement = configuration ? Replacement::replace_existing : Replacement::no_replace,
        .first_reader = configuration ? configuration->reader : no_reader,
        .second_reader = second_reader,
    };
    const std::expected<void, OsErrorClass> published = file_system.publish(publication);
    if (!published) return std::unexpected(publication_error(published.error()));
    temporary->keep();
    return {};
}

}  // namespace

Result<void> run_edit_transaction(const EditRequest& request, FileSystem& file_system) {
    Result<ValidatedPath> target = file_system.validate_path(request.file);
    if (!target) return forward_error(target);
    Result<std::optional<UniqueHandle>> guard = file_system.guard_directory(*target, DirectoryCreation::no);
    if (!guard) return forward_error(guard);
    Result<std::optional<Configuration>> configuration =
        read_configuration(file_system, guard->has_value() ? &**guard : nullptr, *target);
    if (!configuration) return forward_error(configuration);
    Result<std::optional<std::string>> value = read_value_file(file_system, request.value_file);
    if (!value) return forward_error(value);

    Result<EditOutcome> outcome = run_edit(request, *configuration, *value);
    if (!outcome) return forward_error(outcome);
    if (!outcome->changed) return {};  // nothing is written and no directory is created

    if (!guard->has_value()) {
        guard = file_system.guard_directory(*target, DirectoryCreation::yes);
        if (!guard) return forward_error(guard);
        if (!guard->has_value()) std::abort();  // a guard with creation always holds the directory
    }
    return write_and_publish(file_system, **guard, *target, *configuration, *outcome->changed);
}

}  // namespace vellumtide
