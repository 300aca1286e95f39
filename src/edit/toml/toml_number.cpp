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

// Powers of ten up to the largest that fits in 64 bits.
constexpr std::array<std::uint64_t, 20> integer_powers_of_ten = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (std::uint64_t& entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// A run of decimal digits with single underscores between them, read in one pass with its
// value: `value` is exact while `count` is at most 19, and wraps beyond.
struct DecimalRun {
    DigitRun digits;
    std::uint64_t value = 0;
    std::size_t count = 0;
};

// The digits of this many or fewer always fit an int64 magnitude.
constexpr std::size_t safe_integer_digits = 18;

// The run of decimal digits at `pos`, which must start with a digit. Inlined, so that the run
// stays in registers rather than being returned through memory.
[[gnu::always_inline]] inline Scan<DecimalRun> read_decimal_run(std::string_view text, std::size_t pos) {
    if (!is_digit(char_at(text, pos))) return refuse_at(pos);
    DecimalRun run{.digits = {pos, pos}};
    while (true) {
        while (pos < text.size() && is_digit(text[pos])) {
            run.value = run.value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
            ++run.count;
            ++pos;
        }
        if (pos >= text.size() || text[pos] != '_') break;
        if (!is_digit(char_at(text, pos + 1))) return refuse_at(pos + 1);
        ++pos;
    }
    run.digits.last = pos;
    return run;
}

// The float of a decimal significand and power of ten when the significand fits in 53 bits
// and the power is exact: one multiplication or division then rounds correctly. Else none, and
// the digits go to from_chars.
std::optional<double> exact_float(const DecimalRun& integer, const DecimalRun& fraction, bool negative,
                                  std::optional<std::int64_t> power) {
    constexpr std::uint64_t largest_exact = std::uint64_t{1} << 53;
    if (!power || integer.count + fraction.count > 19) return std::nullopt;
    const std::uint64_t significand = integer.value * integer_powers_of_ten[fraction.count] + fraction.value;
    if (significand > largest_exact) return std::nullopt;
    double value = static_cast<double>(significand);
    if (significand != 0) {
        const std::int64_t exponent = *power - static_cast<std::int64_t>(fraction.count);
        if (exponent < -22 || exponent > 22) return std::nullopt;
        value = exponent < 0 ? value / exact_powers_of_ten[static_cast<std::size_t>(-exponent)]
                             : value * exact_powers_of_ten[static_cast<std::size_t>(exponent)];
    }
    return negative ? -value : value;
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
    // Only a word that starts like one of the two is compared whole.
    const char lead = char_at(text, int_start);
    if (lead == 'i' || lead == 'n') {
        const std::string_view word = text.substr(int_start, 3);
        if (word == "inf" || word == "nan") return scan_special_float(text, pos, int_start);
    }
    const char second = char_at(text, int_start + 1);
    if (!signed_number && first == '0' && (second == 'x' || second == 'o' || second == 'b')) {
        return scan_prefixed_integer(text, pos);
    }

    // The integer part: no leading zeros. Its digits are read once, with their value.
    if (lead == '0' && (is_digit(second) || second == '_')) return refuse_at(int_start + 1);
    const Scan<DecimalRun> integer = read_decimal_run(text, int_start);
    if (!integer) return std::unexpected(integer.error());
    std::size_t end = integer->digits.last;

    const char after = char_at(text, end);
    if (after != '.' && after != 'e' && after != 'E') {
        const std::uint64_t limit = first == '-' ? int64_magnitude_limit : int64_magnitude_limit - 1;
        std::uint64_t magnitude = integer->value;
        if (integer->count > safe_integer_digits) {
            const Scan<std::uint64_t> checked = accumulate<10>(text, int_start, end, limit, pos);
            if (!checked) return std::unexpected(checked.error());
            magnitude = *checked;
        }
        const std::int64_t value = first == '-' ? static_cast<std::int64_t>(0 - magnitude)
                                                : static_cast<std::int64_t>(magnitude);
        return NumberScan{.end = end, .kind = NumberKind::integer, .integer = value};
    }

    FloatParts parts{.negative = first == '-', .integer_digits = integer->digits};
    DecimalRun fraction;
    if (after == '.') {
        const Scan<DecimalRun> digits = read_decimal_run(text, end + 1);
        if (!digits) return std::unexpected(digits.error());
        fraction = *digits;
        parts.fraction_digits = fraction.digits;
        end = fraction.digits.last;
    }
    // The power of ten, when it is small enough to tell exactly.
    std::optional<std::int64_t> power = 0;
    if (char_at(text, end) == 'e' || char_at(text, end) == 'E') {
        ++end;
        if (char_at(text, end) == '+' || char_at(text, end) == '-') parts.exponent_negative = text[end++] == '-';
        const Scan<DecimalRun> exponent = read_decimal_run(text, end);
        if (!exponent) return std::unexpected(exponent.error());
        parts.exponent_digits = exponent->digits;
        end = exponent->digits.last;
        power = exponent->count > safe_integer_digits || exponent->value > 1000
                    ? std::nullopt
                    : std::optional<std::int64_t>(static_cast<std::int64_t>(exponent->value));
        if (power && parts.exponent_negative) *power = -*power;
    }
    std::optional<double> value = exact_float(*integer, fraction, parts.negative, power);
    if (!value) value = rounded_float(text, parts, scratch);
    // A magnitude beyond the range of a double is refused rather than rounded to infinity or 0.
    if (!value) return refuse_at(pos);
    return NumberScan{.end = end, .kind = NumberKind::floating, .floating = *value};
}

}  // namespace vellumtide::toml_detail
