// Reading along a key: the tree keeps what the walk of the key visits and nothing else, while
// every byte of the text is checked as in a whole reading.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "edit/json/json_parser.hpp"
#include "edit/json/json_test_support.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing::render_json;

// Checks the reading that takes a key and keeps only part of the tree. A table compares the kept
// tree, rendered with its byte ranges, with the expected one. Two further tests hold the same
// reading to the error positions of a whole reading and to a node count that does not grow with
// the depth of what it leaves out.
constexpr CommentsAllowed json = CommentsAllowed::no;
constexpr CommentsAllowed jsonc = CommentsAllowed::yes;

// The tree is written as render_json prints it, with ranges that start at byte 0 and exclude their
// end.
struct KeptCase {
    const char* description;
    std::string text;
    CommentsAllowed comments;
    KeyPointer key;
    std::string tree;
    friend void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.description; }
};

class AlongKeyKeptTest : public ::testing::TestWithParam<KeptCase> {};

// A container whose children were dropped prints like an empty one, so only its range tells them
// apart: with the key b, c the value of "a" prints as {6-19}, although the text there holds a
// member "x".
TEST_P(AlongKeyKeptTest, KeepsThePathAndTheValueAtItsEnd) {
    const KeptCase& c = GetParam();
    const Result<JsonDocument> document = parse_json_document_along_key(c.text, c.comments, c.key);
    ASSERT_TRUE(document) << c.description;
    ASSERT_TRUE(document->root()) << c.description;
    EXPECT_EQ(render_json(*document->root()), c.tree) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Parser, AlongKeyKeptTest,
    ::testing::Values(
        KeptCase{"members beside the path keep their values but no children",
                 R"({"a": {"x": [1, 2]}, "b": {"c": 1}, "e": [3]})", json, {"b", "c"},
                 "{0-45 \"a\"1-19:{6-19} \"b\"21-34:{26-34 \"c\"27-33:n32-33(1)} \"e\"36-44:[41-44]}"},
        KeptCase{"the value at the end of the key is kept whole", R"({"a": {"b": [1, {"c": null}]}, "d": {}})",
                 json, {"a"},
                 "{0-39 \"a\"1-29:{6-29 \"b\"7-28:[12-28 n13-14(1) {16-27 \"c\"17-26:null}]} \"d\"31-38:{36-38}}"},
        KeptCase{"an array on the path keeps no elements", R"({"a": [{"b": 1}]})", json, {"a", "b"},
                 "{0-17 \"a\"1-16:[6-16]}"},
        KeptCase{"a root array keeps no elements", R"([{"a": 1}])", json, {"a"}, "[0-10]"},
        KeptCase{"a lone scalar root", R"( 7 )", json, {"a"}, "n1-2(7)"},
        KeptCase{"both members of a duplicated name keep their subtrees", R"({"a": {"b": 1}, "a": {"b": 2}})", json,
                 {"a", "b"}, "{0-30 \"a\"1-14:{6-14 \"b\"7-13:n12-13(1)} \"a\"16-29:{21-29 \"b\"22-28:n27-28(2)}}"},
        KeptCase{"a name written with escapes matches its segment", R"({"\u0061": {"b": 1}, "a\"": {"b": 2}})", json,
                 {"a", "b"}, "{0-37 \"a\"1-19:{11-19 \"b\"12-18:n17-18(1)} \"a\"\"21-36:{28-36}}"},
        KeptCase{"a key longer than the text keeps the last object's members", R"({"a": {"x": {"y": 1}}})", json,
                 {"a", "b", "c"}, "{0-22 \"a\"1-21:{6-21 \"x\"7-20:{12-20}}}"},
        KeptCase{"comments between tokens, as jsonc", "{/* a */ \"a\": [1] // b\n, \"b\": {\"c\": 2}}", jsonc,
                 {"b"}, "{0-39 \"a\"9-17:[14-17] \"b\"25-38:{30-38 \"c\"31-37:n36-37(2)}}"}),
    [](const auto& info) { return std::to_string(info.index); });

// Problems inside the containers that keep nothing are found, at the offsets of a whole reading.
TEST(ParserAlongKey, RefusesWhatTheWholeReadingRefuses) {
    // Most of the faults lie under "a", beside this key; the last two lie inside the value of "b"
    // and after the root.
    const KeyPointer key{"b"};
    for (const std::string text :
         {R"({"a": {"x": [1,]}, "b": 1})", R"({"a": [{"x" 1}], "b": 1})", "{\"a\": [\"\t\"], \"b\": 1}",
          R"({"a": {"x": "\u12"}, "b": 1})", "{\"a\": [1,\f2], \"b\": 1}", R"({"a": [[[]], "b": 1})",
          R"({"a": {"x": 01}, "b": 1})", R"({"b": {"c": [tru]}})", R"({"a": 1, "b": 2} [])"}) {
        // The whole reading supplies the expected position, so the texts need no line and column
        // of their own.
        const Result<JsonDocument> whole = parse_json_document(text, json);
        const Result<JsonDocument> along = parse_json_document_along_key(text, json, key);
        ASSERT_FALSE(whole) << text;
        ASSERT_FALSE(along) << text;
        EXPECT_EQ(along.error().line, whole.error().line) << text;
        EXPECT_EQ(along.error().column, whole.error().column) << text;
    }
}

TEST(ParserAlongKey, DeepNestingBesideThePathKeepsOneNode) {
    constexpr std::size_t depth = 100000;
    // Each repetition opens an array and an object, so 200000 containers are open at the innermost
    // value.
    const std::string text = "{\"deep\": " + testing_support::repeat("[{\"a\":", depth) + "1" +
                             testing_support::repeat("}]", depth) + ", \"b\": 2}";
    const Result<JsonDocument> document = parse_json_document_along_key(text, json, KeyPointer{"b"});
    ASSERT_TRUE(document);
    // The root counts one and each of its two members counts two, which makes 5; nothing below the
    // outer array adds to it.
    EXPECT_EQ(document->node_count(), 5U);
    // The key now leads into the deep value, but that value is an array, where the path stops
    // without keeping elements, so the count is again 5.
    const Result<JsonDocument> along_deep = parse_json_document_along_key(text, json, KeyPointer{"deep", "a"});
    ASSERT_TRUE(along_deep);
    EXPECT_EQ(along_deep->node_count(), 5U);
}

}  // namespace
}  // namespace vellumtide
