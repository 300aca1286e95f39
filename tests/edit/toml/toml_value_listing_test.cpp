// The value listing of tables and inline tables.
#include <gtest/gtest.h>

#include "edit/toml/toml_value_listing.hpp"
#include "toml_test_support.hpp"

namespace vellumtide {
namespace {

// "a.b=text" lines for each listed pair: the decoded key path and the value's text.
std::vector<std::string> describe(const TomlDocument& document, TomlTable table) {
    // Lines keep the order of the listing, so comparing the vectors checks order as well as
    // content. Keys are joined decoded and without quotes, so a key that itself holds a dot could
    // not be told from two segments here.
    std::vector<std::string> lines;
    for (const TomlListedValue& listed : toml_value_listing(table)) {
        std::string line;
        for (const TomlEntry& entry : listed.key_path) {
            if (!line.empty()) line += '.';
            line += entry.key();
        }
        lines.push_back(line + "=" + test::text_of(document, listed.value.range()));
    }
    return lines;
}

struct ListingCase {
    const char* description;
    const char* document;
    // The names lead from the root to the table whose values are listed.
    std::vector<std::string_view> path;  // empty for the root
    std::vector<std::string> listing;
};

// A table made by dotted keys adds its values under longer key paths. Tables with headers, arrays
// of tables and implicit tables are skipped, while an inline table counts as one value and is not
// opened.
TEST(TomlValueListing, DottedTablesAreFlattenedOthersLeftOut) {
    // The order goes by table, not strictly by text: "a.b = 1, c = 2, a.d.e = 3" on three lines
    // lists both entries of a before c, since a comes first.
    const ListingCase cases[] = {
        {"plain values in order", "b = 1\na = 'x'\n", {}, {"b=1", "a='x'"}},
        {"dotted tables at the root", "a.b = 1\nc = 2\na.d.e = 3\n", {}, {"a.b=1", "a.d.e=3", "c=2"}},
        {"tables with headers and arrays of tables add nothing", "x = 1\n[t]\ny = 2\n[[p]]\n", {}, {"x=1"}},
        {"implicit tables add nothing", "[a.b]\nk = 1\n", {}, {}},
        {"header table with dotted keys", "[s]\nport = 80\nnet.host = 'h'\n", {"s"}, {"port=80", "net.host='h'"}},
        {"inline table", "t = { x.y = 1, z = { w = 2 } }\n", {"t"}, {"x.y=1", "z={ w = 2 }"}},
        {"inline tables and arrays are values", "v = { a = 1 }\nw = [1]\n", {}, {"v={ a = 1 }", "w=[1]"}},
        {"empty table", "[e]\n", {"e"}, {}},
    };
    for (const ListingCase& c : cases) {
        const TomlDocument document = test::parse_or_fail(c.document);
        // The root needs its own branch because item_at with an empty path returns an item of kind
        // none, from which no table can be had.
        const std::optional<TomlTable> table =
            c.path.empty() ? std::optional<TomlTable>(document.root()) : test::item_at(document, c.path).as_mapping();
        ASSERT_TRUE(table) << c.description;
        EXPECT_EQ(describe(document, *table), c.listing) << c.description;
    }
}

TEST(TomlValueListing, KeyPathsCarryTheirKeyRanges) {
    // The key is indented, quoted and spaced around its dot to show that ranges cover the key as
    // written: quotes belong to it, blanks do not. "[t]\n" is four bytes and the indent two, so
    // 'a' starts at offset 6.
    const TomlDocument document = test::parse_or_fail("[t]\n  'a' . b = 1\n");
    const std::vector<TomlListedValue> listing = toml_value_listing(document.root().find("t").table());
    // The sizes are asserted first because the lines below index into the listing and its key
    // path.
    ASSERT_EQ(listing.size(), 1u);
    ASSERT_EQ(listing[0].key_path.size(), 2u);
    EXPECT_EQ(test::text_of(document, listing[0].key_path[0].key_range()), "'a'");
    EXPECT_EQ(listing[0].key_path[0].key_range().start, 6u);
    EXPECT_EQ(test::text_of(document, listing[0].key_path[1].key_range()), "b");
}

}  // namespace
}  // namespace vellumtide
