// Splice application and the separator-comma scan.
#include "edit/splice.hpp"

#include <gtest/gtest.h>

namespace vellumtide {
namespace {

// Tests two operations on byte ranges: applying a list of splices to a text, and finding the comma
// that separates two items while passing over comments. Both either give a full result or refuse,
// and the tables write a refusal as an empty optional. In this sample text each character is the
// hexadecimal digit of its own offset, so a is at 10 and f at 15, and expected results can be read
// off directly.
constexpr std::string_view text = "0123456789abcdef";

// List order matters only between insertions at one offset. Otherwise position decides: an
// insertion at 4 listed after the replacement of 4-8 still lands before it, giving 0123IR89abcdef.
// Ranges exclude their end, so 4-8 and 8-9 touch without overlapping.
TEST(ApplySplices, AppliesInSortedOrderAndRefusesOverlaps) {
    const struct {
        const char* description;
        SpliceList splices;
        std::optional<std::string> expected;
    } cases[] = {
        {"empty list copies", {}, std::string(text)},
        {"insertions at one offset keep their order", {{10, 10, "A"}, {10, 10, "B"}}, "0123456789ABabcdef"},
        {"insertion at the start of a replacement lands before it",
         {{4, 8, "R"}, {4, 4, "I"}},
         "0123IR89abcdef"},
        {"insertion at the end of a replacement lands after it", {{8, 8, "I"}, {4, 8, "R"}}, "0123RI89abcdef"},
        {"touching ranges are accepted", {{4, 8, "x"}, {8, 9, "y"}}, "0123xy9abcdef"},
        {"overlapping ranges are refused", {{4, 8, "x"}, {6, 9, "y"}}, std::nullopt},
        {"two replacements of one range are refused", {{4, 8, "x"}, {4, 8, "y"}}, std::nullopt},
        {"end past the text is refused", {{15, 17, ""}}, std::nullopt},
        {"append at the end", {{16, 16, "!"}}, "0123456789abcdef!"},
        {"start after end is refused", {{5, 4, ""}}, std::nullopt},
        {"deletion", {{0, 10, ""}}, "abcdef"},
        {"splices appended back to front are applied in text order", {{12, 14, "Y"}, {2, 3, "X"}},
         "01X3456789abYef"},
        {"a start past the end is refused", {{17, 17, ""}}, std::nullopt},
        {"an insertion at the start and a deletion to the end", {{0, 0, ">"}, {8, 16, ""}}, ">01234567"},
    };
    for (const auto& c : cases) {
        const Result<std::string> result = apply_splices(text, c.splices);
        if (c.expected) {
            ASSERT_TRUE(result.has_value()) << c.description;
            EXPECT_EQ(*result, *c.expected) << c.description;
        } else {
            // Overlaps, ranges past the end and reversed ranges all give the same message.
            ASSERT_FALSE(result.has_value()) << c.description;
            EXPECT_EQ(std::string_view(result.error().message.text()),
                      "cannot preserve surrounding configuration with this edit")
                << c.description;
        }
    }
}

// A text long enough for the copy to run in parts: splices sit across and beside the part borders
// of the result (a quarter, a half, three quarters), and every byte must land in its place.
TEST(ApplySplices, ALargeTextIsCopiedWholeAcrossItsParts) {
    // The 7 extra bytes make the size 41943047, which four does not divide: a quarter is 10485761
    // with 3 bytes left over.
    std::string large((std::size_t{40} << 20) + 7, '\0');
    // Without the i / 4093 term the letters would repeat every 26 bytes, and a part copied to an
    // offset wrong by such a multiple could go unnoticed.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    const std::size_t quarter = large.size() / 4;
    SpliceList splices = {
        {0, 3, "<start>"},
        {quarter - 2, quarter + 5, std::string(1000, '1')},
        {2 * quarter, 2 * quarter, "inserted at the half"},
        {3 * quarter - 100, 3 * quarter + 100, ""},
        {large.size() - 1, large.size(), "<end>"},
    };
    std::string expected = large;
    // Working from the last splice to the first keeps the offsets of those still to come valid.
    // This relies on the list being sorted and free of overlaps.
    for (auto splice = splices.rbegin(); splice != splices.rend(); ++splice) {
        expected.replace(splice->start, splice->end - splice->start, splice->replacement);
    }
    const Result<std::string> result = apply_splices(large, std::move(splices));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->size(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of 40 MiB.
    EXPECT_TRUE(*result == expected);
}

TEST(ApplySplices, RefusesACutInsideACharacter) {
    // The é fills offsets 1 and 2. This range starts inside it, the next one ends inside it, and
    // 1-3 covers it whole.
    EXPECT_FALSE(apply_splices("a\xC3\xA9z", {{2, 3, ""}}).has_value());
    EXPECT_FALSE(apply_splices("a\xC3\xA9z", {{1, 2, ""}}).has_value());
    EXPECT_EQ(apply_splices("a\xC3\xA9z", {{1, 3, "e"}}).value(), "aez");
}

TEST(FindSeparatorComma, SkipsCommentsAsAsked) {
    const struct {
        const char* description;
        std::string_view text;
        SlashComments slash_comments;
        std::optional<std::uint64_t> comma;
    } cases[] = {
        {"plain comma", "  ,  ", SlashComments::skipped, 2},
        {"line comment holding a comma is skipped", " // a, b\n , ", SlashComments::skipped, 10},
        {"slashes are ordinary without the flag", " // a, b\n , ", SlashComments::ordinary, 5},
        {"block comment holding a comma is skipped", "/* , */ ,", SlashComments::skipped, 8},
        {"unterminated block comment refuses", "/* , ", SlashComments::skipped, std::nullopt},
        {"hash comment is skipped without the flag", "# a, b\n,", SlashComments::ordinary, 7},
        {"line comment ends at a carriage return", "// x\r,", SlashComments::skipped, 5},
        {"no comma refuses", "   ", SlashComments::skipped, std::nullopt},
        {"multi-byte characters are passed over", "\xC3\xA9,", SlashComments::ordinary, 2},
        {"a block comment is not closed by its own slash", "/*/ , */ ,", SlashComments::skipped, 9},
        {"a line comment without a line end runs to the end", " // ,", SlashComments::skipped, std::nullopt},
        {"a hash comment ends only at a line feed", "# a\r, b\n,", SlashComments::ordinary, 8},
        {"a hash comment inside a block comment is skipped with it", "/* # */,", SlashComments::skipped, 7},
        {"a single slash before the end is an ordinary character", " /,", SlashComments::skipped, 2},
    };
    for (const auto& c : cases) {
        const Result<ByteRange> found = find_separator_comma(c.text, 0, c.text.size(), c.slash_comments);
        if (c.comma) {
            ASSERT_TRUE(found.has_value()) << c.description;
            EXPECT_EQ(*found, (ByteRange{*c.comma, *c.comma + 1})) << c.description;
        } else {
            EXPECT_FALSE(found.has_value()) << c.description;
        }
    }
}

TEST(FindSeparatorComma, StaysWithinItsRange) {
    // The comma at offset 2 lies just outside, since the end of the range is exclusive.
    EXPECT_FALSE(find_separator_comma("ab,cd", 0, 2, SlashComments::ordinary).has_value());
    // The search starts past the first comma, and the result counts from the start of the text,
    // not of the range.
    EXPECT_EQ(find_separator_comma(", ,", 1, 3, SlashComments::ordinary).value(), (ByteRange{2, 3}));
    // A block comment whose end lies past the range is unterminated within it.
    EXPECT_FALSE(find_separator_comma("/* , */,", 0, 5, SlashComments::skipped).has_value());
}

}  // namespace
}  // namespace vellumtide
