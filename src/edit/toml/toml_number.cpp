// Integers in four bases and floats, with underscores only between digits.
#include "edit/toml/toml_number.hpp"

#include <charconv>
#include <limits>

namespace vellumtide::toml_detail {
namespace {

constexpr std::uint64_t int64_magnitude_limit = std::uint64_t{1} << 63;

int digit_value(char c, int radix) {
    const int value = hex_digit_value(c);
    return value >= 0 && value < radix ? value : -1;
}

// Digits of `radix` with single underscores between them, starting at `pos` with a digit.
// Appends the digits to `digits` when given. Returns the end.
Scan<std::size_t> scan_digits(std::string_view text, std::size_t pos, int radix, std::string* digits) {
    if (digit_value(char_at(text, pos), radix) < 0) return refuse_at(pos);
    while (pos < text.size()) {
        const char c = text[pos];
        if (digit_value(c, radix) >= 0) {
            if (digits) digits->push_back(c);
            ++pos;
        } else if (c == '_') {
            if (digit_value(char_at(text, pos + 1), radix) < 0) return refuse_at(pos + 1);
            ++pos;
        } else {
            break;
        }
    }
    return pos;
}

// Accumulates the digits of [start, end) in `radix`, refusing values above `limit`.
Scan<std::uint64_t> accumulate(std::string_view text, std::size_t start, std::size_t end, int radix,
                               std::uint64_t limit, std::size_t number_start) {
    std::uint64_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
        if (text[i] == '_') continue;
        const auto digit = static_cast<std::uint64_t>(digit_value(text[i], radix));
        if (value > (limit - digit) / static_cast<std::uint64_t>(radix)) return refuse_at(number_start);
        value = value * static_cast<std::uint64_t>(radix) + digit;
    }
    return value;
}

Scan<NumberScan> scan_prefixed_integer(std::string_view text, std::size_t pos) {
    const char prefix = text[pos + 1];
    const int radix = prefix == 'x' ? 16 : prefix == 'o' ? 8 : 2;
    const Scan<std::size_t> end = scan_digits(text, pos + 2, radix, nullptr);
    if (!end) return std::unexpected(end.error());
    const Scan<std::uint64_t> value =
        accumulate(text, pos + 2, *end, radix, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()), pos);
    if (!value) return std::unexpected(value.error());
    return NumberScan{.end = *end, .kind = NumberKind::integer, .integer = static_cast<std::int64_t>(*value)};
}

Scan<NumberScan> scan_special_float(std::string_view text, std::size_t pos, std::size_t word) {
    const bool negative = text[pos] == '-';
    const double magnitude = text.substr(word, 3) == "inf" ? std::numeric_limits<double>::infinity()
                                                           : std::numeric_limits<double>::quiet_NaN();
    return NumberScan{.end = word + 3, .kind = NumberKind::floating, .floating = negative ? -magnitude : magnitude};
}

}  // namespace

Scan<NumberScan> scan_toml_number(std::string_view text, std::size_t pos, std::string& scratch) {
    const char first = text[pos];
    const bool signed_number = first == '+' || first == '-';
    const std::size_t int_start = signed_number ? pos + 1 : pos;
    const std::string_view word = text.substr(int_start, 3);
    if (word == "inf" || word == "nan") return scan_special_float(text, pos, int_start);
    const char second = char_at(text, int_start + 1);
    if (!signed_number && first == '0' && (second == 'x' || second == 'o' || second == 'b')) {
        return scan_prefixed_integer(text, pos);
    }

    // The integer part: no leading zeros. Its digits are copied only when the number is a float.
    if (char_at(text, int_start) == '0' && (is_digit(second) || second == '_')) return refuse_at(int_start + 1);
    const Scan<std::size_t> int_end = scan_digits(text, int_start, 10, nullptr);
    if (!int_end) return std::unexpected(int_end.error());
    std::size_t end = *int_end;

    const char after = char_at(text, end);
    if (after != '.' && after != 'e' && after != 'E') {
        const std::uint64_t limit = first == '-' ? int64_magnitude_limit : int64_magnitude_limit - 1;
        const Scan<std::uint64_t> magnitude = accumulate(text, int_start, end, 10, limit, pos);
        if (!magnitude) return std::unexpected(magnitude.error());
        const std::int64_t value = first == '-' ? static_cast<std::int64_t>(0 - *magnitude)
                                                : static_cast<std::int64_t>(*magnitude);
        return NumberScan{.end = end, .kind = NumberKind::integer, .integer = value};
    }

    scratch.clear();
    if (first == '-') scratch.push_back('-');
    for (std::size_t i = int_start; i < end; ++i) {
        if (text[i] != '_') scratch.push_back(text[i]);
    }
    if (after == '.') {
        scratch.push_back('.');
        const Scan<std::size_t> fraction_end = scan_digits(text, end + 1, 10, &scratch);
        if (!fraction_end) return std::unexpected(fraction_end.error());
        end = *fraction_end;
    }
    if (char_at(text, end) == 'e' || char_at(text, end) == 'E') {
        scratch.push_back('e');
        ++end;
        if (char_at(text, end) == '+' || char_at(text, end) == '-') scratch.push_back(text[end++]);
        const Scan<std::size_t> exponent_end = scan_digits(text, end, 10, &scratch);
        if (!exponent_end) return std::unexpected(exponent_end.error());
        end = *exponent_end;
    }
    double value = 0;
    const auto [parsed_end, error] = std::from_chars(scratch.data(), scratch.data() + scratch.size(), value);
    // A magnitude beyond the range of a double is refused rather than rounded to infinity or 0.
    if (error != std::errc() || parsed_end != scratch.data() + scratch.size()) return refuse_at(pos);
    return NumberScan{.end = end, .kind = NumberKind::floating, .floating = value};
}

}  // namespace vellumtide::toml_detail
