// Source ranges and table flags of the document model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "edit/toml/toml_document.hpp"
#include "edit/toml/toml_value_listing.hpp"
#include "toml_test_support.hpp"

namespace vellumtide {
namespace {

using test::item_at;
using test::parse_or_fail;
using test::text_of;

// Checks where the document model says that values, keys, tables and arrays of tables stand in the
// source, and the flags that tell kinds of tables apart. Most tests parse a text, walk to an item
// by its decoded key path and compare the source text at its range, or its start offset, with the
// row. The rest look at element order, lookup by key and the key starts given by
// toml_value_listing.
struct ValueRangeCase {
    const char* description;
    const char* document;
    // Decoded keys from the root down, one for each level, so a dotted key takes several.
    std::vector<std::string_view> path;
    const char* value_text;
};

TEST(TomlRanges, ValuesSpanTheirOwnTextOnly) {
    // A range leaves out blanks and comments around the value but keeps those inside it, as in the
    // array over three lines. The literal that closes with five quotes owns all five: two belong
    // to its content and three end it.
    const ValueRangeCase cases[] = {
        {"integer with comment", "a = 0x2A  # answer\n", {"a"}, "0x2A"},
        {"basic string with escapes", "s = \"a\\tb\" \n", {"s"}, "\"a\\tb\""},
        {"literal string", "s = 'C:\\x'", {"s"}, "'C:\\x'"},
        {"multi-line basic string", "s = \"\"\"\none\ntwo\"\"\"\n", {"s"}, "\"\"\"\none\ntwo\"\"\""},
        {"multi-line literal with quotes at the end", "s = '''x'''''\n", {"s"}, "'''x'''''"},
        {"float", "f = -1_0.5e+3\n", {"f"}, "-1_0.5e+3"},
        {"datetime with space", "d = 1979-05-27 07:32:00Z # c\n", {"d"}, "1979-05-27 07:32:00Z"},
        {"local date before a comment", "d = 1979-05-27 # c\n", {"d"}, "1979-05-27"},
        {"array over three lines", "a = [\n  1, # one\n  2,\n]\n", {"a"}, "[\n  1, # one\n  2,\n]"},
        {"element of an array", "a = [ 1 , 'two' ]", {"a"}, "[ 1 , 'two' ]"},
        {"inline table", "t = { x = 1, y = [2] }\n", {"t"}, "{ x = 1, y = [2] }"},
        {"value inside an inline table", "t = { x = 1, y = [2] }\n", {"t", "y"}, "[2]"},
        {"value under a dotted key", "a.b.c = true\n", {"a", "b", "c"}, "true"},
        {"value in a table with CR LF", "[t]\r\nk = 'v'\r\n", {"t", "k"}, "'v'"},
        {"value inside a nested inline table", "x = { y = { z = 1 } }", {"x", "y"}, "{ z = 1 }"},
    };
    for (const ValueRangeCase& c : cases) {
        const TomlDocument document = parse_or_fail(c.document);
        const TomlItem item = item_at(document, c.path);
        // The range is read through value(), so an item of another kind must stop the test here.
        ASSERT_EQ(item.kind(), TomlItemKind::value) << c.description;
        EXPECT_EQ(text_of(document, item.value().range()), c.value_text) << c.description;
    }
}

// Commas and blanks between elements belong to the range of the array and not to that of an
// element.
TEST(TomlRanges, ArrayElementsHaveTheirOwnRanges) {
    const TomlDocument document = parse_or_fail("a = [ 1 , 'two' , [3] ]");
    std::vector<std::string> texts;
    for (const TomlValue element : item_at(document, {"a"}).value().elements()) {
        texts.push_back(text_of(document, element.range()));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "'two'", "[3]"}));
}

struct KeyRangeCase {
    const char* description;
    const char* document;
    std::vector<std::string_view> path;
    const char* key_text;
};

