// The fixed messages of the configuration file transaction and its platform layers, spelled once.
#pragma once

#include <expected>

#include "edit/edit_error.hpp"

namespace vellumtide::messages {

inline constexpr Message redirection = "configuration path uses an unsupported Windows destination or redirection";
inline constexpr Message changed_or_in_use = "configuration changed or is in use";
inline constexpr Message open_directory = "could not open configuration directory";
inline constexpr Message create_directory = "could not create configuration directory";
inline constexpr Message inspect_directory = "could not inspect configuration directory";
inline constexpr Message open_file = "could not open configuration file";
inline constexpr Message identify_file = "could not identify configuration file";
inline constexpr Message inspect_file = "could not inspect configuration file";
inline constexpr Message read_file = "could not read configuration file";
inline constexpr Message value_missing = "value file is missing";
inline constexpr Message inspect_value = "could not inspect value file";
inline constexpr Message irregular_value = "expected a regular value file";
inline constexpr Message read_value = "could not read value file";
inline constexpr Message read_only = "configuration file is read-only";
inline constexpr Message create_temporary = "could not create temporary configuration file";
inline constexpr Message read_access_rules = "could not read configuration access rules";
inline constexpr Message preserve_access_rules = "could not preserve configuration access rules";
inline constexpr Message write_temporary = "could not write temporary configuration file";
inline constexpr Message publish = "could not publish configuration file";
inline constexpr Message out_of_memory = "not enough memory";

// A failure of this subsystem: plain, about the configuration, with no path of its own.
[[nodiscard]] inline EditError file_error(Message message) {
    return EditError::plain(message, ErrorInput::configuration);
}

// The same failure as the unexpected outcome of an operation.
[[nodiscard]] inline std::unexpected<EditError> file_failure(Message message) {
    return std::unexpected(file_error(message));
}

}  // namespace vellumtide::messages
