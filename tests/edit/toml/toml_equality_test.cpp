// toml_values_equal: the same value whatever the form, and converted tables.
#include <gtest/gtest.h>

#include "edit/toml/toml_equality.hpp"
#include "edit/toml/toml_value.hpp"
#include "toml_test_support.hpp"

namespace vellumtide {
namespace {

// Checks toml_values_equal on pairs of parsed values, and on tables and arrays of tables that
// as_value turns into values. The first test parses both sides with parse_toml_value and compares
// them in both orders. The second compares a converted item of a document with a parsed inline
// value, and the third takes converted values apart to see their kinds, order and contents.
struct EqualityCase {
    const char* a;
    const char* b;
    bool equal;
};

TEST(TomlEquality, ValuesCompareByMeaningNotForm) {
    // Type and value both count, spelling does not: 0x10 equals 16, but 1 differs from 1.0. Zeros
    // differ by sign, while nan and -nan are equal. Z and +00:00 stay apart although they name the
    // same instant, yet +00:00 equals -00:00. A time keeps whether seconds and a fraction were
    // written, so 07:32:00 differs from 07:32:00.0, but .5 equals .500. Arrays compare in order,
    // inline tables by key.
    const EqualityCase cases[] = {
        {"\"abc\"", "'abc'", true},
        {"\"a\\u0062c\"", "'''abc'''", true},
        {"\"abc\"", "\"abd\"", false},
        {"1", "1.0", false},
        {"\"1\"", "1", false},
        {"0x10", "16", true},
        {"1_000", "+1000", true},
        {"0.0", "-0.0", false},
        {"1e2", "100.0", true},
        {"nan", "-nan", true},
        {"inf", "-inf", false},
        {"true", "true", true},
        {"true", "false", false},
        {"1979-05-27T07:32:00Z", "1979-05-27T07:32:00+00:00", false},
        {"1979-05-27T07:32:00Z", "1979-05-27t07:32:00z", true},
        {"1979-05-27T07:32:00Z", "1979-05-27 07:32:00Z", true},
        {"1979-05-27T07:32:00+00:00", "1979-05-27T07:32:00-00:00", true},
        {"07:32", "07:32:00", false},
        {"07:32:00", "07:32:00.0", false},
        {"07:32:00.5", "07:32:00.500", true},
        {"1979-05-27", "1979-05-27T00:00:00", false},
        {"[1, 2]", "[1, 2]", true},
        {"[1, 2]", "[2, 1]", false},
        {"[1, 2]", "[1, 2, 3]", false},
        {"[]", "[ ]", true},
        {"[[1], {a = 1}]", "[ [ 1 ], { a = 1 } ]", true},
        {"{ a = 1, b = 2 }", "{ b = 2, a = 1 }", true},
        {"{ a.b = 1 }", "{ a = { b = 1 } }", true},
        {"{ a = 1 }", "{ a = 1, b = 2 }", false},
        {"{ a = 1, b = 2 }", "{ a = 1, c = 2 }", false},
        {"{ a = { b = [1, {c = 'x'}] } }", "{ a.b = [1, { c = \"x\" }] }", true},
        {"{ a = { b = [1, {c = 'x'}] } }", "{ a.b = [1, { c = \"y\" }] }", false},
    };
    for (const EqualityCase& c : cases) {
        const Result<TomlNewValue> a = parse_toml_value(c.a);
        const Result<TomlNewValue> b = parse_toml_value(c.b);
        // Stops the test before a failed Result is dereferenced below.
        ASSERT_TRUE(a && b) << c.a << " / " << c.b;
        EXPECT_EQ(toml_values_equal(a->parsed.value(), b->parsed.value()), c.equal) << c.a << " vs " << c.b;
        // The swapped call catches a comparison that walks the keys of one side alone: each key of
        // { a = 1 } is also in { a = 1, b = 2 }, but not the other way round.
        EXPECT_EQ(toml_values_equal(b->parsed.value(), a->parsed.value()), c.equal) << c.b << " vs " << c.a;
    }
}

struct ConversionCase {
    const char* description;
    const char* document;
    const char* key;
    const char* value;
    bool equal;
};

TEST(TomlEquality, TablesAndArraysOfTablesCompareAsInlineValues) {
    // Headers, dotted keys and implicit tables come down to the same nested data: [a.b] with y = 2
    // makes a equal to { b.y = 2 }. The order of an array of tables still counts, so [[p]] tables
    // holding 1 and 2 do not equal an array holding 2 and 1.
    const ConversionCase cases[] = {
        {"header table", "[a]\nx = 1\n", "a", "{ x = 1 }", true},
        {"header table with a sub-table", "[a]\nx = 1\n[a.b]\ny = 2\n", "a", "{ x = 1, b = { y = 2 } }", true},
        {"implicit table", "[a.b]\ny = 2\n", "a", "{ b.y = 2 }", true},
        {"dotted table", "a.b = 1\na.c = 'x'\n", "a", "{ c = 'x', b = 1 }", true},
        {"table differs by a value", "[a]\nx = 1\n", "a", "{ x = 2 }", false},
        {"table is not a scalar", "[a]\nx = 1\n", "a", "5", false},
        {"array of tables", "[[p]]\nn = 1\n[[p]]\nn = 2\n", "p", "[{ n = 1 }, { n = 2 }]", true},
        {"array of tables in another order", "[[p]]\nn = 1\n[[p]]\nn = 2\n", "p", "[{ n = 2 }, { n = 1 }]", false},
        {"nested array of tables", "[[p]]\n[[p.q]]\nz = true\n", "p", "[{ q = [{ z = true }] }]", true},
        {"empty table", "[e]\n", "e", "{}", true},
    };
    for (const ConversionCase& c : cases) {
        const TomlDocument document = test::parse_or_fail(c.document);
        const std::optional<TomlValue> existing = document.root().find(c.key).as_value();
        ASSERT_TRUE(existing) << c.description;
        // Makes sure the row goes through the conversion: an item that is already a plain value
        // would not test it.
        EXPECT_NE(document.root().find(c.key).kind(), TomlItemKind::value) << c.description;
        const Result<TomlNewValue> value = parse_toml_value(c.value);
        ASSERT_TRUE(value) << c.description;
        EXPECT_EQ(toml_values_equal(*existing, value->parsed.value()), c.equal) << c.description;
    }
}

TEST(TomlEquality, ConvertedValuesListTheirParts) {
    const TomlDocument document = test::parse_or_fail("[[p]]\nn = 1\n[[p]]\nn = 2\n[t]\ns.u = 'v'\n");
    const TomlValue array = *document.root().find("p").as_value();
    EXPECT_EQ(array.kind(), TomlValueKind::array);
    EXPECT_EQ(array.array_size(), 2u);
    // The converted array has no source range, although the array of tables it comes from reports
    // that of its first header.
    EXPECT_FALSE(array.range());
    std::vector<std::int64_t> numbers;
    for (const TomlValue element : array.elements()) {
        EXPECT_EQ(element.kind(), TomlValueKind::inline_table);
        numbers.push_back(element.as_table().find("n").value().as_integer());
    }
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2}));
    const TomlValue table = *document.root().find("t").as_value();
    EXPECT_EQ(table.kind(), TomlValueKind::inline_table);
    // s exists through the dotted key s.u alone, so this reaches a table nested in a converted
    // one, which must convert in turn.
    const TomlValue s = *table.as_table().find("s").as_value();
    EXPECT_EQ(s.kind(), TomlValueKind::inline_table);
    EXPECT_EQ(s.as_table().find("u").value().as_string(), "v");
}

}  // namespace
}  // namespace vellumtide
