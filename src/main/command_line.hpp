// The command line: arguments to an EditRequest, the usage text, and the run with its exit status.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "edit/edit_error.hpp"
#include "transaction/edit_request.hpp"
#include "transaction/file_system.hpp"

namespace vellumtide {

inline constexpr std::string_view usage_text =
    "vellumtide-config-edit set --format <format> --file <absolute path> --key <pointer> --value-file <absolute "
    "path>\n"
    "vellumtide-config-edit remove --format <format> --file <absolute path> --key <pointer>";

struct HelpRequest {};

// A refused command line: the message and the --file path if it had been accepted by then.
struct UsageError {
    Message message;
    std::optional<OsString> accepted_file;
};

using CommandLine = std::variant<HelpRequest, EditRequest>;

// Reads the arguments after the program name strictly left to right, stopping at the first refusal.
[[nodiscard]] std::expected<CommandLine, UsageError> parse_command_line(std::span<const OsString> arguments);

struct CommandLineOutcome {
    int exit_status = 0;
    std::string standard_output;
    std::string standard_error;
};

// Parses, runs the transaction once, and says what to print and which status to end with.
[[nodiscard]] CommandLineOutcome run_command_line(std::span<const OsString> arguments, FileSystem& file_system);

}  // namespace vellumtide
