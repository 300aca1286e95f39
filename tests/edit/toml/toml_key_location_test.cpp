// locate_toml_key: the outcome, and the header and inline containers recorded on the way.
#include <gtest/gtest.h>

#include "edit/toml/toml_key_location.hpp"
#include "toml_test_support.hpp"

namespace vellumtide {
namespace {

// Looks up key paths with locate_toml_key and checks the outcome together with the containers
// noted on the way down: the innermost table with a header and the innermost inline table with
// braces. Depths count the leading key segments that lead to a container, so the root has depth 0.
// Each row parses its document, locates the key and compares the parts that its outcome gives a
// meaning to.
struct LocationCase {
    const char* description;
    const char* document;
    KeyPointer key;
    TomlKeyOutcome outcome;
    std::size_t found_segments;  // when missing
    std::size_t header_depth;
    const char* header_text;     // the header table's range text; "<root>" for the root
    // Empty when the path passes through no inline table.
    std::optional<std::size_t> inline_depth;
};

TEST(TomlKeyLocation, RecordsTheInnermostHeaderAndInlineTable) {
    // For server.net.port under [server] with net.host, the segments server and net exist, so 2
    // are found, but net has no header and the header depth stays 1. In x = { a.b = 1 } the dotted
    // a has no braces of its own, so x is recorded with inline depth 1. A table named by the last
    // segment is the target and not a container: looking up a.b records [a].
    const LocationCase cases[] = {
        {"empty text", "", {"a", "b", "c"}, TomlKeyOutcome::missing, 0, 0, "<root>", std::nullopt},
        {"dotted table under a header", "[server]\nnet.host = 'h'\n", {"server", "net", "port"},
         TomlKeyOutcome::missing, 2, 1, "[server]", std::nullopt},
        {"implicit table is walked through", "[a.b]\n", {"a", "c"}, TomlKeyOutcome::missing, 1, 0, "<root>",
         std::nullopt},
        {"nested inline tables", "x = { y = { } }", {"x", "y", "z"}, TomlKeyOutcome::missing, 2, 0, "<root>", 2},
        {"dotted inline table is not recorded", "x = { a.b = 1 }", {"x", "a", "c"}, TomlKeyOutcome::missing, 2, 0,
         "<root>", 1},
        {"the last segment is never recorded", "[a]\n[a.b]\n", {"a", "b"}, TomlKeyOutcome::found, 0, 1, "[a]",
         std::nullopt},
        {"deepest header wins", "[a]\n[a.b]\nx = { y = 1 }\n", {"a", "b", "x", "y"}, TomlKeyOutcome::found, 0, 2,
         "[a.b]", 3},
        {"quoted key found by its characters", "[\"s t\"]\n'k' = 1\n", {"s t", "k"}, TomlKeyOutcome::found, 0, 1,
         "[\"s t\"]", std::nullopt},
    };
    for (const LocationCase& c : cases) {
        const TomlDocument document = test::parse_or_fail(c.document);
        Result<TomlKeyLocation> location = locate_toml_key(document, c.document, c.key);
        ASSERT_TRUE(location) << c.description;
        EXPECT_EQ(location->outcome, c.outcome) << c.description;
        // Rows whose key is found carry a 0 here that is not compared.
        if (c.outcome == TomlKeyOutcome::missing) {
            EXPECT_EQ(location->found_segments, c.found_segments) << c.description;
        }
        EXPECT_EQ(location->header_depth, c.header_depth) << c.description;
        // The root has no header and so no range to take text from; the row must then say
        // "<root>".
        if (location->header_table.is_root()) {
            EXPECT_STREQ(c.header_text, "<root>") << c.description;
        } else {
            EXPECT_EQ(test::text_of(document, location->header_table.range()), c.header_text) << c.description;
        }
        EXPECT_EQ(location->inline_table.has_value(), c.inline_depth.has_value()) << c.description;
        // The depth is compared only when both sides have an inline table; the check above already
        // reports a mismatch.
        if (location->inline_table && c.inline_depth) {
            EXPECT_EQ(location->inline_depth, *c.inline_depth) << c.description;
        }
    }
}

}  // namespace
}  // namespace vellumtide
