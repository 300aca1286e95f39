// Where the parser blames a refused text, as the line and column the editor reports.
#include <gtest/gtest.h>

#include "edit/toml/toml_document.hpp"

namespace vellumtide {
namespace {

// Feeds refused texts to parse_toml_document and checks the place that is blamed. The parser
// reports a byte offset, and toml_syntax_edit_error turns it into a line and column with the help
// of the same text. One test goes through semantic and syntax errors row by row, another covers an
// error that carries no offset, and the last moves control characters through a comment and checks
// the raw offset.
struct ErrorCase {
    const char* description;
    // A view with its own length, since the row with a NUL would end early as a plain C string.
    std::string_view text;
    std::uint64_t line;
    // Counted from 1 and in characters: in the last row two é of two bytes each stand before the
    // x, which is at column 10, while a count of bytes would give 12.
    std::uint64_t column;
};

TEST(TomlErrors, OffsetsPointAtTheCharacterThatMakesTheTextInvalid) {
    using namespace std::string_view_literals;
    // The place is where the parser can first tell that the text is wrong. A text that ends too
    // soon is blamed one past its last character: "a = [1, 2" has 9 characters and gives column
    // 10. A missing value is blamed on the newline, a bad escape on its backslash, and an integer
    // that is too large on its first digit. Three quotes before a key read as an empty key and a
    // stray quote, hence column 3.
    const ErrorCase cases[] = {
        // Semantic rules: at the start of the second definition (key or header).
        {"duplicate key", "a = 1\n  a = 2\n", 2, 3},
        {"duplicate key written with quotes", "a = 1\n'a' = 2\n", 2, 1},
        {"duplicate dotted key", "x.y = 1\nx.y = 2\n", 2, 1},
        {"duplicate key in an inline table", "t = { a = 1, a = 2 }", 1, 14},
        {"table defined twice", "[a]\nx = 1\n[a]\n", 3, 1},
        {"header for a table made by dotted keys", "[t]\na.b = 1\n[t.a]\n", 3, 1},
        {"dotted keys into a table with a header", "[a.b.c]\nz = 9\n[a]\nb.c.t = 1\n", 4, 1},
        {"implicit table extended by dotted keys, then given a header", "[a.b.c]\n[a]\nb.d = 1\n[a.b]\n", 4, 1},
        {"dotted keys through a value", "a = 1\na.b = 2\n", 2, 1},
        {"appending to a static array", "fruits = []\n[[fruits]]\n", 2, 1},
        {"table header over an array of tables", "[[a]]\n[a]\n", 2, 1},
        {"array-of-tables header over a table", "[a]\n[[a]]\n", 2, 1},
        {"extending an inline table by a dotted key", "t = { a = 1 }\nt.b = 2\n", 2, 1},
        {"extending an inline table by a header", "t = {}\n[t.x]\n", 2, 1},
        {"dotted key into an inline table inside one", "a = { k = {}, k.n = 1 }", 1, 15},
        // Syntax: at the offending character.
        {"bare key with a bad character", "a$b = 1", 1, 2},
        {"missing equals sign", "a 1", 1, 3},
        {"missing value", "a =\n", 1, 4},
        {"value then junk", "a = 1 2", 1, 7},
        {"leading zero", "a = 012", 1, 6},
        {"double underscore", "a = 1__2", 1, 7},
        {"trailing underscore", "a = 1_", 1, 7},
        {"float with trailing dot", "a = 1.", 1, 7},
        {"float with leading dot", "a = .5", 1, 5},
        {"exponent without digits", "a = 1e", 1, 7},
        {"integer overflow at the number", "a = 9223372036854775808", 1, 5},
        {"plus sign before hex", "a = +0x1", 1, 7},
        {"month 13", "d = 2000-13-01", 1, 10},
        {"February 29 outside a leap year", "d = 2001-02-29", 1, 13},
        {"hour 24", "t = 24:00", 1, 5},
        {"second 61", "t = 10:00:61", 1, 11},
        {"fraction without seconds", "t = 10:00.5", 1, 10},
        {"offset on a local time", "t = 10:00Z", 1, 10},
        {"lone CR at a line end", "a = 1\rb = 2", 1, 6},
        {"control character in a comment", "a = 1 # x\x01y", 1, 10},
        {"NUL in a comment", "# \0\n"sv, 1, 3},
        {"DEL in a string", "s = 'a\x7F'", 1, 7},
        {"newline in a basic string", "s = \"ab\ncd\"", 1, 8},
        {"unknown escape", "s = \"a\\qb\"", 1, 7},
        {"surrogate escape", "s = \"\\uD800\"", 1, 6},
        {"short hex escape", "s = \"\\x4\"", 1, 6},
        {"lone CR in a multi-line string", "s = '''a\rb'''", 1, 9},
        {"unterminated string at the end of the text", "s = \"abc", 1, 9},
        {"unterminated array", "a = [1, 2", 1, 10},
        {"missing comma in an array", "a = [1 2]", 1, 8},
        {"empty element in an array", "a = [1,,2]", 1, 8},
        {"comma alone in an inline table", "t = { , }", 1, 7},
        {"newline inside a key/value of an inline table", "t = { a\n= 1 }", 1, 8},
        {"multi-line string as a key", "\"\"\"k\"\"\" = 1", 1, 3},
        {"array header with a blank between the brackets", "[[a] ]", 1, 5},
        {"text after a header", "[a] b = 1", 1, 5},
        {"error on the third line counts CR LF once", "a = 1\r\nb = 2\r\nc = @\r\n", 3, 5},
        {"column counts characters, not bytes", "s = '\xC3\xA9\xC3\xA9' x", 1, 10},
    };
    for (const ErrorCase& c : cases) {
        const auto document = parse_toml_document(c.text);
        // The error may be read only once the parse is known to have failed.
        ASSERT_FALSE(document) << c.description;
        const EditError error = toml_syntax_edit_error(document.error(), c.text);
        // The message is the same for each refusal, so the position is what tells the user where
        // to look.
        EXPECT_EQ(error.message, Message("invalid TOML syntax")) << c.description;
        EXPECT_EQ(error.kind, ErrorKind::positioned) << c.description;
        EXPECT_EQ(error.input, ErrorInput::configuration) << c.description;
        EXPECT_EQ(error.line, c.line) << c.description;
        EXPECT_EQ(error.column, c.column) << c.description;
    }
}

TEST(TomlErrors, ErrorWithoutOffsetIsReportedAtTheStart) {
    const EditError error = toml_syntax_edit_error(TomlSyntaxError{}, "a = 1\nb");
    EXPECT_EQ(error.line, 1u);
    EXPECT_EQ(error.column, 1u);
}

// Comments are read eight bytes at a time: a control character is found at any place of a
// comment, and tabs and DEL are told apart.
TEST(TomlErrors, ControlCharactersAnywhereInAComment) {
    // Twenty places in a row are more than two blocks of eight, so the character meets each
    // position within a block, wherever the blocks begin.
    for (std::size_t at = 0; at < 20; ++at) {
        // Both ends of the range below the blank, 0 and 0x1F, are tried along with DEL, which lies
        // above the printable characters and needs a check of its own.
        for (const char control : {'\x01', '\x1F', '\x7F', '\0'}) {
            std::string text = "a = 1 # " + std::string(20, 'c') + "\n";
            // "a = 1 # " is 8 bytes long, so index 8 is the first c of the comment and 8 + at
            // moves through all twenty.
            text[8 + at] = control;
            const auto document = parse_toml_document(text);
            ASSERT_FALSE(document) << at << " " << int(control);
            EXPECT_EQ(document.error().offset, 8 + at) << at << " " << int(control);
        }
        // The é at the end brings bytes above 0x7F into the comment; neither they nor the tab may
        // be taken for control characters.
        std::string tabbed = "a = 1 # " + std::string(20, 'c') + "\xC3\xA9\n";
        tabbed[8 + at] = '\t';
        EXPECT_TRUE(parse_toml_document(tabbed)) << at;
    }
}

}  // namespace
}  // namespace vellumtide
