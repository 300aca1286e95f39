// Command-line parsing in the fixed order of its refusals, and the mapping of results to output.
#include "main/command_line.hpp"

#include "main/error_display.hpp"
#include "main/os_arguments.hpp"
#include "main/parse_key_pointer.hpp"
#include "transaction/edit_transaction.hpp"

namespace vellumtide {
namespace {

// Names match exactly, so `JSON` is refused.
std::optional<Format> parse_format(std::string_view name) {
    if (name == "json") return Format::json;
    if (name == "jsonc") return Format::jsonc;
    if (name == "toml") return Format::toml;
    if (name == "yaml") return Format::yaml;
    return std::nullopt;
}

std::optional<Operation> parse_operation(const OsString& argument) {
    const std::optional<std::string> text = os_string_to_utf8(argument);
    // An argument that does not convert leaves the optional empty, which equals neither name.
    if (text == "set") return Operation::set;
    if (text == "remove") return Operation::remove;
    return std::nullopt;
}

// The options read so far; `file` is what a refusal shows in front of its message.
struct OptionsSeen {
    std::optional<OsString> file;
    std::optional<KeyPointer> key;
    std::optional<OsString> value_file;
    std::optional<Format> format;
};

// Collects options one pair at a time. Each is accepted only while its slot in seen_ is empty, so
// a repeated option falls through to the same refusal as an unknown one.
class OptionReader {
public:
    explicit OptionReader(Operation operation) : operation_(operation) {}

    // Takes one (name, value) pair, or refuses it.
    std::optional<Message> read(const OsString& name_argument, const OsString& value) {
        const std::optional<std::string> name = os_string_to_utf8(name_argument);
        if (!name) return Message("unknown or repeated option");
        if (*name == "--file" && !seen_.file) {
            // Stored unchecked; whether the path is absolute is tested in check_complete, once all
            // pairs are in.
            seen_.file = value;
            return std::nullopt;
        }
        if (*name == "--key" && !seen_.key) return read_key(value);
        // For a remove this condition fails, so --value-file is refused there as an unknown
        // option.
        if (*name == "--value-file" && operation_ == Operation::set && !seen_.value_file) {
            seen_.value_file = value;
            return std::nullopt;
        }
        if (*name == "--format" && !seen_.format) return read_format(value);
        return Message("unknown or repeated option");
    }

    const OptionsSeen& seen() const { return seen_; }

private:
    std::optional<Message> read_key(const OsString& value) {
        const std::optional<std::string> text = os_string_to_utf8(value);
        // The slot was empty on entry, so after a failed conversion or a failed parse it still is,
        // and the one test below covers both.
        if (text) seen_.key = parse_key_pointer(*text);
        if (!seen_.key) return Message("invalid key pointer");
        return std::nullopt;
    }

    std::optional<Message> read_format(const OsString& value) {
        const std::optional<std::string> text = os_string_to_utf8(value);
        // Works as in read_key: the slot stays empty on either failure.
        if (text) seen_.format = parse_format(*text);
        if (!seen_.format) return Message("unsupported format");
        return std::nullopt;
    }

    Operation operation_;
    OptionsSeen seen_;
};

// The completeness checks, after every pair has been read, in their fixed order.
std::optional<Message> check_complete(const OptionsSeen& seen, Operation operation, bool dangling_argument) {
    // An odd argument count means that the last option name has no value. It outranks the missing
    // options below, since it may be one of them.
    if (dangling_argument) return Message("missing option value");
    if (operation == Operation::set && !seen.value_file) return Message("missing option value");
    if (!seen.format) return Message("missing --format");
    if (!seen.file) return Message("missing --file");
    if (!seen.key) return Message("missing --key");
    // Paths are judged last, so a relative path is reported only when nothing is missing.
    if (!is_absolute_path(*seen.file)) return Message("file paths must be absolute");
    if (seen.value_file && !is_absolute_path(*seen.value_file)) return Message("file paths must be absolute");
    return std::nullopt;
}

std::expected<CommandLine, UsageError> parse_edit_request(Operation operation, std::span<const OsString> options) {
    OptionReader reader(operation);
    const bool dangling_argument = options.size() % 2 == 1;
    // Stops before an unpaired last argument. With `--file /a --key` the first pair is read and
    // `--key` is left for check_complete, while a bad pair earlier in the list is refused first.
    for (std::size_t i = 0; i + 1 < options.size(); i += 2) {
        if (std::optional<Message> refusal = reader.read(options[i], options[i + 1])) {
            // The file is the one accepted before the refusal: for `--file /a --file /b` the error
            // line shows /a, and for a bad option ahead of --file it shows no path.
            return std::unexpected(UsageError{*refusal, reader.seen().file});
        }
    }
    const OptionsSeen& seen = reader.seen();
    if (std::optional<Message> refusal = check_complete(seen, operation, dangling_argument)) {
        return std::unexpected(UsageError{*refusal, seen.file});
    }
    // check_complete has established that format, file and key hold values, so they can be
    // dereferenced. The value file is passed on as an optional, because a remove has none.
    return EditRequest{
        .operation = operation,
        .format = *seen.format,
        .file = *seen.file,
        .key = *seen.key,
        .value_file = seen.value_file,
    };
}

}  // namespace

std::expected<CommandLine, UsageError> parse_command_line(std::span<const OsString> arguments) {
    // Help is recognised only as the sole argument; `--help set` is refused like any other unknown
    // operation.
    if (arguments.size() == 1 && os_string_to_utf8(arguments[0]) == "--help") {
        return HelpRequest{};
    }
    const std::optional<Operation> operation =
        arguments.empty() ? std::nullopt : parse_operation(arguments.front());
    if (!operation) return std::unexpected(UsageError{"expected set or remove", std::nullopt});
    return parse_edit_request(*operation, arguments.subspan(1));
}

// Exit status 2 means that the command line was refused and no transaction ran, 1 that the
// transaction failed, and 0 success or help. A successful edit prints nothing.
CommandLineOutcome run_command_line(std::span<const OsString> arguments, FileSystem& file_system) {
    std::expected<CommandLine, UsageError> command_line = parse_command_line(arguments);
    if (!command_line) {
        const EditError error = EditError::plain(command_line.error().message, ErrorInput::configuration);
        return {.exit_status = 2,
                .standard_error = format_error_line(error, command_line.error().accepted_file) +
                                  std::string(usage_text) + "\n"};
    }
    if (std::holds_alternative<HelpRequest>(*command_line)) {
        return {.exit_status = 0, .standard_output = std::string(usage_text) + "\n"};
    }
    // The variant has just two alternatives and help has returned above, so this get cannot throw.
    const EditRequest& request = std::get<EditRequest>(*command_line);
    const Result<void> done = run_edit_transaction(request, file_system);
    if (done) return {.exit_status = 0};
    // A path carried by the error takes precedence over the edited file, so a failure can name
    // another file, such as the value file.
    const OsString& shown_path = done.error().path ? *done.error().path : request.file;
    return {.exit_status = 1, .standard_error = format_error_line(done.error(), shown_path)};
}

}  // namespace vellumtide
