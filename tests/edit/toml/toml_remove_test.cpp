// "remove" through the TOML editor: whole lines, inline-table entries with one comma, tables
// and arrays of tables with their sub-tables.
#include <gtest/gtest.h>

#include "edit/toml/toml_line_range.hpp"
#include "toml_edit_case.hpp"

namespace vellumtide {
namespace {

using namespace test;

// Checks what a removal leaves of a TOML text, byte for byte. Each row hands run_toml_edit_cases
// an input, a key path, the remove operation and the expected outcome: a new text, no change, or a
// refusal with or without a line and column. The tests go from single lines to inline entries to
// whole tables, since each form has its own rule for which separators go too. The last test skips
// the editor and calls toml_line_range directly on byte offsets.
TEST(TomlRemove, TakesAValuesWholeLineWhenOnlyWhiteSpaceFollows) {
    run_toml_edit_cases({
        {"first of two lines", "a = 1\nb = 2\n", {"a"}, remove, new_text("b = 2\n")},
        {"comment after the value stays", "a = 1 # note\n", {"a"}, remove, new_text(" # note\n")},
        {"multi-line array", "a = [\n  1,\n  2\n]\nb = 1\n", {"a"}, remove, new_text("b = 1\n")},
        {"last line without a line end", "a = 1", {"a"}, remove, new_text("")},
        {"indented line in CR LF text", "[t]\r\n  a = 1\r\nb = 2\r\n", {"t", "a"}, remove, new_text("[t]\r\nb = 2\r\n")},
        {"trailing blanks before CR LF", "a = 1 \t\r\nb = 2\r\n", {"a"}, remove, new_text("b = 2\r\n")},
        {"dotted key line", "[s]\nnet.host = 'h'\nnet.port = 1\n", {"s", "net", "port"}, remove,
         new_text("[s]\nnet.host = 'h'\n")},
        {"missing key", "a = 1\n", {"b"}, remove, nothing_to_change()},
        {"missing parents", "a = 1\n", {"x", "y", "z"}, remove, nothing_to_change()},
        {"empty configuration", "", {"a"}, remove, nothing_to_change()},
        {"through a value", "a = 1\n", {"a", "b"}, remove, refused_at(1, 5, "expected a mapping at the parent key")},
        {"configuration does not parse", "a = 1\nb = ?\n", {"a"}, remove, refused_at(2, 5, "invalid TOML syntax")},
    });
}

// An entry takes the comma after it, or the one before it when it is the last; a last entry
// followed by a trailing comma loses both, as "a = 1,\n  b = 2," becomes "a = 1". Blanks, line
// ends and comments around the entry stay, which is why two blanks remain in "{  b = 2 }".
TEST(TomlRemove, CutsAnInlineEntryWithOneComma) {
    // Removing x.y, the sole key of x, must not make x itself vanish, so an empty x = {} is added
    // at the end. Removing x as a whole is refused, because its dotted entries may lie apart with
    // others between them. In { x.a = 1, z = 2, x.b = 3 }, z has to count as the middle entry by
    // its place in the text, although x.b belongs to the table opened before it.
    run_toml_edit_cases({
        {"first of two", "t = { a = 1, b = 2 }", {"t", "a"}, remove, new_text("t = {  b = 2 }")},
        {"last of two", "t = { a = 1, b = 2 }", {"t", "b"}, remove, new_text("t = { a = 1  }")},
        {"only entry", "t = { a = 1 }", {"t", "a"}, remove, new_text("t = {  }")},
        {"middle of three", "t = { a = 1, b = 2, c = 3 }", {"t", "b"}, remove, new_text("t = { a = 1,  c = 3 }")},
        {"last, with a trailing comma, over lines", "t = {\n  a = 1,\n  b = 2,\n}\n", {"t", "b"}, remove,
         new_text("t = {\n  a = 1\n  \n}\n")},
        {"after a comment line", "t = {\n  a = 1,\n  # about b\n  b = 2\n}\n", {"t", "b"}, remove,
         new_text("t = {\n  a = 1\n  # about b\n  \n}\n")},
        {"nested inline table", "x = { y = { a = 1, b = 2 } }", {"x", "y", "b"}, remove,
         new_text("x = { y = { a = 1  } }")},
        {"dotted entry", "t = { x.y = 1, z = 2 }", {"t", "x", "y"}, remove, new_text("t = {  z = 2, x = {} }")},
        {"inline table under a header, CR LF", "[s]\r\nt = { a = 1, b = 2 }\r\n", {"s", "t", "a"}, remove,
         new_text("[s]\r\nt = {  b = 2 }\r\n")},
        {"only entry, with a trailing comma", "t = { a = 1, }", {"t", "a"}, remove, new_text("t = {  }")},
        {"first entry after a comment line", "t = { # c\n  a = 1, b = 2 }", {"t", "a"}, remove,
         new_text("t = { # c\n   b = 2 }")},
        {"comma in a comment is no separator", "t = {\n  a = 1 # x, y\n  , b = 2\n}\n", {"t", "b"}, remove,
         new_text("t = {\n  a = 1 # x, y\n   \n}\n")},
        {"entries ordered by position, dotted ones apart", "t = { x.a = 1, z = 2, x.b = 3 }", {"t", "z"}, remove,
         new_text("t = { x.a = 1,  x.b = 3 }")},
        {"dotted inline table has no range of its own", "t = { x.y = 1, z = 2 }", {"t", "x"}, remove,
         refused("cannot preserve surrounding configuration with this edit")},
    });
}

// A table is removed piece by piece: its header, its entries, and the headers and entries of every
// table below it, wherever they stand. Blank lines and comments between the pieces are kept. A
// table that has no header, being only implied by [a.b] or by dotted keys, is removed through its
// parts.
TEST(TomlRemove, DeletesTablesWithTheirHeadersEntriesAndSubTables) {
    // Finding the end of a header means reading its keys with their quoting: a ] or # inside
    // quotes is part of the key, \" does not close a double-quoted key, and a backslash in a
    // single-quoted key escapes nothing.
    run_toml_edit_cases({
        {"blank line between tables stays", "[a]\nx = 1\n\n[b]\ny = 2\n", {"a"}, remove, new_text("\n[b]\ny = 2\n")},
        {"comment after the header stays", "[a] # about a\nx = 1\n", {"a"}, remove, new_text(" # about a\n")},
        {"sub-tables go too", "[a]\nx = 1\n[a.b]\ny = 2\n[c]\n", {"a"}, remove, new_text("[c]\n")},
        {"array of tables", "[[p]]\nn = 1\n[[p]]\nn = 2\n", {"p"}, remove, new_text("")},
        {"array of tables with sub-tables", "[[p]]\nn = 1\n[p.q]\nm = 1\n[[p]]\nn = 2\n[r]\n", {"p"}, remove,
         new_text("[r]\n")},
        {"quoted header key holding ] and #", "[\"a]#b\"]\nx = 1\n[c]\n", {"a]#b"}, remove, new_text("[c]\n")},
        {"literal header key holding ] and #, with a comment", "['x]#'] # c\ny = 1\n", {"x]#"}, remove,
         new_text(" # c\n")},
        {"escaped quote in a header key", "[\"a\\\"]\"]\nx = 1\n", {"a\"]"}, remove, new_text("")},
        {"literal header key ending in a backslash", "['a\\'] # ]\nx = 1\n", {"a\\"}, remove, new_text(" # ]\n")},
        {"single quote inside a double-quoted header key", "[\"it's]\"]\nx = 1\n", {"it's]"}, remove,
         new_text("")},
        {"a ] in the comment after the header", "[a] # [x]\nx = 1\n", {"a"}, remove, new_text(" # [x]\n")},
        {"comment after a value of the table stays", "[a]\nx = 1 # c\n[b]\n", {"a"}, remove, new_text(" # c\n[b]\n")},
        {"indented header with trailing blanks", "  [a]  \n  x = 1\n[b]\n", {"a"}, remove, new_text("[b]\n")},
        {"dotted table at the root", "a.b = 1\na.c = 2\n", {"a"}, remove, new_text("")},
        {"dotted table sharing its prefix", "[s]\nnet.host = 'h'\nnet.port = 1\n", {"s"}, remove, new_text("")},
        {"dotted table under a header", "[s]\nnet.host = 'h'\nnet.port = 1\nk = 2\n", {"s", "net"}, remove,
         new_text("[s]\nk = 2\n")},
        {"array of tables below a dotted table", "[fruit]\napple.color = \"red\"\n[[fruit.apple.seeds]]\nn = 1\n",
         {"fruit"}, remove, new_text("")},
        {"table below a dotted table", "[fruit]\napple.color = 1\n[fruit.apple.texture]\nsmooth = true\n[x]\n",
         {"fruit"}, remove, new_text("[x]\n")},
        {"table below a dotted table at the root", "a.b = 1\n[a.c]\nx = 1\n", {"a"}, remove, new_text("")},
        {"implicit table", "[a.b]\nx = 1\n[a.c]\ny = 2\n", {"a"}, remove, new_text("")},
        {"CR LF text", "[a]\r\nx = 1\r\n\r\n[b]\r\n", {"a"}, remove, new_text("\r\n[b]\r\n")},
    });
}

struct LineRangeCase {
    const char* description;
    const char* text;
    // Byte offsets with the end exclusive: 6 and 11 cover the five bytes of "b = 2".
    std::uint64_t start;
    std::uint64_t end;
    ByteRange expected;
};

TEST(TomlRemove, LineRangeFollowsTheUnicodeWhiteSpaceRule) {
    // White space beyond ASCII counts too: after "a = 1" come three bytes of ideographic space, CR
    // and LF, so the end moves from 5 to 10. The two bytes of an accented letter are no white
    // space and leave the range as it was.
    const LineRangeCase cases[] = {
        {"whole line", "a = 1\nb = 2\n", 6, 11, {6, 12}},
        {"comment stays", "a = 1 # c\n", 0, 5, {0, 5}},
        {"last line without line end", "x\na = 1", 2, 7, {2, 7}},
        {"ideographic space and CR", "a = 1\xE3\x80\x80\r\n", 0, 5, {0, 10}},
        {"non-space character after", "a = 1\xC3\xA9\n", 0, 5, {0, 5}},
        {"range over two lines", "a = [\n1]\nb\n", 0, 8, {0, 9}},
    };
    for (const LineRangeCase& c : cases) {
        EXPECT_EQ(toml_line_range(c.text, c.start, c.end), c.expected) << c.description;
    }
}

}  // namespace
}  // namespace vellumtide
