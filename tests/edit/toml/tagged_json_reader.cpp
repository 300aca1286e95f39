// Reading and comparing tagged JSON for the conformance test.
#include "tagged_json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "edit/utf8.hpp"

namespace vellumtide::test {
namespace {

// The expected files are shallow; deeper input is refused rather than followed.
constexpr int max_depth = 200;

// Parses a small subset of JSON into JsonValue trees and compares two such trees under the rules
// for tagged values. Reader walks the text once with a single cursor, pos_, which only moves
// forward; a nullopt at any level ends the whole parse. The comparison recurses through both trees
// together and hands tagged leaves to a comparison chosen by their type. Floats and times are
// first converted to numbers, so different spellings of one value can match. A mismatch path is
// put together while the recursion returns.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        std::optional<JsonValue> value = read(0);
        skip_space();
        // The cursor must have reached the end, so text after the first value, as in "a" "b",
        // makes the whole input unreadable.
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void skip_space() {
        while (pos_ < text_.size() && std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos) ++pos_;
    }

    // Skips whitespace before looking, and that skip stays even when the result is false. This is
    // harmless between tokens but would lose characters inside a string, so string() never calls
    // it.
    bool take(char c) {
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::optional<JsonValue> read(int depth) {
        // The root is depth 0, so a value at depth 200 is still read and one at 201 is refused.
        // This bounds the recursion on deeply nested input.
        if (depth > max_depth) return std::nullopt;
        skip_space();
        JsonValue value;
        if (take('{')) {
            value.kind = JsonValue::Kind::object;
            if (take('}')) return value;
            do {
                // string() does not skip whitespace itself, so a key after a brace or comma needs
                // this. A trailing comma is refused, because another key must follow it.
                skip_space();
                std::optional<std::string> key = string();
                if (!key || !take(':')) return std::nullopt;
                std::optional<JsonValue> member = read(depth + 1);
                if (!member) return std::nullopt;
                // Both vectors grow together, which keeps keys[i] the name of elements[i].
                // Duplicate keys are all stored, in input order.
                value.keys.push_back(std::move(*key));
                value.elements.push_back(std::move(*member));
            } while (take(','));
            if (!take('}')) return std::nullopt;
            return value;
        }
        if (take('[')) {
            value.kind = JsonValue::Kind::array;
            if (take(']')) return value;
            do {
                std::optional<JsonValue> element = read(depth + 1);
                if (!element) return std::nullopt;
                value.elements.push_back(std::move(*element));
            } while (take(','));
            if (!take(']')) return std::nullopt;
            return value;
        }
        // Anything that is not an object or array must be a string here: bare numbers, true, false
        // and null have no opening quote and come back as none. The kind is already string by
        // default.
        std::optional<std::string> text = string();
        if (!text) return std::nullopt;
        value.text = std::move(*text);
        return value;
    }

    std::optional<unsigned> hex4() {
        if (pos_ + 4 > text_.size()) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
        // from_chars stops at the first character that is not a hex digit, so 12G4 would yield
        // 0x12 without an error. Comparing end insists on all four digits.
        if (error != std::errc() || end != text_.data() + pos_ + 4) return std::nullopt;
        pos_ += 4;
        return value;
    }

    // Expects the cursor on the opening quote and leaves it just past the closing one. Without an
    // opening quote it returns none and does not move.
    std::optional<std::string> string() {
        if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
        ++pos_;
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            const char c = text_[pos_++];
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (pos_ >= text_.size()) return std::nullopt;
            const char code = text_[pos_++];
            switch (code) {
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    std::optional<unsigned> unit = hex4();
                    if (!unit) return std::nullopt;
                    char32_t code_point = *unit;
                    if (*unit >= 0xD800 && *unit < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
                        pos_ += 2;
                        std::optional<unsigned> low = hex4();
                        if (!low) return std::nullopt;
                        code_point = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    append_utf8(out, code_point);
                    break;
                }
                // The quote, backslash and slash escapes stand for the character itself.
                default: out.push_back(code); break;
            }
        }
        // The loop also ends when the text runs out, and then there is no closing quote to step
        // over.
        if (pos_ >= text_.size()) return std::nullopt;
        ++pos_;
        return out;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Returns a pointer into object.elements, good only while that object lives unchanged. With
// duplicate keys the first one wins.
const JsonValue* member(const JsonValue& object, std::string_view key) {
    for (std::size_t i = 0; i < object.keys.size(); ++i) {
        if (object.keys[i] == key) return &object.elements[i];
    }
    return nullptr;
}

// A {"type": ..., "value": "..."} object.
bool is_tagged(const JsonValue& value) {
    // Both members must be strings. A decoded table that happens to have the keys "type" and
    // "value" holds tagged objects under them, so it is not mistaken for a tagged value.
    if (value.kind != JsonValue::Kind::object || value.keys.size() != 2) return false;
    const JsonValue* type = member(value, "type");
    const JsonValue* text = member(value, "value");
    return type && text && type->kind == JsonValue::Kind::string && text->kind == JsonValue::Kind::string;
}

std::optional<double> read_float(std::string_view text) {
    // from_chars does not accept a leading plus sign.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text == "inf") return INFINITY;
    if (text == "-inf") return -INFINITY;
    if (text == "nan" || text == "-nan") return NAN;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses trailing characters as well as numbers out of range for a double.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A date and/or time read from the normalised text, as a count of milliseconds (days for the
// date part, milliseconds of the day for the time part, the offset subtracted).
struct TimePoint {
    std::int64_t milliseconds = 0;
    bool valid = true;
};

// Days since 1970-01-01 in the Gregorian calendar. Years are counted from March, so the leap day
// comes last and January and February belong to the year before. For 1970-01-01 the year becomes
// 1969, the era 4, the year of era 369 and the day of year 306; the day of era is 135080, and 4 *
// 146097 + 135080 - 719468 = 0.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// Reads exactly count digits at pos. It clears valid on failure but never sets it, so one flag can
// gather the outcome of several calls; the returned number means nothing once valid is false.
int number(std::string_view text, std::size_t pos, std::size_t count, bool& valid) {
    int value = 0;
    if (pos + count > text.size()) {
        valid = false;
        return 0;
    }
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') valid = false;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

TimePoint read_time_point(std::string_view text, bool has_date, bool has_time) {
    TimePoint point;
    std::size_t pos = 0;
    if (has_date) {
        const int year = number(text, 0, 4, point.valid);
        const int month = number(text, 5, 2, point.valid);
        const int day = number(text, 8, 2, point.valid);
        point.milliseconds = days_from_civil(year, month, day) * 86400000;
        // Past the ten characters of the date and the one that separates it from the time.
        pos = 11;
    }
    if (!has_time) return point;
    std::int64_t ms = number(text, pos, 2, point.valid) * 3600000LL + number(text, pos + 3, 2, point.valid) * 60000LL;
    pos += 5;
    // Seconds are optional: 07:32 and 07:32:00 give the same count.
    if (pos < text.size() && text[pos] == ':') {
        ms += number(text, pos + 1, 2, point.valid) * 1000LL;
        pos += 3;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        // The digits weigh 100, 10 and 1 milliseconds, then scale becomes 0 and later digits add
        // nothing. So .1239 counts as 123: the fraction is cut, not rounded.
        int scale = 100;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            ms += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
    }
    if (pos < text.size() && (text[pos] == 'Z' || text[pos] == 'z')) {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const std::int64_t offset =
            number(text, pos + 1, 2, point.valid) * 3600000LL + number(text, pos + 4, 2, point.valid) * 60000LL;
        // Local time minus offset gives UTC, so a negative offset is added: 00:32-07:00 becomes
        // 07:32.
        ms -= text[pos] == '-' ? -offset : offset;
        pos += 6;
    }
    if (pos != text.size()) point.valid = false;
    point.milliseconds += ms;
    return point;
}

bool tagged_values_equal(std::string_view type, std::string_view expected, std::string_view actual) {
    // Integers are compared as text, so both sides must use the same spelling.
    if (type == "string" || type == "integer") return expected == actual;
    if (type == "bool") {
        // The form with both end iterators returns false for different lengths instead of reading
        // past the shorter text.
        return std::equal(expected.begin(), expected.end(), actual.begin(), actual.end(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    }
    if (type == "float") {
        const std::optional<double> a = read_float(expected);
        const std::optional<double> b = read_float(actual);
        if (!a || !b) return false;
        // NaN is unequal even to itself, so it needs its own test.
        return (std::isnan(*a) && std::isnan(*b)) || *a == *b;
    }
    const bool has_date = type != "time-local";
    const bool has_time = type != "date-local";
    // An unknown type never matches, even when both texts are the same.
    if (type != "datetime" && type != "datetime-local" && type != "date-local" && type != "time-local") return false;
    const TimePoint a = read_time_point(expected, has_date, has_time);
    const TimePoint b = read_time_point(actual, has_date, has_time);
    return a.valid && b.valid && a.milliseconds == b.milliseconds;
}

// A mismatch inside a value leaves where alone, and each enclosing level puts its own step in
// front. If element 1 of the array under "a" differs, where grows from "" to "/1" to "/a/1". A
// mismatch at the root leaves it empty.
bool equal_at(const JsonValue& expected, const JsonValue& actual, std::string& where) {
    if (is_tagged(expected) || is_tagged(actual)) {
        if (!is_tagged(expected) || !is_tagged(actual)) return false;
        const std::string& type = member(expected, "type")->text;
        if (type != member(actual, "type")->text) return false;
        return tagged_values_equal(type, member(expected, "value")->text, member(actual, "value")->text);
    }
    if (expected.kind != actual.kind) return false;
    if (expected.kind == JsonValue::Kind::string) return expected.text == actual.text;
    // With equal counts and unique keys, finding each expected key in actual also proves that
    // actual has no extra ones.
    if (expected.elements.size() != actual.elements.size()) return false;
    for (std::size_t i = 0; i < expected.elements.size(); ++i) {
        const JsonValue* other = &actual.elements[i];
        if (expected.kind == JsonValue::Kind::object) {
            // Object members are matched by name, so their order does not matter; array elements
            // are matched by index.
            other = member(actual, expected.keys[i]);
            if (!other) {
                where = "/" + expected.keys[i];
                return false;
            }
        }
        if (!equal_at(expected.elements[i], *other, where)) {
            where.insert(0, "/" + (expected.kind == JsonValue::Kind::object ? expected.keys[i] : std::to_string(i)));
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<JsonValue> read_json(std::string_view text) { return Reader(text).document(); }

// The path is built by inserting in front, so text left from an earlier call must be cleared
// first. It stays empty when the documents are equal.
bool tagged_json_equal(const JsonValue& expected, const JsonValue& actual, std::string& where) {
    where.clear();
    return equal_at(expected, actual, where);
}

}  // namespace vellumtide::test
