// parse_toml_value: the value text of "set", its raw text and its refusals.
#include <gtest/gtest.h>

#include "edit/toml/toml_value.hpp"

namespace vellumtide {
namespace {

struct RawTextCase {
    const char* description;
    const char* value_text;
    const char* raw_text;
    TomlValueKind kind;
};

// The raw text runs from the first to the last byte of the value. Blanks, comments and line ends
// outside are dropped, while those inside stay untouched: the array keeps its "# one" comment and
// its single CR LF, but loses the blank line and "# end" after the bracket.
TEST(TomlValueText, RawTextIsTheValueAsWrittenWithoutSurroundings) {
    const RawTextCase cases[] = {
        {"integer", "42", "42", TomlValueKind::integer},
        {"blanks and a comment around", "  0x2A  # answer\n", "0x2A", TomlValueKind::integer},
        {"literal string keeps quotes and backslash", "'C:\\dir'", "'C:\\dir'", TomlValueKind::string},
        {"array over three lines", "[\n  1, # one\n  2,\r\n]\n\n# end\n", "[\n  1, # one\n  2,\r\n]",
         TomlValueKind::array},
        {"inline table over lines", "{\n a = 1,\n}", "{\n a = 1,\n}", TomlValueKind::inline_table},
        {"datetime with space", "1979-05-27 07:32:00", "1979-05-27 07:32:00", TomlValueKind::datetime},
        {"multi-line string", "\"\"\"\nx\n\"\"\"", "\"\"\"\nx\n\"\"\"", TomlValueKind::string},
    };
    for (const RawTextCase& c : cases) {
        const Result<TomlNewValue> value = parse_toml_value(c.value_text);
        ASSERT_TRUE(value) << c.description;
        EXPECT_EQ(value->raw_text, c.raw_text) << c.description;
        EXPECT_EQ(value->parsed.value().kind(), c.kind) << c.description;
    }
    // The raw text keeps the spelling, the parsed value holds the decoded content. TOML literal
    // strings have no escapes, so 'a\b' in the value text reads as a, backslash, b.
    const Result<TomlNewValue> literal = parse_toml_value("'a\\b'");
    EXPECT_EQ(literal->parsed.value().as_string(), "a\\b");
}

// The parsed value has to survive three things in turn: its source text being overwritten, a move
// into another object, and the end of both the text and the moved-from result.
TEST(TomlValueText, ParsedValueOutlivesTheTextAndMoves) {
    std::optional<TomlNewValue> kept;
    {
        std::string text = "{ a = [1, 2], b = \"x\\ty\" }";
        Result<TomlNewValue> value = parse_toml_value(text);
        ASSERT_TRUE(value);
        // The same length is written over the old bytes, so no reallocation is needed and a view
        // still pointing into the text would read '#' characters and fail the checks below.
        text.assign(text.size(), '#');
        kept.emplace(std::move(*value));
    }
    const TomlTable table = kept->parsed.value().as_table();
    // The escape \t in the basic string was decoded to a tab character.
    EXPECT_EQ(table.find("b").value().as_string(), "x\ty");
    EXPECT_EQ(table.find("a").value().array_size(), 2u);
}

struct ErrorCase {
    const char* description;
    const char* value_text;
    ErrorKind kind;
    Message message;
    // Line and column count from 1 and are compared for positioned errors only; the plain cases
    // hold 0 as a filler.
    std::uint64_t line;
    std::uint64_t column;
};

TEST(TomlValueText, RefusalsAndTheirPositionsInTheValueText) {
    // Positions are those of the value text itself: three blanks give column 4, where a value was
    // still expected, and the '@' after a line break and two blanks gives 2:3. Text that continues
    // with a key or table on a new line gets the plain error, but a second value on the same line,
    // "1 2", is a syntax error at column 3. [value.x] is refused at its header instead of being
    // counted as a further table.
    const ErrorCase cases[] = {
        {"empty text", "", ErrorKind::positioned, "invalid TOML value", 1, 1},
        {"blank text", "   ", ErrorKind::positioned, "invalid TOML value", 1, 4},
        {"unterminated array", "[1, 2", ErrorKind::positioned, "invalid TOML value", 1, 6},
        {"bad character first", "@", ErrorKind::positioned, "invalid TOML value", 1, 1},
        {"error on the second line keeps its column", "[1,\n  @]", ErrorKind::positioned, "invalid TOML value", 2, 3},
        {"a second value on the same line", "1 2", ErrorKind::positioned, "invalid TOML value", 1, 3},
        {"a header only", "\n[t]", ErrorKind::positioned, "invalid TOML value", 1, 1},
        {"a further key", "1\nx = 2", ErrorKind::plain, "expected a single TOML value", 0, 0},
        {"a further table", "1\n[t]", ErrorKind::plain, "expected a single TOML value", 0, 0},
        {"a table named value", "1\n[value.x]", ErrorKind::positioned, "invalid TOML value", 2, 1},
    };
    for (const ErrorCase& c : cases) {
        const Result<TomlNewValue> value = parse_toml_value(c.value_text);
        ASSERT_FALSE(value) << c.description;
        EXPECT_EQ(value.error().kind, c.kind) << c.description;
        EXPECT_EQ(value.error().message, c.message) << c.description;
        EXPECT_EQ(value.error().input, ErrorInput::value) << c.description;
        if (c.kind == ErrorKind::positioned) {
            EXPECT_EQ(value.error().line, c.line) << c.description;
            EXPECT_EQ(value.error().column, c.column) << c.description;
        }
    }
}

// A value outlives the value text it was read from: the raw text and the parsed value are its own.
TEST(TomlValue, OutlivesTheValueText) {
    std::string text = "{ name = 'n', list = [1, 2] }";
    const Result<TomlNewValue> value = parse_toml_value(text);
    ASSERT_TRUE(value);
    // Overwriting in place with the same length would show up in both checks below if either part
    // still referred to this text.
    text.assign(text.size(), 'x');
    EXPECT_EQ(value->raw_text, "{ name = 'n', list = [1, 2] }");
    EXPECT_EQ(value->parsed.value().as_table().find("name").value().as_string(), "n");
}

// Reading an item or a value as another kind than its own ends the process with the reason;
// no input reaches these reads, as callers look at the kind first.
TEST(TomlValueDeathTest, ReadsOfTheWrongKindEndTheProcess) {
    // A string serves as the value of the wrong kind for both the integer and the table read.
    const Result<TomlNewValue> value = parse_toml_value("'text'");
    ASSERT_TRUE(value);
    // EXPECT_DEATH runs its statement in a child process and matches the pattern against what that
    // process writes to stderr, so the test itself goes on to the next check.
    EXPECT_DEATH((void)value->parsed.value().as_integer(), "read as another kind");
    // A default-made item has kind none and so holds no value to read.
    EXPECT_DEATH((void)TomlItem().value(), "does not hold one");
    EXPECT_DEATH((void)value->parsed.value().as_table(), "read as another kind");
}

}  // namespace
}  // namespace vellumtide
