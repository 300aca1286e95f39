// "set" through the TOML editor: replacements in place, insertions after headers, at the top
// of the file and inside inline tables, and tables replaced by values.
#include <gtest/gtest.h>

#include "edit/toml/toml_set.hpp"
#include "toml_edit_case.hpp"

namespace vellumtide {
namespace {

using namespace test;

// Setting a key that has a value swaps only the bytes of that value, so the comment and blanks
// around it stay: in "port = 80 # web" just "80" gives way to "81". Values are compared by type
// and content before anything is written. 0x50 is 80, so that edit changes nothing, while 1 and
// 1.0 differ as integer and float and the text is rewritten.
TEST(TomlSet, ReplacesAnExistingValueByItsExactRange) {
    // The raw text case shows that the new value loses its own blanks and comment: from "  'C:\x'
    // # path" only the quoted string reaches the document, with its quotes.
    run_toml_edit_cases({
        {"value under a header with a comment", "[s]\nport = 80 # web\n", {"s", "port"}, "81",
         new_text("[s]\nport = 81 # web\n")},
        {"equal value written differently", "port = 0x50\n", {"port"}, "80", nothing_to_change()},
        {"equal string in other quotes", "s = 'a'\n", {"s"}, "\"a\"", nothing_to_change()},
        {"entry of an inline table", "x = { a = 1, b = 2 }\n", {"x", "b"}, "3", new_text("x = { a = 1, b = 3 }\n")},
        {"value under a dotted key", "a.b = 1\n", {"a", "b"}, "2", new_text("a.b = 2\n")},
        {"multi-line array replaced by a scalar", "a = [\n  1,\n  2,\n] # list\nb = 0\n", {"a"}, "true",
         new_text("a = true # list\nb = 0\n")},
        {"key written in quotes is found", "\"port\" = 1\n", {"port"}, "2", new_text("\"port\" = 2\n")},
        {"raw text kept as written", "a = 1\n", {"a"}, "  'C:\\x'  # path\n", new_text("a = 'C:\\x'\n")},
        {"integer replaced by a float", "a = 1\n", {"a"}, "1.0", new_text("a = 1.0\n")},
        {"shared dotted prefix", "[s]\nnet.host = 'h'\nnet.port = 1\n", {"s", "net", "port"}, "2",
         new_text("[s]\nnet.host = 'h'\nnet.port = 2\n")},
    });
}

// A new line goes directly below the header of the nearest table on the path that has one, and the
// segments left over become a dotted key: {"a", "b", "c"} below [a] gives "b.c = 1". With no such
// header the line goes to offset 0, above a leading comment too, because a key written after any
// header would belong to that header's table.
TEST(TomlSet, WritesAMissingKeyAsOneLineAfterTheNearestHeaderOrAtTheTop) {
    run_toml_edit_cases({
        {"empty configuration, dotted key", "", {"a", "b"}, "1", new_text("a.b = 1\n")},
        {"empty configuration", "", {"a"}, "1", new_text("a = 1\n")},
        {"root key above a leading comment", "# c\n[t]\n", {"k"}, "\"v\"", new_text("k = \"v\"\n# c\n[t]\n")},
        {"first line after the header", "[server]\nhost = \"h\"\n", {"server", "port"}, "80",
         new_text("[server]\nport = 80\nhost = \"h\"\n")},
        {"header without a line end", "[t]", {"t", "k"}, "1", new_text("[t]\nk = 1\n")},
        {"header with a comment", "[t] # about t\nx = 1\n", {"t", "k"}, "1",
         new_text("[t] # about t\nk = 1\nx = 1\n")},
        {"above the comments below the header", "[t]\n# about x\nx = 1\n", {"t", "k"}, "1",
         new_text("[t]\nk = 1\n# about x\nx = 1\n")},
        {"below an implicit table at the top", "[a.b]\nx = 1\n", {"a", "c"}, "1",
         new_text("a.c = 1\n[a.b]\nx = 1\n")},
        {"through a dotted table under a header", "[server]\nnet.host = 'h'\n", {"server", "net", "port"}, "80",
         new_text("[server]\nnet.port = 80\nnet.host = 'h'\n")},
        {"missing tables below a header", "[a]\nx = 1\n", {"a", "b", "c"}, "1", new_text("[a]\nb.c = 1\nx = 1\n")},
        {"segment with a dot is quoted", "[t]\n", {"t", "a.b"}, "1", new_text("[t]\n\"a.b\" = 1\n")},
        {"segment with a double quote", "", {"say \"hi\""}, "1", new_text("'say \"hi\"' = 1\n")},
        {"segment with a tab and a backslash reads back", "", {"a\t\\"}, "1", new_text("'a\t\\' = 1\n")},
        {"segment with a control character reads back", "[t]\n", {"t", "it's\x01"}, "1",
         new_text("[t]\n\"it's\\u0001\" = 1\n")},
        {"multi-line value keeps its own line ends", "a = 1\r\n", {"b"}, "[\n  1,\n  2,\n]",
         new_text("b = [\n  1,\n  2,\n]\r\na = 1\r\n")},
        {"sub-table header of an array of tables", "[[p]]\n[p.q]\n", {"p", "q", "x"}, "1",
         refused_at(1, 1, "expected a mapping at the parent key")},
    });
}

// One CR LF pair anywhere in the document is enough to make inserted lines end with CR LF, even
// when the lines next to them end with LF. Where the last header has no line end, the break added
// after it follows the same choice, so "[t]" becomes "[t]\r\nk = 1\r\n".
TEST(TomlSet, InsertedLinesEndWithTheDocumentsNewline) {
    run_toml_edit_cases({
        {"CR LF everywhere", "[t]\r\na = 1\r\n", {"t", "b"}, "2", new_text("[t]\r\nb = 2\r\na = 1\r\n")},
        {"CR LF once, elsewhere", "a = 1\r\n[t]\nx = 1\n", {"t", "b"}, "2", new_text("a = 1\r\n[t]\nb = 2\r\nx = 1\n")},
        {"last header without a line end in CR LF text", "a = 1\r\n[t]", {"t", "k"}, "1",
         new_text("a = 1\r\n[t]\r\nk = 1\r\n")},
        {"LF only", "[t]\na = 1\n", {"t", "b"}, "2", new_text("[t]\nb = 2\na = 1\n")},
    });
}

// The edit goes into the deepest inline table on the path that has braces of its own. In { a.c = 2
// } the table a has none, so {"x", "a", "e", "f"} is written in x as "a.e.f = 3", with the prefix
// a repeated.
TEST(TomlSet, AddsAMissingKeyAtTheEndOfTheInnermostInlineTable) {
    // An empty table gets its entry right after the opening brace, so blanks inside end up behind
    // it: "{ }" becomes "{z = 1 }". Otherwise the new entry follows the one that ends last in the
    // text, ahead of a trailing comma. In "x.a = 1, z = 2, x.b = 3" a walk grouped by table meets
    // z last, yet x.b ends last, so w must follow x.b.
    run_toml_edit_cases({
        {"after the last entry", "x = { a = 1 }\n", {"x", "b"}, "2", new_text("x = { a = 1, b = 2 }\n")},
        {"empty inline table", "x = {}\n", {"x", "b"}, "2", new_text("x = {b = 2}\n")},
        {"empty inline table with blanks", "x = { y = { } }\n", {"x", "y", "z"}, "1",
         new_text("x = { y = {z = 1 } }\n")},
        {"inner inline table", "x = { a = { c = 1 } }\n", {"x", "a", "d"}, "2",
         new_text("x = { a = { c = 1, d = 2 } }\n")},
        {"after a dotted entry that ends last", "x = { b = 1, a.c = 2 }\n", {"x", "d"}, "3",
         new_text("x = { b = 1, a.c = 2, d = 3 }\n")},
        {"through a dotted entry, with a dotted key", "x = { a.c = 2 }\n", {"x", "a", "e", "f"}, "3",
         new_text("x = { a.c = 2, a.e.f = 3 }\n")},
        {"under a header", "[t]\nx = { a = 1 }\n", {"t", "x", "b"}, "'s'", new_text("[t]\nx = { a = 1, b = 's' }\n")},
        {"multi-line inline table", "x = {\n  a = 1,\n}\n", {"x", "b"}, "2", new_text("x = {\n  a = 1, b = 2,\n}\n")},
        {"inline table inside a dotted entry", "x = { a.b = { c = 1 } }\n", {"x", "a", "b", "d"}, "2",
         new_text("x = { a.b = { c = 1, d = 2 } }\n")},
        {"after the entry that ends last, not the one listed last", "t = { x.a = 1, z = 2, x.b = 3 }\n", {"t", "w"}, "4",
         new_text("t = { x.a = 1, z = 2, x.b = 3, w = 4 }\n")},
    });
}

// Unless the table already equals the value, all its text goes, sub-tables included, and the value
// is then placed as a missing key would be in what remains. For {"s", "t"} the section [s.t]
// disappears and "t = 2" appears below [s], not where the section stood.
TEST(TomlSet, ReplacesATableOrArrayOfTablesByAValue) {
    // The line end is chosen after the deletion, so a table that held the only CR LF leaves an LF
    // document behind. The parent's header may also come after the deleted table: with [a.b]
    // before [a], the position for "b = 2" has to be counted in the shortened text.
    run_toml_edit_cases({
        {"table equal to the value", "[a]\nx = 1\n", {"a"}, "{ x = 1 }", nothing_to_change()},
        {"table by a scalar", "[a]\nx = 1\n", {"a"}, "5", new_text("a = 5\n")},
        {"table with sub-tables", "[a]\nx = 1\n[a.b]\ny = 2\n[c]\nz = 3\n", {"a"}, "5",
         new_text("a = 5\n[c]\nz = 3\n")},
        {"table under a header", "[s]\nk = 1\n[s.t]\nx = 1\n", {"s", "t"}, "2", new_text("[s]\nt = 2\nk = 1\n")},
        {"dotted table with a shared prefix", "[s]\nnet.host = 'h'\nnet.port = 1\n", {"s"}, "5", new_text("s = 5\n")},
        {"array of tables equal to the value", "[[p]]\nn = 1\n[[p]]\nn = 2\n", {"p"}, "[{n = 1}, {n = 2}]",
         nothing_to_change()},
        {"array of tables by a scalar", "[[p]]\nn = 1\n[[p]]\nn = 2\n", {"p"}, "3", new_text("p = 3\n")},
        {"array of tables below a dotted table", "[fruit]\napple.color = \"red\"\n[[fruit.apple.seeds]]\nn = 1\n",
         {"fruit"}, "1", new_text("fruit = 1\n")},
        {"table by an inline table", "[a]\nx = 1\n", {"a"}, "{ x = 2 }", new_text("a = { x = 2 }\n")},
        {"implicit table", "[a.b]\nx = 1\n", {"a"}, "1", new_text("a = 1\n")},
        {"CR LF text", "[a]\r\nx = 1\r\n[b]\r\n", {"a"}, "1", new_text("a = 1\r\n[b]\r\n")},
        {"the shortened text chooses its own newline", "[a]\r\nx = 1\r\n", {"a"}, "5", new_text("a = 5\n")},
        {"dotted table at the root", "a.b = 1\na.c = 2\n", {"a"}, "5", new_text("a = 5\n")},
        {"parent header after the table", "[a.b]\nx = 1\n[a]\ny = 2\n", {"a", "b"}, "2",
         new_text("[a]\nb = 2\ny = 2\n")},
        {"parent header after the table, without a line end", "[s.t]\nx = 1\n[s]", {"s", "t"}, "2",
         new_text("[s]\nt = 2\n")},
        {"the table held the only CR LF", "[s]\nk = 1\n[s.t]\r\nx = 1\r\n", {"s", "t"}, "2",
         new_text("[s]\nt = 2\nk = 1\n")},
        {"implicit parent", "[a.b]\nx = 1\n[a.c]\ny = 2\n", {"a", "b"}, "5", new_text("a.b = 5\n[a.c]\ny = 2\n")},
        {"dotted parent under a header", "[s]\na.b.c = 1\na.d = 2\n", {"s", "a", "b"}, "5",
         new_text("[s]\na.b = 5\na.d = 2\n")},
        {"sub-tables of a table under a header", "[s]\nk = 1\n[s.t]\nx = 1\n[s.t.u]\ny = 2\n[s.v]\n", {"s", "t"}, "2",
         new_text("[s]\nt = 2\nk = 1\n[s.v]\n")},
    });
}

// The expected answer is CR LF when the text left after the deletions holds at least one CR LF
// pair, and LF otherwise, also when nothing is left. A lone CR does not count as a line end.
TEST(TomlSet, ChoosesTheNewlineOfTheTextThatDeletionsLeave) {
    struct Case {
        const char* description;
        std::string text;
        // Each deletion is a half-open byte range with nothing put in its place: {2, 5} on
        // "a\nb\r\nc\n" takes out "b\r\n" and leaves "a\nc\n".
        SpliceList deletions;
        std::string_view newline;
    };
    // Searching the original text for a pair is not enough. In "a\rx\nb" the CR and LF become
    // neighbours only once the x at offset 2 is gone. In "a\rxy\n" neither deletion joins them
    // alone, and the list names the later range first, so the result must not depend on the order
    // of the list.
    const Case cases[] = {
        {"no deletion", "a\r\nb", {}, "\r\n"},
        {"the only pair deleted", "a\nb\r\nc\n", {{2, 5, {}}}, "\n"},
        {"a pair kept after the deletion", "a\nb\r\nc\r\n", {{2, 5, {}}}, "\r\n"},
        {"a pair made by the join", "a\rx\nb", {{2, 3, {}}}, "\r\n"},
        {"a join across two deletions, listed out of order", "a\rxy\n", {{3, 4, {}}, {2, 3, {}}}, "\r\n"},
        {"everything deleted", "a\r\n", {{0, 3, {}}}, "\n"},
        {"a lone CR", "a\rb\n", {}, "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toml_document_newline(c.text, c.deletions), c.newline) << c.description;
    }
}

// Lines and columns count from 1 and point to the item that blocks the path: the value 1 at 3:5,
// or the opening bracket of an array-of-tables header, after its indent. Columns count characters,
// so the two-byte letter in the quoted key counts once and its array is at column 7, not 8.
TEST(TomlSet, RefusesWhatItCannotWriteOrRead) {
    // Refusals marked ErrorInput::value carry positions in the value text, not in the
    // configuration. The value is read first: with both "a = " and "[" broken, the error is the
    // one at 1:2 of the value. An unterminated "[1, 2" is reported one past its five characters,
    // at column 6.
    run_toml_edit_cases({
        {"parent is an integer on line 3", "x = 1\ny = 2\na = 1\n", {"a", "b"}, "1",
         refused_at(3, 5, "expected a mapping at the parent key")},
        {"parent is an array of tables", "x = 1\n\n[[a]]\nn = 1\n", {"a", "b"}, "1",
         refused_at(3, 1, "expected a mapping at the parent key")},
        {"parent is an array", "a = [1]\n", {"a", "0"}, "1", refused_at(1, 5, "expected a mapping at the parent key")},
        {"indented array-of-tables header", "x = 0\n  [[a]]\n", {"a", "b"}, "1",
         refused_at(2, 3, "expected a mapping at the parent key")},
        {"column counts characters", "x = 1\n\"\xC3\xA9\" = [1]\n", {"\xC3\xA9", "a"}, "1",
         refused_at(2, 7, "expected a mapping at the parent key")},
        {"dotted inline table has no range of its own", "t = { x.y = 1, z = 2 }\n", {"t", "x"}, "5",
         refused("cannot preserve surrounding configuration with this edit")},
        {"configuration does not parse", "a = 1\nb = ?\n", {"a"}, "2", refused_at(2, 5, "invalid TOML syntax")},
        {"a lone CR in a string does not parse", "s = \"\"\"a\rb\"\"\"\n", {"k"}, "1",
         refused_at(1, 9, "invalid TOML syntax")},
        {"empty value text", "a = 1\n", {"a"}, "", refused_at(1, 1, "invalid TOML value", ErrorInput::value)},
        {"unterminated array value", "a = 1\n", {"a"}, "[1, 2", refused_at(1, 6, "invalid TOML value", ErrorInput::value)},
        {"value with a further key", "a = 1\n", {"a"}, "1\nx = 2",
         refused("expected a single TOML value", ErrorInput::value)},
        {"value checked before the configuration", "a = \n", {"a"}, "[", refused_at(1, 2, "invalid TOML value", ErrorInput::value)},
    });
}

}  // namespace
}  // namespace vellumtide
