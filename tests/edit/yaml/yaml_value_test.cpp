// Reading a value file and writing it as one line of flow YAML.
#include <gtest/gtest.h>

#include "edit/yaml/yaml_value.hpp"

namespace vellumtide {
namespace {

// Feeds short YAML texts to read_yaml_value and checks both results it can give: one line of flow
// YAML, or an error with its message, kind and position. Both tests walk a table, and the row's
// description is printed when a check fails. In the renderings, quoted scalars come out in double
// quotes, plain ones stay plain unless the text needs quoting, as "a, b" does, and an absent value
// is written as null.
TEST(ReadYamlValue, Renderings) {
    const struct {
        const char* description;
        const char* value;
        const char* rendered;
    } cases[] = {
        {"plain number", "8080\n", "8080"},
        {"quoted number stays a string", "'8080'", "\"8080\""},
        {"plain text with a space", "hello world", "hello world"},
        {"plain text with a comma", "a, b", "\"a, b\""},
        {"folded plain scalar", "hello\n  world", "hello world"},
        {"literal block scalar", "|\n  line1\n  line2\n", "\"line1\\nline2\\n\""},
        {"block sequence", "- 1\n- two\n", "[1, two]"},
        {"block mapping", "a: 1\nb: [x, y]\n", "{a: 1, b: [x, y]}"},
        {"empty mapping", "{}", "{}"},
        {"empty sequence", "[]", "[]"},
        {"absent value", "key:\n", "{key: null}"},
        {"tilde", "~", "~"},
        {"comment after the value", "5 # five\n", "5"},
        {"quoted key", "{'k': v}", "{\"k\": v}"},
        {"control character escaped", "\"a\\u0001b\"", "\"a\\u0001b\""},
        {"non-ASCII kept", "'\xC3\xA9'", "\"\xC3\xA9\""},
        {"nested flow", "{a: {b: [1, {c: d}]}}", "{a: {b: [1, {c: d}]}}"},
        {"collection as a key", "? [a]\n: 1\n", "{[a]: 1}"},
    };
    for (const auto& c : cases) {
        const Result<YamlValue> value = read_yaml_value(c.value);
        // A failing row ends the whole test here, because the next line may read `rendered` only
        // from a result that holds a value.
        ASSERT_TRUE(value) << c.description << ": " << value.error().message.text();
        EXPECT_EQ(value->rendered, c.rendered) << c.description;
    }
}

// Anchors, tags and duplicate keys are refused wherever they stand in the value, with one shared
// message.
TEST(ReadYamlValue, Refusals) {
    const struct {
        const char* description;
        const char* value;
        const char* message;
        ErrorKind kind;
        // Line and column count from 1: in "a: 1\n---\nb: 2\n" the second document starts at 2:1.
        // Rows of the plain kind hold 0 in both, and those zeros are not compared.
        std::uint64_t line;
        std::uint64_t column;
    } cases[] = {
        {"empty", "", "expected a YAML value", ErrorKind::plain, 0, 0},
        {"only a comment", "# nothing\n", "expected a YAML value", ErrorKind::plain, 0, 0},
        {"anchor", "&a x", "cannot preserve surrounding configuration with this edit", ErrorKind::plain, 0, 0},
        {"tag", "!!str 5", "cannot preserve surrounding configuration with this edit", ErrorKind::plain, 0, 0},
        {"alias in a sequence", "[&a x, *a]", "cannot preserve surrounding configuration with this edit",
         ErrorKind::plain, 0, 0},
        {"tag deep in a mapping", "a:\n  b: !x 1\n", "cannot preserve surrounding configuration with this edit",
         ErrorKind::plain, 0, 0},
        {"duplicate keys do not read back the same", "{a: 1, a: 1}",
         "cannot preserve surrounding configuration with this edit", ErrorKind::plain, 0, 0},
        {"alias of no anchor", "*a", "invalid YAML syntax", ErrorKind::positioned, 1, 1},
        {"two documents", "a: 1\n---\nb: 2\n", "expected a single YAML document", ErrorKind::positioned, 2, 1},
        {"syntax error", "[1, 2\n", "invalid YAML syntax", ErrorKind::positioned, 2, 1},
    };
    for (const auto& c : cases) {
        const Result<YamlValue> value = read_yaml_value(c.value);
        ASSERT_FALSE(value) << c.description;
        EXPECT_STREQ(value.error().message.text(), c.message) << c.description;
        EXPECT_EQ(value.error().input, ErrorInput::value) << c.description;
        EXPECT_EQ(value.error().kind, c.kind) << c.description;
        // Only positioned errors are checked for a position, so a plain error may hold anything in
        // these two members.
        if (c.kind == ErrorKind::positioned) {
            EXPECT_EQ(value.error().line, c.line) << c.description;
            EXPECT_EQ(value.error().column, c.column) << c.description;
        }
    }
}

}  // namespace
}  // namespace vellumtide
