// Integers in four bases and floats, with underscores only between digits.
#include "edit/toml/toml_number.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <limits>

namespace vellumtide::toml_detail {
namespace {

constexpr std::uint64_t int64_magnitude_limit = std::uint64_t{1} << 63;

// The radix is a template argument, so that decimal digits, by far the most common, are told by
// one comparison.
template <int radix>
int digit_value(char c) {
    if constexpr (radix == 10) {
        return is_digit(c) ? c - '0' : -1;
    } else {
        const int value = hex_digit_value(c);
        return value >= 0 && value < radix ? value : -1;
    }
}

// Digits of `radix` with single underscores between them, starting at `pos` with a digit.
// Returns the end.
template <int radix>
Scan<std::size_t> scan_digits(std::string_view text, std::size_t pos) {
    if (digit_value<radix>(char_at(text, pos)) < 0) return refuse_at(pos);
    while (pos < text.size()) {
        const char c = text[pos];
        if (digit_value<radix>(c) >= 0) {
            ++pos;
        } else if (c == '_') {
            if (digit_value<radix>(char_at(text, pos + 1)) < 0) return refuse_at(pos + 1);
            ++pos;
        } else {
            break;
        }
    }
    return pos;
}

// Accumulates the digits of [start, end) in `radix`, refusing values above `limit`.
template <int radix>
Scan<std::uint64_t> accumulate(std::string_view text, std::size_t start, std::size_t end, std::uint64_t limit,
                               std::size_t number_start) {
    std::uint64_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
        if (text[i] == '_') continue;
        const auto digit = static_cast<std::uint64_t>(digit_value<radix>(text[i]));
        if (value > (limit - digit) / static_cast<std::uint64_t>(radix)) return refuse_at(number_start);
        value = value * static_cast<std::uint64_t>(radix) + digit;
    }
    return value;
}

template <int radix>
Scan<NumberScan> scan_integer_in_radix(std::string_view text, std::size_t pos) {
    const Scan<std::size_t> end = scan_digits<radix>(text, pos + 2);
    if (!end) return std::unexpected(end.error());
    const Scan<std::uint64_t> value =
        accumulate<radix>(text, pos + 2, *end, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()), pos);
    if (!value) return std::unexpected(value.error());
    return NumberScan{.end = *end, .kind = NumberKind::integer, .integer = static_cast<std::int64_t>(*value)};
}

Scan<NumberScan> scan_prefixed_integer(std::string_view text, std::size_t pos) {
    switch (text[pos + 1]) {
        case 'x':
            return scan_integer_in_radix<16>(text, pos);
        case 'o':
            return scan_integer_in_radix<8>(text, pos);
        default:
            return scan_integer_in_radix<2>(text, pos);
    }
}

Scan<NumberScan> scan_special_float(std::string_view text, std::size_t pos, std::size_t word) {
    const bool negative = text[pos] == '-';
    const double magnitude = text.substr(word, 3) == "inf" ? std::numeric_limits<double>::infinity()
                                                           : std::numeric_limits<double>::quiet_NaN();
    return NumberScan{.end = word + 3, .kind = NumberKind::floating, .floating = negative ? -magnitude : magnitude};
}


// The digit runs of a float, underscores included: [first, last) into the text.
struct DigitRun {
    std::size_t first = 0;
    std::size_t last = 0;
};

struct FloatParts {
    bool negative = false;
    DigitRun integer_digits;
    DigitRun fraction_digits;
    bool exponent_negative = false;
    DigitRun exponent_digits;
};

