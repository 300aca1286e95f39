// Chooses the scanner of a scalar by its first characters.
#include "edit/toml/toml_scalar.hpp"

#include "edit/toml/toml_datetime.hpp"
#include "edit/toml/toml_number.hpp"
#include "edit/toml/toml_string.hpp"

namespace vellumtide::toml_detail {
namespace {

Scan<ScalarScan> scan_string_value(std::string_view text, std::size_t pos, StringPool& strings, std::string& scratch) {
    scratch.clear();
    const Scan<StringScan> scanned = scan_toml_string(text, pos, MultiLineStrings::allowed, scratch);
    if (!scanned) return std::unexpected(scanned.error());
    std::string_view decoded = scanned->source;
    switch (scanned->decoded_in) {
        case DecodedIn::source:
            break;
        case DecodedIn::buffer:
            decoded = strings.store(std::string_view(scratch).substr(scanned->buffer_start));
            break;
    }
    ScalarScan result{.end = scanned->end};
    result.node.kind = TomlValueKind::string;
    result.node.string = {decoded.data(), static_cast<std::uint32_t>(decoded.size())};
    return result;
}

Scan<ScalarScan> scan_word(std::string_view text, std::size_t pos, std::string_view word, bool value) {
    if (text.substr(pos, word.size()) != word) return refuse_at(pos);
    ScalarScan result{.end = pos + word.size()};
    result.node.kind = TomlValueKind::boolean;
    result.node.boolean = value;
    return result;
}

Scan<ScalarScan> scan_number_value(std::string_view text, std::size_t pos, std::string& scratch) {
    const Scan<NumberScan> number = scan_toml_number(text, pos, scratch);
    if (!number) return std::unexpected(number.error());
    ScalarScan result{.end = number->end};
    switch (number->kind) {
        case NumberKind::integer:
            result.node.kind = TomlValueKind::integer;
            result.node.integer = number->integer;
            break;
        case NumberKind::floating:
            result.node.kind = TomlValueKind::floating;
            result.node.floating = number->floating;
            break;
    }
    return result;
}

Scan<ScalarScan> scan_datetime_value(std::string_view text, std::size_t pos) {
    const Scan<DatetimeScan> datetime = scan_toml_datetime(text, pos);
    if (!datetime) return std::unexpected(datetime.error());
    ScalarScan result{.end = datetime->end};
    result.node.kind = TomlValueKind::datetime;
    result.node.datetime = datetime->value;
    return result;
}

}  // namespace

Scan<ScalarScan> scan_toml_scalar(std::string_view text, std::size_t pos, StringPool& strings, std::string& scratch) {
    const char c = char_at(text, pos);
    if (pos >= text.size()) return refuse_at(pos);
    switch (c) {
        case '"':
        case '\'':
            return scan_string_value(text, pos, strings, scratch);
        case 't':
            return scan_word(text, pos, "true", true);
        case 'f':
            return scan_word(text, pos, "false", false);
        case 'i':
        case 'n':
        case '+':
        case '-':
            return scan_number_value(text, pos, scratch);
        default:
            break;
    }
    if (!is_digit(c)) return refuse_at(pos);
    if (starts_datetime(text, pos)) return scan_datetime_value(text, pos);
    return scan_number_value(text, pos, scratch);
}

}  // namespace vellumtide::toml_detail
