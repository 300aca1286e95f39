// render_toml_key: the form of each kind of segment.
#include <gtest/gtest.h>

#include "edit/toml/toml_key_rendering.hpp"

namespace vellumtide {
namespace {

// Checks which form render_toml_key picks for one key segment. Letters, digits, underscore and
// hyphen stay bare. Other segments get double quotes, unless a backslash or double quote would
// need escaping and there is no single quote or control character; then a literal string in single
// quotes avoids the escapes.
struct RenderCase {
    const char* description;
    // A std::string with an explicit length where needed, so that a NUL can be part of the
    // segment.
    std::string segment;
    const char* key_text;
};

TEST(TomlKeyRendering, ChoosesTheFormFromTheCharacters) {
    // A tab does not rule out the literal form but does not call for it either: alone it is
    // escaped in double quotes, next to a backslash it stays raw in single quotes.
    const RenderCase cases[] = {
        {"bare letters and underscore", "max_size", "max_size"},
        {"bare with a hyphen and digits", "x-1", "x-1"},
        {"digits only", "42", "42"},
        {"empty", "", "\"\""},
        {"space", "my key", "\"my key\""},
        {"dot", "a.b", "\"a.b\""},
        {"non-ASCII unchanged", "\xC3\xA9", "\"\xC3\xA9\""},
        {"backslash", "C:\\x", "'C:\\x'"},
        {"double quote", "say \"hi\"", "'say \"hi\"'"},
        {"double and single quote", "it's \"x\"", "\"it's \\\"x\\\"\""},
        {"single quote only", "it's", "\"it's\""},
        {"tab", "a\tb", "\"a\\tb\""},
        {"tab is no control: a literal string keeps it raw", "a\t\\", "'a\t\\'"},
        {"U+0001", std::string("a\x01", 2), "\"a\\u0001\""},
        {"NUL", std::string("\0", 1), "\"\\u0000\""},
        {"DEL", "\x7F", "\"\\u007F\""},
        {"control with backslash", "\\\n", "\"\\\\\\n\""},
        {"backspace, form feed, CR", "\b\f\r", "\"\\b\\f\\r\""},
    };
    for (const RenderCase& c : cases) EXPECT_EQ(render_toml_key(c.segment), c.key_text) << c.description;
}

}  // namespace
}  // namespace vellumtide
