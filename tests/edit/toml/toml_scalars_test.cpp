// Decoded scalar values: strings, integers, floats, booleans and dates/times.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "edit/toml/toml_document.hpp"
#include "toml_test_support.hpp"

namespace vellumtide {
namespace {

using test::parse_or_fail;

// Parses small documents that assign one literal to v, then checks the kind and the decoded value
// of v. Most tests pair a table of accepted spellings with a list of near misses that must be
// refused. value_of does the lookup, and the value is read while its document still lives, either
// as a local or as a temporary of the same expression. The last test instead moves one special
// byte along a run of letters to check where scanning stops.
TomlValue value_of(const TomlDocument& document) { return document.root().find("v").value(); }

struct StringCase {
    const char* description;
    std::string_view text;  // after "v = "
    // A view and not a C string, because one case decodes to text that ends in a NUL byte.
    std::string_view decoded;
};

TEST(TomlScalars, StringsDecodeEveryForm) {
    using namespace std::string_view_literals;
    // Some rows turn on a single byte. Five quotes after x close the string with the last three
    // and leave two as content. A backslash at a line end drops the blanks, line ends and
    // indentation after it, but not the blank before it, so "a \" and "   b" join to "a b". CR LF
    // inside a multi-line string is read as a lone LF.
    const StringCase cases[] = {
        {"basic", "\"abc\"", "abc"},
        {"empty basic", "\"\"", ""},
        {"simple escapes", R"("\b\t\n\f\r\e\"\\")", "\b\t\n\f\r\x1B\"\\"},
        {"hex escape", R"("\x41\xe9\x00")", "A\xC3\xA9\0"sv},
        {"four-digit escape", R"("\u00E9\u20ac")", "\xC3\xA9\xE2\x82\xAC"},
        {"eight-digit escape", R"("\U0001F600")", "\xF0\x9F\x98\x80"},
        {"tab and non-ASCII kept", "\"a\tb\xC3\xA9\"", "a\tb\xC3\xA9"},
        {"literal keeps backslashes", R"('C:\Users\n')", R"(C:\Users\n)"},
        {"multi-line basic trims the first LF", "\"\"\"\nab\ncd\"\"\"", "ab\ncd"},
        {"multi-line basic trims the first CR LF and reads CR LF as LF", "\"\"\"\r\nab\r\ncd\"\"\"", "ab\ncd"},
        {"line-ending backslash drops blanks and lines", "\"\"\"a \\  \n\n   b\"\"\"", "a b"},
        {"line-ending backslash with CR LF", "\"\"\"a\\\r\n  b\"\"\"", "ab"},
        {"two quotes before the closing three", "\"\"\"x\"\"\"\"\"", "x\"\""},
        {"one quote inside", "\"\"\"a\"b\"\"\"", "a\"b"},
        {"multi-line literal", "'''\n\\n 'x' \n'''", "\\n 'x' \n"},
        {"multi-line literal with two apostrophes at the end", "'''a'''''", "a''"},
        {"escapes inside multi-line basic", "\"\"\"\\t\\x41\"\"\"", "\tA"},
    };
    for (const StringCase& c : cases) {
        const std::string text = "v = " + std::string(c.text);
        // The text has a name so that it outlives the document and the string read from it.
        const TomlDocument document = parse_or_fail(text);
        const TomlValue value = value_of(document);
        // Stops the test on a wrong kind, before the value is read as a string.
        ASSERT_EQ(value.kind(), TomlValueKind::string) << c.description;
        EXPECT_EQ(value.as_string(), c.decoded) << c.description;
    }
}

struct IntegerCase {
    const char* text;
    std::int64_t value;
};

TEST(TomlScalars, IntegersInEveryBaseWithinSigned64Bits) {
    // The smallest value has a magnitude one above the largest, so it cannot be read as a positive
    // number and negated afterwards. Leading zeros are fine after a base prefix: 0o0755 is 493.
    const IntegerCase cases[] = {
        {"0", 0},
        {"+0", 0},
        {"-0", 0},
        {"1_000", 1000},
        {"-17", -17},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"1_000_000_000_000_000_000", 1'000'000'000'000'000'000},
        {"0xDEAD_beef", 0xDEADBEEF},
        {"0x7FFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
        {"0o0755", 0755},
        {"0b1101", 13},
        {"0x00", 0},
    };
    for (const IntegerCase& c : cases) {
        const TomlDocument document = parse_or_fail(std::string("v = ") + c.text);
        ASSERT_EQ(value_of(document).kind(), TomlValueKind::integer) << c.text;
        EXPECT_EQ(value_of(document).as_integer(), c.value) << c.text;
    }
    // The first values lie just outside the range. 18446744073709551617 is 2^64 + 1, which would
    // wrap to 1 in 64 bits, and 0x8000000000000000 is 2^63, which must not turn into the smallest
    // negative number. The others break the form: no digits after the prefix, a sign before a
    // prefix, a leading zero, or an underscore without a digit on both sides.
    for (const char* refused : {"9223372036854775808", "-9223372036854775809", "18446744073709551617",
                                "0x8000000000000000", "0b", "0x_1",
                                "0o8", "-0x1", "00", "1__0", "_1", "1_"}) {
        EXPECT_TRUE(test::refuses(std::string("v = ") + refused)) << refused;
    }
}

struct FloatCase {
    const char* text;
    double value;
};

TEST(TomlScalars, FloatsWithExponentsAndSpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    // The expected values are the compiler's own conversions of the same digits. 9007199254740993
    // is 2^53 + 1, halfway between two doubles, and rounds to the even one, 9007199254740992.
    const FloatCase cases[] = {
        {"1.5", 1.5},           {"-0.0", -0.0},        {"+1e3", 1000.0},        {"6.626e-34", 6.626e-34},
        {"1_000.000_1", 1000.0001}, {"3E+2", 300.0},   {"1e05", 1e5},           {"0.1", 0.1},
        {"inf", inf},           {"+inf", inf},         {"-inf", -inf},
        // Either side of what one exact multiplication or division can round: digits that fit
        // in 53 bits and powers of ten up to 22, and the values just beyond.
        {"1e22", 1e22},         {"1e23", 1e23},        {"4.35e-22", 4.35e-22},  {"1.7976931348623157e308", 1.7976931348623157e308},
        {"9007199254740992.0", 9007199254740992.0},   {"9007199254740993.0", 9007199254740993.0},
        {"0.30000000000000004", 0.30000000000000004}, {"123456789012345678901234567890.0", 123456789012345678901234567890.0},
        {"-0e999", -0.0},       {"5e-324", 5e-324},    {"2.2250738585072014e-308", 2.2250738585072014e-308},
        // Significands of more than 19 digits, and exponents of more than 18, whose digits
        // overflow a 64-bit accumulator.
        {"0.000_000_000_000_000_000_001_5", 1.5e-21}, {"1.0000000000000000000001", 1.0},
        {"1e0000000000000000000005", 1e5},           {"18446744073709551617.0", 18446744073709551617.0},
    };
    for (const FloatCase& c : cases) {
        const TomlDocument document = parse_or_fail(std::string("v = ") + c.text);
        ASSERT_EQ(value_of(document).kind(), TomlValueKind::floating) << c.text;
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal, and shows an error of
        // a single last place.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value_of(document).as_float()), std::bit_cast<std::uint64_t>(c.value))
            << c.text;
    }
    // NaN equals nothing, itself included, and its bits may vary, so these cases cannot share the
    // table above.
    for (const char* nan : {"nan", "+nan", "-nan"}) {
        const TomlDocument document = parse_or_fail(std::string("v = ") + nan);
        EXPECT_TRUE(std::isnan(value_of(document).as_float())) << nan;
    }
    // The written sign is kept even on a NaN, where only the sign bit can show it.
    EXPECT_TRUE(std::signbit(value_of(parse_or_fail("v = -nan")).as_float()));
    // A point needs digits on both sides, an exponent needs at least one, and the special words
    // are lower case. 1e400 is beyond the range of a double and is refused, not turned into
    // infinity.
    for (const char* refused : {"1.", ".1", "1.e5", "1e", "1e+", "01.5", "1_.5", "1._5", "1e_5", "Inf", "NaN", "1e400",
                                "- 1.0"}) {
        EXPECT_TRUE(test::refuses(std::string("v = ") + refused)) << refused;
    }
}

TEST(TomlScalars, Booleans) {
    EXPECT_TRUE(value_of(parse_or_fail("v = true")).as_boolean());
    EXPECT_FALSE(value_of(parse_or_fail("v = false")).as_boolean());
    // The word must match in full and in lower case, and nothing may be attached to its end.
    for (const char* refused : {"True", "tru", "truex", "falsey"}) {
        EXPECT_TRUE(test::refuses(std::string("v = ") + refused)) << refused;
    }
}

struct DatetimeCase {
    const char* text;
    TomlDatetime value;
};

// A part that was not written stays empty instead of becoming zero: 07:32 has no seconds, while
// 07:32:00 has the seconds 0.
TEST(TomlScalars, DatesAndTimesKeepWhichPartsWereWritten) {
    const TomlDate date{1979, 5, 27};
    const TomlOffset zulu{TomlOffsetKind::zulu, 0};
    // Offsets are signed minutes, so -07:30 is -(7 * 60 + 30) = -450, and +00:00 stays distinct
    // from Z. Fractions become nanoseconds: .5 is 500000000, and the tenth digit of .1234567891 is
    // cut off, not rounded. Second 60 is accepted for leap seconds.
    const DatetimeCase cases[] = {
        {"1979-05-27T07:32:00Z", {date, TomlTime{7, 32, 0, std::nullopt}, zulu}},
        {"1979-05-27t07:32:00z", {date, TomlTime{7, 32, 0, std::nullopt}, zulu}},
        {"1979-05-27 07:32:00-07:30", {date, TomlTime{7, 32, 0, std::nullopt}, TomlOffset{TomlOffsetKind::minutes, -450}}},
        {"1979-05-27T00:32:00.999999+00:00",
         {date, TomlTime{0, 32, 0, 999999000}, TomlOffset{TomlOffsetKind::minutes, 0}}},
        {"1979-05-27T07:32", {date, TomlTime{7, 32, std::nullopt, std::nullopt}, std::nullopt}},
        {"1979-05-27T07:32Z", {date, TomlTime{7, 32, std::nullopt, std::nullopt}, zulu}},
        {"1979-05-27", {date, std::nullopt, std::nullopt}},
        {"07:32:00.1234567891", {std::nullopt, TomlTime{7, 32, 0, 123456789}, std::nullopt}},
        {"23:59:60", {std::nullopt, TomlTime{23, 59, 60, std::nullopt}, std::nullopt}},
        {"00:00", {std::nullopt, TomlTime{0, 0, std::nullopt, std::nullopt}, std::nullopt}},
        {"2000-02-29", {TomlDate{2000, 2, 29}, std::nullopt, std::nullopt}},
        {"2024-12-31T23:59:59.5", {TomlDate{2024, 12, 31}, TomlTime{23, 59, 59, 500000000}, std::nullopt}},
    };
    for (const DatetimeCase& c : cases) {
        const TomlDocument document = parse_or_fail(std::string("v = ") + c.text);
        ASSERT_EQ(value_of(document).kind(), TomlValueKind::datetime) << c.text;
        EXPECT_EQ(value_of(document).as_datetime(), c.value) << c.text;
    }
    // 1900 is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above. An
    // offset needs both hours and minutes, with hours below 24, and it may only follow a date with
    // a time.
    for (const char* refused : {"1900-02-29", "2023-04-31", "2023-00-10", "2023-01-00", "1979-05-27T", "1979-05-27 7:32",
                                "1979-05-27T07:32:00+24:00", "1979-05-27T07:32:00+05", "07:60", "07:32:00.",
                                "1979-5-27", "07:32:00Z", "1979-05-27T07:32:00.5.5"}) {
        EXPECT_TRUE(test::refuses(std::string("v = ") + refused)) << refused;
    }
}


// Strings and comments are scanned eight bytes at a time: a byte that ends or breaks the run must
// be found at every position within and across those words.
struct RunBreakCase {
    const char* description;
    std::string prefix;  // text before the run of letters
    char breaker;        // the byte placed after the run
    std::string suffix;  // text after it
    // When false, the error must also lie exactly at the breaker.
    bool accepted;
    std::string decoded;  // the string's value when accepted, with {} standing for the run
};

TEST(TomlScalars, BytesThatEndARunAreFoundAtEveryPosition) {
    const RunBreakCase cases[] = {
        {"control character in a basic string", "v = \"", '\x01', "\"", false, ""},
        {"DEL in a literal string", "v = '", '\x7F', "'", false, ""},
        {"tab in a basic string", "v = \"", '\t', "z\"", true, "{}\tz"},
        {"escape in a basic string", "v = \"", '\\', "tz\"", true, "{}\tz"},
        {"backslash in a literal string", "v = '", '\\', "z'", true, "{}\\z"},
        {"quote inside a multi-line literal string", "v = '''", '\'', "z'''", true, "{}'z"},
        {"line feed in a basic string", "v = \"", '\n', "\"", false, ""},
        {"closing quote", "v = \"", '"', "", true, "{}"},
        {"control character in a comment", "v = 1 #", '\x02', "", false, ""},
        {"line end after a comment", "v = 1 #", '\n', "w = 2", true, ""},
    };
    for (const RunBreakCase& c : cases) {
        // Lengths 0 to 20 put the breaker at every place of two full words and into a third.
        for (std::size_t length = 0; length <= 20; ++length) {
            const std::string run(length, 'a');
            const std::string text = c.prefix + run + c.breaker + c.suffix;
            const auto document = parse_toml_document(text);
            ASSERT_EQ(document.has_value(), c.accepted) << c.description << ", run of " << length;
            if (!c.accepted) {
                // The breaker stands right after the prefix and the run: with a prefix of 5 bytes
                // and a run of 8, the offset is 13.
                EXPECT_EQ(document.error().offset, c.prefix.size() + length) << c.description << ", run of " << length;
                continue;
            }
            // In the accepted comment case v is an integer, so there is no string to compare.
            if (c.decoded.empty()) continue;
            std::string expected = c.decoded;
            // Puts the run in place of the two characters {}; a run of length 0 simply removes
            // them.
            expected.replace(expected.find("{}"), 2, run);
            EXPECT_EQ(value_of(*document).as_string(), expected) << c.description << ", run of " << length;
        }
    }
}

}  // namespace
}  // namespace vellumtide