TEST(TomlRanges, KeysSpanTheirTextWithQuotes) {
    // The range covers the key as written, with quotes and escapes, while lookup uses the decoded
    // form. A header that defines an implicit table later brings its own spelling: after [x.y] and
    // then ['x'], the key of x is the quoted one. The last row makes sure that lookup still works
    // after such a change.
    const KeyRangeCase cases[] = {
        {"bare key", "port = 80", {"port"}, "port"},
        {"basic quoted key", "\"my key\" = 1", {"my key"}, "\"my key\""},
        {"literal quoted key", "'a.b' = 1", {"a.b"}, "'a.b'"},
        {"escaped key decodes", "\"\\u00e9\" = 1", {"\xC3\xA9"}, "\"\\u00e9\""},
        {"last part of a dotted key with blanks", "a . \"b\" = 1", {"a", "b"}, "\"b\""},
        {"first part of a dotted key", "a . \"b\" = 1", {"a"}, "a"},
        {"key inside an inline table", "t = { 'k' = 1 }", {"t", "k"}, "'k'"},
        {"table header key", "[ s . 't' ]\n", {"s", "t"}, "'t'"},
        {"implicit table defined later takes the later header", "[x.y]\n[x]\n", {"x"}, "x"},
        {"bare key defined later by an escaped header key", "[x.y]\n[\"\\u0078\"]\n", {"x"}, "\"\\u0078\""},
        {"escaped key defined later by a bare header key", "[\"\\u0078\".y]\n[x]\n", {"x"}, "x"},
        {"bare key defined later by a quoted header key", "[x.y]\n['x']\n", {"x"}, "'x'"},
        {"key redefined by another form is still found", "[x.y]\n[\"\\u0078\"]\n[x.z]\n", {"x", "z"}, "z"},
    };
    for (const KeyRangeCase& c : cases) {
        const TomlDocument document = parse_or_fail(c.document);
        // The key range belongs to the entry in the parent and not to the item, so the path is
        // split into the parent and its last segment. The path must not be empty.
        const std::vector<std::string_view> parent(c.path.begin(), c.path.end() - 1);
        // A path of one segment has the root as its parent, which is taken directly from the
        // document.
        const std::optional<TomlTable> mapping =
            parent.empty() ? std::optional<TomlTable>(document.root()) : item_at(document, parent).as_mapping();
        ASSERT_TRUE(mapping) << c.description;
        const std::optional<TomlEntry> entry = mapping->find_entry(c.path.back());
        ASSERT_TRUE(entry) << c.description;
        EXPECT_EQ(text_of(document, entry->key_range()), c.key_text) << c.description;
        // The decoded key must stay the same whichever spelling the range points at.
        EXPECT_EQ(entry->key(), c.path.back()) << c.description;
    }
    // Escaped keys of a table large enough to be indexed by key are found by their decoded text.
    std::string many;
    for (char c = 'a'; c <= 'z'; ++c) {
        char escape[16];
        std::snprintf(escape, sizeof escape, "\"\\u%04x\"", static_cast<unsigned>(c));
        many += std::string(escape) + " = 1\n";
    }
    const TomlDocument indexed = parse_or_fail(many);
    for (char c = 'a'; c <= 'z'; ++c) {
        // Looks for the plain letter, which occurs nowhere in the text as a key, so a lookup by
        // raw text would fail.
        const std::optional<TomlEntry> entry = indexed.root().find_entry(std::string(1, c));
        ASSERT_TRUE(entry) << c;
        EXPECT_EQ(entry->key(), std::string(1, c));
    }
    // The later header's key, not the one that named the table first.
    const TomlDocument document = parse_or_fail("[x.y]\n[x]\n");
    // [x.y] and its newline take bytes 0 to 5 and the second bracket is byte 6, so the later x is
    // at 7; the first x would give 1.
    EXPECT_EQ(document.root().find_entry("x")->key_range().start, 7u);
}

struct TableCase {
    const char* description;
    const char* document;
    std::vector<std::string_view> path;
    // Set for a table that exists only because a longer header passes through it, such as a in
    // [a.b]; a header of its own clears it.
    bool implicit;
    // Set for a table made by dotted keys. It can go together with is_inline, as for x in t = {
    // x.y = 1 }.
    bool dotted;
    bool is_inline;
    const char* range_text;  // from its start; "<no range>" when absent
};

TEST(TomlRanges, TablesCarryFlagsAndHeaderRanges) {
    // The range of a table is its header or its braces, without indentation or a trailing comment.
    // Tables made by dotted keys or implied by a longer header have none. How a table first came
    // about decides its flags: after [a.b.c], adding b.d = 1 under [a] leaves b implicit and not
    // dotted.
    const TableCase cases[] = {
        {"header table", "# c\n  [ a ] # x\nk = 1\n", {"a"}, false, false, false, "[ a ]"},
        {"implicit table", "[a.b]\n", {"a"}, true, false, false, "<no range>"},
        {"implicit table defined later", "[a.b]\n[a]\n", {"a"}, false, false, false, "[a]"},
        {"dotted table at the root", "a.b = 1\n", {"a"}, false, true, false, "<no range>"},
        {"dotted table under a header", "[s]\nnet.host = 'h'\n", {"s", "net"}, false, true, false, "<no range>"},
        {"inline table", "t = { a = 1 }\n", {"t"}, false, false, true, "{ a = 1 }"},
        {"dotted inline table", "t = { x.y = 1 }\n", {"t", "x"}, false, true, true, "<no range>"},
        {"table under a dotted table", "a.b = 1\n[a.c]\n", {"a", "c"}, false, false, false, "[a.c]"},
        {"implicit table extended by dotted keys", "[a.b.c]\n[a]\nb.d = 1\n", {"a", "b"}, true, false, false,
         "<no range>"},
    };
    for (const TableCase& c : cases) {
        const TomlDocument document = parse_or_fail(c.document);
        // as_mapping gives header tables and inline tables alike as a TomlTable, so one loop can
        // check both kinds.
        const std::optional<TomlTable> table = item_at(document, c.path).as_mapping();
        ASSERT_TRUE(table) << c.description;
        EXPECT_EQ(table->implicit(), c.implicit) << c.description;
        EXPECT_EQ(table->dotted(), c.dotted) << c.description;
        EXPECT_EQ(table->is_inline(), c.is_inline) << c.description;
        EXPECT_FALSE(table->is_root()) << c.description;
        EXPECT_EQ(text_of(document, table->range()), c.range_text) << c.description;
    }
}

