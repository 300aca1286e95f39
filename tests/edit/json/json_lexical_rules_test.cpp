// The eight-byte scans agree with the byte rules for every byte value at every position.
#include "edit/json/json_lexical_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vellumtide {
namespace {

std::size_t first_not_blank(std::string_view text, std::size_t from) {
    while (from < text.size() && is_json_blank(static_cast<unsigned char>(text[from]))) ++from;
    return from;
}

std::size_t first_line_end(std::string_view text, std::size_t from) {
    return std::min(text.find_first_of("\n\r", from), text.size());
}

std::size_t first_special(std::string_view text, std::size_t from) {
    while (from < text.size() && !ends_plain_string_run(static_cast<unsigned char>(text[from]))) ++from;
    return from;
}

TEST(LexicalRules, BlankSpaceIsExactlyFourBytes) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool blank = byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
        EXPECT_EQ(is_json_blank(static_cast<unsigned char>(byte)), blank) << byte;
        const bool special = byte == '"' || byte == '\\' || byte < 0x20;
        EXPECT_EQ(ends_plain_string_run(static_cast<unsigned char>(byte)), special) << byte;
    }
}

// Every byte value, at every position of a 20-byte text, among fillers that sit right next to
// the thresholds the word tests use (a space before a "!", 0x1F and 0x20, "\"" and "#").
TEST(LexicalRules, EightByteScansMatchTheByteByByteRules) {
    for (const char filler : {' ', '\t', 'a', '!', '#', '\x7F', '\x80', '\xFF', '\x1F', '\x20', '\x5B'}) {
        for (std::size_t position = 0; position < 20; ++position) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(20, filler);
                text[position] = static_cast<char>(byte);
                for (std::size_t from : {std::size_t{0}, std::size_t{3}}) {
                    ASSERT_EQ(skip_json_blank(text, from), first_not_blank(text, from))
                        << "filler " << int(filler) << " byte " << byte << " at " << position << " from " << from;
                    ASSERT_EQ(find_string_special(text, from), first_special(text, from))
                        << "filler " << int(filler) << " byte " << byte << " at " << position << " from " << from;
                    ASSERT_EQ(find_line_end(text, from), first_line_end(text, from))
                        << "filler " << int(filler) << " byte " << byte << " at " << position << " from " << from;
                }
            }
        }
    }
}

// A "*/" at every position of a 20-byte text, with a stray "*" or "/" at every other position:
// the first whole "*/" is found, and a lone "*" at the end is none.
TEST(LexicalRules, BlockCommentEndIsTheFirstStarSlash) {
    for (const char stray : {'*', '/'}) {
        for (std::size_t close = 0; close <= 20; ++close) {
            for (std::size_t other = 0; other < 20; ++other) {
                std::string text(20, 'a');
                if (close < 19) text.replace(close, 2, "*/");
                text[other] = stray;
                const std::size_t expected = std::min(text.find("*/"), text.size());
                ASSERT_EQ(find_block_comment_end(text, 0), expected) << text;
            }
        }
    }
    EXPECT_EQ(find_block_comment_end("*", 0), 1U);
    EXPECT_EQ(find_block_comment_end("**/", 0), 1U);
}

TEST(LexicalRules, ScansStopAtTheEnd) {
    EXPECT_EQ(skip_json_blank("", 0), 0U);
    EXPECT_EQ(skip_json_blank("          \n\r\t  ", 0), 15U);
    EXPECT_EQ(find_string_special("abcdefghijklmnop", 2), 16U);
    EXPECT_EQ(find_string_special("abc", 3), 3U);
}

}  // namespace
}  // namespace vellumtide
