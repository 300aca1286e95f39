// A small JSON reader for the expected files of the TOML conformance suite (objects, arrays
// and strings are all they hold), and the suite's rules for comparing two decoded documents.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumtide::test {

struct JsonValue {
    enum class Kind { object, array, string } kind = Kind::string;
    std::string text;                // strings
    std::vector<std::string> keys;   // objects: keys[i] names elements[i]
    std::vector<JsonValue> elements; // arrays and objects
};

// Parses a whole JSON text of objects, arrays and strings; none when it is not one.
[[nodiscard]] std::optional<JsonValue> read_json(std::string_view text);

// Compares as the suite does: tagged values by type, floats as doubles (any NaN matches any
// NaN), booleans without case, dates and times as points in time to the millisecond. On a
// mismatch, `where` names the place.
[[nodiscard]] bool tagged_json_equal(const JsonValue& expected, const JsonValue& actual, std::string& where);

}  // namespace vellumtide::test