// Powers of ten that a double holds exactly.
constexpr std::array<double, 23> exact_powers_of_ten = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The float of `parts` when its digits fit in 53 bits and its power of ten is exact: one
// multiplication or division then rounds correctly. Else none, and the digits go to from_chars.
std::optional<double> exact_float(std::string_view text, const FloatParts& parts) {
    constexpr std::uint64_t largest_exact = std::uint64_t{1} << 53;
    std::uint64_t mantissa = 0;
    std::int64_t digit_count = 0;
    const auto take = [&](DigitRun run) {
        for (std::size_t i = run.first; i < run.last; ++i) {
            if (text[i] == '_') continue;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
            ++digit_count;
            if (mantissa > largest_exact) return false;
        }
        return true;
    };
    if (!take(parts.integer_digits)) return std::nullopt;
    const std::int64_t integer_digit_count = digit_count;
    if (!take(parts.fraction_digits)) return std::nullopt;
    std::int64_t exponent = 0;
    for (std::size_t i = parts.exponent_digits.first; i < parts.exponent_digits.last; ++i) {
        if (text[i] == '_') continue;
        exponent = exponent * 10 + (text[i] - '0');
        if (exponent > 1000) return std::nullopt;
    }
    if (parts.exponent_negative) exponent = -exponent;
    exponent -= digit_count - integer_digit_count;
    double value = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (exponent < -22 || exponent > 22) return std::nullopt;
        value = exponent < 0 ? value / exact_powers_of_ten[static_cast<std::size_t>(-exponent)]
                             : value * exact_powers_of_ten[static_cast<std::size_t>(exponent)];
    }
    return parts.negative ? -value : value;
}

// The float of `parts`, correctly rounded by from_chars, or none when it is out of range.
std::optional<double> rounded_float(std::string_view text, const FloatParts& parts, std::string& scratch) {
    scratch.clear();
    if (parts.negative) scratch.push_back('-');
    const auto copy = [&](DigitRun run) {
        for (std::size_t i = run.first; i < run.last; ++i) {
            if (text[i] != '_') scratch.push_back(text[i]);
        }
    };
    copy(parts.integer_digits);
    if (parts.fraction_digits.last != parts.fraction_digits.first) {
        scratch.push_back('.');
        copy(parts.fraction_digits);
    }
    if (parts.exponent_digits.last != parts.exponent_digits.first) {
        scratch.push_back('e');
        if (parts.exponent_negative) scratch.push_back('-');
        copy(parts.exponent_digits);
    }
    double value = 0;
    const auto [parsed_end, error] = std::from_chars(scratch.data(), scratch.data() + scratch.size(), value);
    if (error != std::errc() || parsed_end != scratch.data() + scratch.size()) return std::nullopt;
    return value;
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
    const Scan<std::size_t> int_end = scan_digits<10>(text, int_start);
    if (!int_end) return std::unexpected(int_end.error());
    std::size_t end = *int_end;

    const char after = char_at(text, end);
    if (after != '.' && after != 'e' && after != 'E') {
        const std::uint64_t limit = first == '-' ? int64_magnitude_limit : int64_magnitude_limit - 1;
        const Scan<std::uint64_t> magnitude = accumulate<10>(text, int_start, end, limit, pos);
        if (!magnitude) return std::unexpected(magnitude.error());
        const std::int64_t value = first == '-' ? static_cast<std::int64_t>(0 - *magnitude)
                                                : static_cast<std::int64_t>(*magnitude);
        return NumberScan{.end = end, .kind = NumberKind::integer, .integer = value};
    }

    FloatParts parts{.negative = first == '-', .integer_digits = {int_start, end}};
    if (after == '.') {
        const Scan<std::size_t> fraction_end = scan_digits<10>(text, end + 1);
        if (!fraction_end) return std::unexpected(fraction_end.error());
        parts.fraction_digits = {end + 1, *fraction_end};
        end = *fraction_end;
    }
    if (char_at(text, end) == 'e' || char_at(text, end) == 'E') {
        ++end;
        if (char_at(text, end) == '+' || char_at(text, end) == '-') parts.exponent_negative = text[end++] == '-';
        const Scan<std::size_t> exponent_end = scan_digits<10>(text, end);
        if (!exponent_end) return std::unexpected(exponent_end.error());
        parts.exponent_digits = {end, *exponent_end};
        end = *exponent_end;
    }
    std::optional<double> value = exact_float(text, parts);
    if (!value) value = rounded_float(text, parts, scratch);
    // A magnitude beyond the range of a double is refused rather than rounded to infinity or 0.
    if (!value) return refuse_at(pos);
    return NumberScan{.end = end, .kind = NumberKind::floating, .floating = *value};
}

}  // namespace vellumtide::toml_detail
