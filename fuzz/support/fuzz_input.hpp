// How an edit target reads its input: a flags byte, then the configuration, the key pointer and
// the value, separated by NUL bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vellumtide::fuzz {

struct EditInput {
    bool remove = false;
    std::optional<std::string_view> configuration;  // absent: the file does not exist
    std::string_view key_text;
    std::string_view value;  // used only by a "set"
};

// Flags: bit 0 asks for a "remove", bit 1 for a configuration file that does not exist.
// Missing parts are empty.
[[nodiscard]] inline EditInput split_edit_input(const std::uint8_t* data, std::size_t size) {
    EditInput input;
    if (size == 0) return input;
    input.remove = (data[0] & 1) != 0;
    const bool absent = (data[0] & 2) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto take_part = [&rest]() {
        const std::size_t end = rest.find('\0');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        return part;
    };
    const std::string_view configuration = take_part();
    if (!absent) input.configuration = configuration;
    input.key_text = take_part();
    input.value = rest;
    return input;
}

// Ends the process with a message on standard error: an invariant of the edit was broken.
[[noreturn]] void report_broken_invariant(const char* what);

}  // namespace vellumtide::fuzz
