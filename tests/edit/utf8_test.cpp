// UTF-8 validation and repair.
#include "edit/utf8.hpp"

#include <gtest/gtest.h>

namespace vellumtide {
namespace {

TEST(Utf8, ValidatesWellFormedSequencesOnly) {
    const struct {
        std::string_view text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii", true},
        {std::string_view("nul\0inside", 10), true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},
        {"\x80", false},
        {"\xC3", false},
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"ok\xE2\x82", false},        // truncated at the end
        {"eight ascii\xC3\xA9 then more ascii", true},
        {"sixteen ascii by\x80", false},
        {"seven b\xFF" "after", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

// A text of 40 MiB is checked in four parts of 10 MiB; each case puts its bytes across the
// border of the first two parts, starting `before` bytes ahead of it.
TEST(Utf8, SequencesAcrossThePartsOfALargeTextAreJudgedWhole) {
    constexpr std::size_t size = std::size_t{40} << 20;
    // The border is at byte 10,485,760. A case with `before` 3 starts at 10,485,757, so a
    // four-byte character has its last byte at the border itself.
    constexpr std::size_t border = size / 4;
    const struct {
        const char* description;
        std::string_view bytes;
        std::size_t before;
        bool valid;
    } cases[] = {
        {"four-byte character, border after its lead", "\xF0\x9F\x98\x80", 1, true},
        {"four-byte character, border before its last byte", "\xF0\x9F\x98\x80", 3, true},
        {"two-byte character ending at the border", "\xC3\xA9", 2, true},
        {"continuation byte alone at the border", "\x80", 0, false},
        {"sequence cut short at the border", "\xE2\x82" "a", 2, false},
        {"overlong across the border", "\xE0\x80\xAF", 1, false},
        {"surrogate across the border", "\xED\xA0\x80", 2, false},
        {"four continuation bytes from the border", "\x80\x80\x80\x80", 0, false},
        {"lead and four continuation bytes across the border", "\xF0\x9F\x98\x80\x80", 2, false},
    };
    std::string text(size, 'a');
    for (const auto& c : cases) {
        // Bytes are overwritten one for one, so the text keeps its size and the border stays where
        // it is.
        text.replace(border - c.before, c.bytes.size(), c.bytes);
        EXPECT_EQ(is_valid_utf8(text), c.valid) << c.description;
        // The filler is put back, or the bytes of an invalid case could make the cases after it
        // fail.
        text.replace(border - c.before, c.bytes.size(), std::string(c.bytes.size(), 'a'));
    }
    // A two-byte lead as the very last byte has no continuation to follow, so the check must also
    // look at how the last part ends.
    text.back() = '\xC3';
    EXPECT_FALSE(is_valid_utf8(text)) << "truncated at the end of the last part";
}

TEST(Utf8, ReplacesEachMaximalIllFormedSubpart) {
    // The literal is split because b would otherwise be read as a further hex digit of the escape.
    EXPECT_EQ(replace_invalid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // E2 82 is a correct beginning of a three-byte character, so both bytes together give one
    // replacement.
    EXPECT_EQ(replace_invalid_utf8("\xE2\x82" "x"), "\xEF\xBF\xBD" "x");
    EXPECT_EQ(replace_invalid_utf8("\xC3\xA9"), "\xC3\xA9");
    // A0 may not follow ED, so no two of these bytes form a beginning and each gets its own
    // replacement: three in, three out.
    EXPECT_EQ(replace_invalid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vellumtide
