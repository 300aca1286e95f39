// Line and column of positioned errors.
#include "edit/edit_error.hpp"

#include <gtest/gtest.h>

namespace vellumtide {
namespace {

TEST(EditError, LineAndColumnFromOffset) {
    // The line is one more than the line feeds before the offset, and the column one more than the
    // characters since the last of them. An offset past the end counts as the end, and one inside
    // a character as that character's start: offset 4 in a, F0 9F 98 80, b has only the a before
    // it, giving column 2. The literal is split before b because b is a hex digit and would extend
    // the escape.
    const struct {
        const char* description;
        std::string_view text;
        std::size_t offset;
        std::uint64_t line;
        std::uint64_t column;
    } cases[] = {
        {"start of text", "abcde", 0, 1, 1},
        {"end of text", "abcde", 5, 1, 6},
        {"beyond the end", "abcde", 99, 1, 6},
        {"just after a line feed", "ab\ncd", 3, 2, 1},
        {"at a line feed", "ab\ncd", 2, 1, 3},
        {"inside a two-byte character", "ab\xC3\xA9x", 3, 1, 3},
        {"after a multi-byte character", "\xE2\x82\xAC" "x", 3, 1, 2},
        {"tab counts once", "\tx", 1, 1, 2},
        {"CR LF counts as one line end", "a\r\nb\r\nc", 6, 3, 1},
        {"carriage return is part of its line", "ab\r\n", 2, 1, 3},
        {"empty text", "", 0, 1, 1},
        {"inside a four-byte character", "a\xF0\x9F\x98\x80" "b", 4, 1, 2},
        {"a character after a line feed and a tab", "x\n\t\xC3\xA9y", 5, 2, 3},
        {"the last line of CR LF text holds no carriage return", "a\r\nbc", 4, 2, 2},
    };
    for (const auto& c : cases) {
        const EditError error = EditError::at_offset("invalid JSON syntax", c.text, c.offset);
        EXPECT_EQ(error.kind, ErrorKind::positioned) << c.description;
        EXPECT_EQ(error.line, c.line) << c.description;
        EXPECT_EQ(error.column, c.column) << c.description;
        // No input is passed to at_offset, so a positioned error refers to the configuration
        // unless changed afterwards.
        EXPECT_EQ(error.input, ErrorInput::configuration) << c.description;
        EXPECT_FALSE(error.path.has_value()) << c.description;
    }
}

// A plain error takes its input from the caller and has no text or offset to derive a position
// from.
TEST(EditError, PlainErrorsCarryOnlyMessageAndInput) {
    const EditError error = EditError::plain("value is not UTF-8", ErrorInput::value);
    EXPECT_EQ(error.kind, ErrorKind::plain);
    EXPECT_EQ(error.input, ErrorInput::value);
    EXPECT_EQ(std::string_view(error.message.text()), "value is not UTF-8");
    EXPECT_FALSE(error.path.has_value());
}

}  // namespace
}  // namespace vellumtide
