// Dates and times: seconds optional, fractions kept to nanoseconds, "T", "t" or a space
// between date and time, "Z", "z" or a numeric offset.
#include "edit/toml/toml_datetime.hpp"

namespace vellumtide::toml_detail {
namespace {

// The number of `count` digits at `pos`, or -1 when one of them is not a digit.
int fixed_digits(std::string_view text, std::size_t pos, std::size_t count) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = char_at(text, pos + i);
        // `char_at` gives '\0' past the end, so text that is cut short is refused here too,
        // without a bounds check of its own.
        if (!is_digit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be within 1 to 12, as it indexes the table; `date` has range-checked it before the
// call.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// Reads `count` digits at `pos` into `field` when they lie within [low, high].
Scan<std::size_t> read_field(std::string_view text, std::size_t pos, std::size_t count, int low, int high, int& field) {
    field = fixed_digits(text, pos, count);
    if (field < 0) {
        // The refusal points at the first byte that is not a digit: for a year written "20x4" at
        // offset 0 that is offset 2. A field out of range is refused at its first digit instead,
        // so the month of "2024-13-01" gives offset 5.
        std::size_t bad = pos;
        while (is_digit(char_at(text, bad))) ++bad;
        return refuse_at(bad);
    }
    if (field < low || field > high) return refuse_at(pos);
    return pos + count;
}

Scan<std::size_t> expect(std::string_view text, std::size_t pos, char c) {
    if (char_at(text, pos) != c) return refuse_at(pos);
    return pos + 1;
}

// Each successful step moves `pos_` forward and the fields gather in `value_`. When a method
// returns false, `error_` holds the offending offset and `value_` may be half filled, so `scan`
// hands out only the error.
class DatetimeScanner {
public:
    explicit DatetimeScanner(std::string_view text) : text_(text) {}

    Scan<DatetimeScan> scan(std::size_t pos) {
        pos_ = pos;
        // Two bytes tell the forms apart: "2024-" has a digit at 2 and "-" at 4, while "07:32" has
        // ":" at 2. `date` and `time` check everything else.
        if (is_digit(char_at(text_, pos + 2)) && char_at(text_, pos + 4) == '-') {
            if (!date()) return refuse_at(error_);
            const char separator = char_at(text_, pos_);
            // A space counts only when a digit follows, so in "2024-05-01 # note" the value ends
            // before the space. After "T" or "t" a time is required.
            const bool time_follows = separator == 'T' || separator == 't' ||
                                      (separator == ' ' && is_digit(char_at(text_, pos_ + 1)));
            if (!time_follows) return DatetimeScan{pos_, value_};
            ++pos_;
            if (!time() || !offset()) return refuse_at(error_);
            return DatetimeScan{pos_, value_};
        }
        // A time without a date takes no offset: the scan of "07:32Z" ends in front of the "Z".
        if (!time()) return refuse_at(error_);
        return DatetimeScan{pos_, value_};
    }

private:
    bool step(Scan<std::size_t> next) {
        if (!next) {
            error_ = next.error();
            return false;
        }
        pos_ = *next;
        return true;
    }

    bool date() {
        int year = 0;
        int month = 0;
        int day = 0;
        // The chain runs left to right and stops at the first failure, so year and month are read
        // and in range before `days_in_month` uses them, and each step sees the `pos_` left by the
        // one before.
        if (!step(read_field(text_, pos_, 4, 0, 9999, year)) || !step(expect(text_, pos_, '-')) ||
            !step(read_field(text_, pos_, 2, 1, 12, month)) || !step(expect(text_, pos_, '-')) ||
            !step(read_field(text_, pos_, 2, 1, days_in_month(year, month), day))) {
            return false;
        }
        value_.year = static_cast<std::uint16_t>(year);
        value_.month = static_cast<std::uint8_t>(month);
        value_.day = static_cast<std::uint8_t>(day);
        value_.parts |= has_date;
        return true;
    }

    bool time() {
        int hour = 0;
        int minute = 0;
        if (!step(read_field(text_, pos_, 2, 0, 23, hour)) || !step(expect(text_, pos_, ':')) ||
            !step(read_field(text_, pos_, 2, 0, 59, minute))) {
            return false;
        }
        value_.hour = static_cast<std::uint8_t>(hour);
        value_.minute = static_cast<std::uint8_t>(minute);
        value_.parts |= has_time;
        // Without seconds `has_second` stays unset, which keeps "07:32" distinct from "07:32:00".
        if (char_at(text_, pos_) != ':') return true;
        int second = 0;
        // 60 is accepted for leap seconds, whatever the hour and minute.
        if (!step(read_field(text_, pos_ + 1, 2, 0, 60, second))) return false;
        value_.second = static_cast<std::uint8_t>(second);
        value_.parts |= has_second;
        if (char_at(text_, pos_) == '.') return fraction();
        return true;
    }

    // Digits beyond nanoseconds are dropped, not rounded.
    bool fraction() {
        std::size_t i = pos_ + 1;
        if (!is_digit(char_at(text_, i))) {
            error_ = i;
            return false;
        }
        std::uint32_t nanosecond = 0;
        std::size_t digits = 0;
        for (; is_digit(char_at(text_, i)); ++i, ++digits) {
            // Later digits are still passed over. Nine digits reach at most 999999999, which fits
            // 32 bits.
            if (digits < 9) nanosecond = nanosecond * 10 + static_cast<std::uint32_t>(text_[i] - '0');
        }
        // Scales a short fraction up to nanoseconds: ".5" leaves 5 after one digit, and eight more
        // rounds make it 500000000.
        for (; digits < 9; ++digits) nanosecond *= 10;
        value_.nanosecond = nanosecond;
        value_.parts |= has_fraction;
        pos_ = i;
        return true;
    }

    bool offset() {
        const char c = char_at(text_, pos_);
        if (c == 'Z' || c == 'z') {
            value_.parts |= has_zulu_offset;
            ++pos_;
            return true;
        }
        // No offset is valid as well: the result is a local date-time and `pos_` stays put.
        if (c != '+' && c != '-') return true;
        int hours = 0;
        int minutes = 0;
        if (!step(read_field(text_, pos_ + 1, 2, 0, 23, hours)) || !step(expect(text_, pos_, ':')) ||
            !step(read_field(text_, pos_, 2, 0, 59, minutes))) {
            return false;
        }
        // "-07:30" gives 7 * 60 + 30 = 450, stored as -450; the largest total, 1439, fits 16 bits.
        const int total = hours * 60 + minutes;
        value_.offset_minutes = static_cast<std::int16_t>(c == '-' ? -total : total);
        value_.parts |= has_numeric_offset;
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t error_ = 0;
    PackedDatetime value_{};
};

}  // namespace

Scan<DatetimeScan> scan_toml_datetime(std::string_view text, std::size_t pos) {
    DatetimeScanner scanner(text);
    return scanner.scan(pos);
}

}  // namespace vellumtide::toml_detail