TEST(TomlRanges, ArraysOfTablesStartAtTheirFirstHeader) {
    // The lines take 6 bytes each up to the second [[p]], which puts the first header at 6 and the
    // second at 24.
    const TomlDocument document = parse_or_fail("x = 1\n[[p]]\nn = 1\n[p.q]\n[[p]] # second\nn = 2\n");
    const TomlItem item = item_at(document, {"p"});
    ASSERT_EQ(item.kind(), TomlItemKind::array_of_tables);
    const TomlArrayOfTables array = item.array_of_tables();
    // The array as a whole reports just its first header, while each of its tables has the range
    // of its own header.
    EXPECT_EQ(text_of(document, array.range()), "[[p]]");
    EXPECT_EQ(array.range()->start, 6u);
    ASSERT_EQ(array.size(), 2u);
    std::vector<std::size_t> starts;
    std::vector<std::int64_t> numbers;
    for (const TomlTable table : array.tables()) {
        EXPECT_FALSE(table.implicit());
        EXPECT_FALSE(table.dotted());
        starts.push_back(table.range()->start);
        numbers.push_back(table.find("n").value().as_integer());
    }
    // The tables come in the order of the text, and each holds its own n.
    EXPECT_EQ(starts, (std::vector<std::size_t>{6, 24}));
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2}));
    // [p.q] went into the first table of the array.
    EXPECT_EQ(array.tables().begin().operator*().find("q").kind(), TomlItemKind::table);
}

TEST(TomlRanges, RootIsATableWithEntriesInOrderAndLookupByDecodedKey) {
    // Two of the keys are quoted, and the header [t] adds a fourth entry to the root after the
    // three values.
    const TomlDocument document = parse_or_fail("b = 1\n\"a\" = 2\n'c d' = 3\n[t]\n");
    EXPECT_TRUE(document.root().is_root());
    // The root has no header to point at, so it has no range.
    EXPECT_FALSE(document.root().range());
    std::vector<std::string> keys;
    for (const TomlEntry entry : document.root().entries()) keys.emplace_back(entry.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c d", "t"}));
    EXPECT_EQ(document.root().size(), 4u);
    EXPECT_EQ(document.root().find("a").value().as_integer(), 2);
    EXPECT_EQ(document.root().find("c d").value().as_integer(), 3);
    // Quotes are not part of a decoded key, and lookup is case-sensitive; a key that is not there
    // gives an item of kind none.
    EXPECT_EQ(document.root().find("\"a\"").kind(), TomlItemKind::none);
    EXPECT_EQ(document.root().find("A").kind(), TomlItemKind::none);
}

struct ListedKeyStartCase {
    const char* description;
    const char* document;
    std::vector<std::string_view> table_path;  // empty for the root
    // Byte offsets from the start of the document, counted from 0.
    std::vector<std::uint64_t> key_starts;    // of each listed pair, in order
};

// Each listed pair starts where its own line writes the key, even when dotted keys share a
// prefix that an earlier line made.
TEST(TomlRanges, ListedPairsStartAtTheirOwnLinesKey) {
    // In the first row [s] and its newline take 4 bytes, so the first net is at 4; that line is 15
    // bytes long, so the second net is at 19. Both lines share one table net, and a start taken
    // from that table would give 4 twice. Indentation does not count as key: in the second row a
    // line of 8 bytes and two blanks give 10.
    const ListedKeyStartCase cases[] = {
        {"shared prefix under a header", "[s]\nnet.host = 'h'\nnet.port = 1\n", {"s"}, {4, 19}},
        {"shared prefix at the root, indented", "a.b = 1\n  a.c = 2\n", {}, {0, 10}},
        {"three levels sharing two", "x.y.z = 1\nx.y.w = 2\n", {}, {0, 10}},
        {"shared prefix in an inline table", "t = { x.y = 1, x.z = 2 }", {"t"}, {6, 15}},
        {"plain keys", "a = 1\nb = 2\n", {}, {0, 6}},
    };
    for (const ListedKeyStartCase& c : cases) {
        const TomlDocument document = parse_or_fail(c.document);
        // An empty path stands for the root, which is taken directly since there is no segment to
        // walk.
        const std::optional<TomlTable> table =
            c.table_path.empty() ? std::optional<TomlTable>(document.root()) : item_at(document, c.table_path).as_mapping();
        ASSERT_TRUE(table) << c.description;
        std::vector<std::uint64_t> starts;
        for (const TomlListedValue& listed : toml_value_listing(*table)) starts.push_back(listed.key_start);
        // Comparing the whole list also checks how many pairs are listed and in which order.
        EXPECT_EQ(starts, c.key_starts) << c.description;
    }
}

}  // namespace
}  // namespace vellumtide
