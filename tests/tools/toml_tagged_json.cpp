// Tagged JSON of a document, written with an explicit stack so that depth costs no stack.
#include "toml_tagged_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vellumtide {
namespace {

// Walks a parsed document and builds its JSON in one string. toml_tagged_json keeps a stack of
// open tables and arrays, asks next_member for the next child of the top one, and either opens
// that child as a new level or writes it at once through append_scalar. The cursors on the stack
// remember the place in each level, so a parent goes on where it stopped once a child is closed.
// Scalar texts and keys both pass through this function for quoting.
void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters; as unsigned values they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out.append(escape);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

// Pads with zeros on the left up to width and does not cut longer numbers: 7 with width 2 gives
// "07". The buffer holds any long long.
void append_number(std::string& out, long long value, int width) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%0*lld", width, value);
    out.append(digits);
}

std::string format_float(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char digits[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // at most 24 characters, so the buffer cannot run out. 1.0 becomes "1".
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

struct TaggedDatetime {
    const char* type;
    std::string text;
};

// Writes the parts that are present, in the order date, time, offset, and derives the type name
// from the same parts.
TaggedDatetime format_datetime(const TomlDatetime& datetime) {
    std::string text;
    if (datetime.date) {
        append_number(text, datetime.date->year, 4);
        text.push_back('-');
        append_number(text, datetime.date->month, 2);
        text.push_back('-');
        append_number(text, datetime.date->day, 2);
    }
    if (datetime.time) {
        if (datetime.date) text.push_back('T');
        append_number(text, datetime.time->hour, 2);
        text.push_back(':');
        append_number(text, datetime.time->minute, 2);
        text.push_back(':');
        // A time given without seconds is written with 00.
        append_number(text, datetime.time->second.value_or(0), 2);
        if (datetime.time->nanosecond) {
            std::string fraction;
            // Nine digits keep the leading zeros that give the fraction its size; trailing zeros
            // are then dropped, but one digit stays. 120000000 becomes .12, 120 becomes .00000012
            // and 0 becomes .0.
            append_number(fraction, *datetime.time->nanosecond, 9);
            while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
            text.push_back('.');
            text.append(fraction);
        }
    }
    if (datetime.offset) {
        switch (datetime.offset->kind) {
            case TomlOffsetKind::zulu:
                text.push_back('Z');
                break;
            case TomlOffsetKind::minutes: {
                const int minutes = datetime.offset->minutes;
                // The sign is written apart from the digits because the hours alone can lose it:
                // -30 gives 0 hours and must become -00:30. -90 becomes -01:30.
                text.push_back(minutes < 0 ? '-' : '+');
                append_number(text, std::abs(minutes) / 60, 2);
                text.push_back(':');
                append_number(text, std::abs(minutes) % 60, 2);
                break;
            }
        }
    }
    // The offset is tested first, since a value with an offset would otherwise match
    // datetime-local.
    const char* type = datetime.offset ? "datetime"
                       : datetime.date && datetime.time ? "datetime-local"
                       : datetime.date                  ? "date-local"
                                                        : "time-local";
    return {type, std::move(text)};
}

void append_tagged(std::string& out, const char* type, std::string_view value) {
    out.append("{\"type\":\"");
    out.append(type);
    out.append("\",\"value\":");
    append_json_string(out, value);
    out.push_back('}');
}

void append_scalar(std::string& out, const TomlValue& value) {
    switch (value.kind()) {
        case TomlValueKind::string:
            append_tagged(out, "string", value.as_string());
            return;
        case TomlValueKind::integer:
            append_tagged(out, "integer", std::to_string(value.as_integer()));
            return;
        case TomlValueKind::floating:
            append_tagged(out, "float", format_float(value.as_float()));
            return;
        case TomlValueKind::boolean:
            append_tagged(out, "bool", value.as_boolean() ? "true" : "false");
            return;
        case TomlValueKind::datetime: {
            const TaggedDatetime tagged = format_datetime(value.as_datetime());
            append_tagged(out, tagged.type, tagged.text);
            return;
        }
        // Not reached from toml_tagged_json, which opens these kinds as new levels.
        case TomlValueKind::array:
        case TomlValueKind::inline_table:
            return;
    }
}

// An object or array being written: the cursor over its remaining members.
struct OpenValue {
    // Just the pair that matches kind is set; the other stays value-initialized and must not be
    // read.
    TomlNodeRange<TomlEntry>::iterator next_entry;
    TomlNodeRange<TomlEntry>::iterator end_entry;
    TomlValue::ElementRange::iterator next_element;
    TomlValue::ElementRange::iterator end_element;
    TomlValueKind kind;
    bool first = true;
};

// Writes the opening bracket; the closing one is written by toml_tagged_json when the cursor
// reaches its end.
OpenValue open_value(std::string& out, const TomlValue& value) {
    if (value.kind() == TomlValueKind::array) {
        out.push_back('[');
        // The range ends with this call while its iterators live on in the stack, so they must not
        // depend on the range object.
        const TomlValue::ElementRange elements = value.elements();
        return OpenValue{.next_element = elements.begin(), .end_element = elements.end(), .kind = TomlValueKind::array};
    }
    out.push_back('{');
    const TomlNodeRange<TomlEntry> entries = value.as_table().entries();
    return OpenValue{.next_entry = entries.begin(), .end_entry = entries.end(), .kind = TomlValueKind::inline_table};
}

// The next member of `open` to write, with its key written already; none when it is done.
std::optional<TomlValue> next_member(std::string& out, OpenValue& open) {
    if (open.kind == TomlValueKind::array) {
        if (open.next_element == open.end_element) return std::nullopt;
        if (!open.first) out.push_back(',');
        open.first = false;
        return *open.next_element++;
    }
    while (open.next_entry != open.end_entry) {
        const TomlEntry entry = *open.next_entry++;
        const std::optional<TomlValue> value = entry.item().as_value();
        // An entry without a value is passed over before the comma and first are touched, so it
        // leaves no stray comma behind.
        if (!value) continue;
        if (!open.first) out.push_back(',');
        open.first = false;
        append_json_string(out, entry.key());
        out.push_back(':');
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::string toml_tagged_json(const TomlDocument& document) {
    std::string out;
    std::vector<OpenValue> open;
    // The root is opened like any other table, so an empty document gives {}.
    open.push_back(open_value(out, document.root().as_value()));
    while (!open.empty()) {
        // The cursor has moved on before this returns, and the member is held by value. That
        // matters because push_back below can move the stack's elements, so no reference into the
        // stack may be kept across it.
        const std::optional<TomlValue> member = next_member(out, open.back());
        if (!member) {
            // The bracket depends on the kind of the level, so it is written before the pop. For a
            // = [1] the result is {"a":[{"type":"integer","value":"1"}]}.
            out.push_back(open.back().kind == TomlValueKind::array ? ']' : '}');
            open.pop_back();
            continue;
        }
        const TomlValueKind kind = member->kind();
        if (kind == TomlValueKind::array || kind == TomlValueKind::inline_table) {
            open.push_back(open_value(out, *member));
        } else {
            append_scalar(out, *member);
        }
    }
    return out;
}

}  // namespace vellumtide
