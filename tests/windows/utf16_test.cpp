// Conversions between UTF-16 (possibly with unpaired surrogates) and UTF-8.
#include "windows/utf16.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellumtide {
namespace {

// Checks the conversions between UTF-16 and UTF-8 on tables of well-formed and broken text. The
// strict functions must refuse broken input with an empty optional, while the lossy one replaces
// each unpaired surrogate with U+FFFD and keeps the rest. Further tests cover a view that ends
// inside a pair and a round trip in both directions.
constexpr char16_t high = 0xD83D;  // the first half of U+1F600
constexpr char16_t low = 0xDE00;   // the second half

std::u16string units(std::initializer_list<char16_t> list) { return std::u16string(list); }

struct ToUtf8Case {
    const char* description;
    std::u16string text;
    std::optional<std::string> strict;  // nothing: refused
    std::string lossy;
};

TEST(Utf16, ConvertsToUtf8) {
    // In the row with a high before a pair, the first high is followed by another high and becomes
    // EF BF BD, while the second joins the low into F0 9F 98 80. Text with a NUL passes its length
    // explicitly, as a plain literal would end at the NUL. The literal before "b" is split because
    // b would otherwise be read as another hex digit.
    const ToUtf8Case cases[] = {
        {"empty", u"", "", ""},
        {"ASCII", u"C:\\dir", "C:\\dir", "C:\\dir"},
        {"two-byte character", u"\u00E9", "\xC3\xA9", "\xC3\xA9"},
        {"three-byte character", u"\u65E5", "\xE6\x97\xA5", "\xE6\x97\xA5"},
        {"last BMP character", u"\uFFFF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
        {"surrogate pair", units({high, low}), "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"highest scalar value", u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"NUL kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3)},
        {"lone high surrogate", units({u'a', high, u'b'}), std::nullopt, "a\xEF\xBF\xBD" "b"},
        {"lone low surrogate", units({low}), std::nullopt, "\xEF\xBF\xBD"},
        {"high surrogate at the end", units({u'a', high}), std::nullopt, "a\xEF\xBF\xBD"},
        {"two high surrogates", units({high, high}), std::nullopt, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"reversed pair", units({low, high}), std::nullopt, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high before a pair", units({high, high, low}), std::nullopt, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"pair before a lone low", units({high, low, low}), std::nullopt, "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
    };
    for (const ToUtf8Case& c : cases) {
        EXPECT_EQ(utf16_to_utf8(c.text), c.strict) << c.description;
        EXPECT_EQ(utf16_to_utf8_lossy(c.text), c.lossy) << c.description;
    }
}

struct ToUtf16Case {
    const char* description;
    std::string text;
    std::optional<std::u16string> expected;  // nothing: refused
};

TEST(Utf16, ConvertsFromUtf8) {
    // The refused rows break different rules: ED A0 80 would decode to the surrogate U+D800, C0 AF
    // is a two-byte form of the one-byte slash, and F4 90 80 80 would be U+110000, one past the
    // highest scalar value.
    const ToUtf16Case cases[] = {
        {"empty", "", u""},
        {"ASCII", "--file", u"--file"},
        {"two-byte character", "\xC3\xA9", u"\u00E9"},
        {"three-byte character", "\xE6\x97\xA5", u"\u65E5"},
        {"four-byte character becomes a pair", "\xF0\x9F\x98\x80", units({high, low})},
        {"highest scalar value", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
        {"overlong", "\xC0\xAF", std::nullopt},
        {"truncated sequence", "a\xE6\x97", std::nullopt},
        {"stray continuation byte", "\x80", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    };
    for (const ToUtf16Case& c : cases) {
        EXPECT_EQ(utf8_to_utf16(c.text), c.expected) << c.description;
    }
}

TEST(Utf16, StopsAPairAtTheEndOfAView) {
    const std::u16string pair = units({high, low});
    // The matching low half still follows in memory, so a converter that read past the view's end
    // would find a complete pair and wrongly accept it.
    const std::u16string_view first_half = std::u16string_view(pair).substr(0, 1);
    EXPECT_EQ(utf16_to_utf8(first_half), std::nullopt);
    EXPECT_EQ(utf16_to_utf8_lossy(first_half), "\xEF\xBF\xBD");
}

TEST(Utf16, RoundTripsEveryScalarValueClass) {
    // Covers UTF-8 lengths from one to four bytes, plus U+E000, the first scalar value after the
    // surrogate range.
    const std::u16string text = u"a\u00E9\u65E5\U0001F600\U0010FFFF\uE000";
    const std::optional<std::string> utf8 = utf16_to_utf8(text);
    ASSERT_TRUE(utf8.has_value());
    EXPECT_EQ(utf8_to_utf16(*utf8), text);
}

}  // namespace
}  // namespace vellumtide
