// Fuzz target: the command line (arguments separated by NUL bytes) and the key pointer (the whole
// input as one --key text).
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "main/command_line.hpp"
#include "main/parse_key_pointer.hpp"
#include "support/fuzz_input.hpp"

namespace vellumtide::fuzz {
namespace {

// Gives the same input to two parsers and checks what each accepts. A refused command line must
// carry a known message, while a refused key pointer simply ends its check. Accepted results must
// keep the promises the rest of the program can build on, such as absolute paths and a key with at
// least one segment. The two checks share no state.
constexpr std::array<std::string_view, 9> usage_messages = {
    "expected set or remove", "unknown or repeated option", "invalid key pointer",
    "unsupported format",     "missing option value",       "missing --format",
    "missing --file",         "missing --key",              "file paths must be absolute",
};

// Each NUL separates two arguments, and empty ones are kept: "a", NUL, NUL, "b" gives "a", "" and
// "b", and a trailing NUL adds an empty last argument. Only an empty text gives no arguments.
std::vector<OsString> split_arguments(std::string_view text) {
    std::vector<OsString> arguments;
    if (text.empty()) return arguments;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\0', start);
        // For the last argument end is npos, and the oversized length makes substr take the rest.
        // After a trailing NUL start equals the text's size, which substr still accepts.
        arguments.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return arguments;
        start = end + 1;
    }
}

void check_command_line(std::string_view text) {
    const std::vector<OsString> arguments = split_arguments(text);
    const auto parsed = parse_command_line(arguments);
    if (!parsed) {
        const std::string_view message = parsed.error().message.text();
        if (std::find(usage_messages.begin(), usage_messages.end(), message) == usage_messages.end()) {
            report_broken_invariant("a refused command line carries a message outside the fixed list");
        }
        return;
    }
    if (std::holds_alternative<HelpRequest>(*parsed)) {
        if (arguments.size() != 1 || arguments[0] != "--help") report_broken_invariant("help without --help alone");
        return;
    }
    // Help has returned by now; std::get would throw on it.
    const EditRequest& request = std::get<EditRequest>(*parsed);
    if (request.key.empty()) report_broken_invariant("an accepted key pointer has no segment");
    if (!request.file.starts_with('/')) report_broken_invariant("an accepted --file is not absolute");
    if ((request.operation == Operation::set) != request.value_file.has_value()) {
        report_broken_invariant("a value file given to a remove, or missing from a set");
    }
    if (request.value_file && !request.value_file->starts_with('/')) {
        report_broken_invariant("an accepted --value-file is not absolute");
    }
}

// A parsed pointer written out again gives the text it came from: the syntax has one spelling.
void check_key_pointer(std::string_view text) {
    const std::optional<KeyPointer> key = parse_key_pointer(text);
    if (!key) return;
    if (key->empty()) report_broken_invariant("a parsed key pointer has no segment");
    std::string written;
    for (const std::string& segment : *key) {
        written += '/';
        for (const char c : segment) {
            // Each character is escaped once, so an added "~" is not escaped again: the segment
            // a/~b is written as /a~1~0b.
            if (c == '~') written += "~0";
            else if (c == '/') written += "~1";
            else written += c;
        }
    }
    // This catches a parser that accepts a second spelling. If "a" were read as the segment a, it
    // would be written back as "/a" and differ.
    if (written != text) report_broken_invariant("a key pointer does not write back to its text");
}

}  // namespace
}  // namespace vellumtide::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vellumtide::fuzz::check_command_line(text);
    vellumtide::fuzz::check_key_pointer(text);
    return 0;
}
