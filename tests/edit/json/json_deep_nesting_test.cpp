// 100,000 levels of nesting: reading, comparing and editing run without deep recursion.
#include <gtest/gtest.h>

#include <string>

#include "edit/json/json_editor.hpp"
#include "edit/json/json_equality.hpp"
#include "edit/json/json_parser.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::repeat;

// Builds JSON texts nested 100,000 levels deep and feeds them to the parser, the structural
// comparison and the editor, where one call frame per level could exhaust the stack. The texts
// come from repeated fragments, so expected columns, sizes and outputs are computed from the same
// constant that set the nesting. The tests share only that constant and the array builder, and
// they can run in any order. A parse or edit result is dereferenced only after an ASSERT on it.
constexpr std::size_t depth = 100000;

std::string nested_arrays(std::string_view open, std::string_view inner, std::string_view close) {
    return repeat(open, depth) + std::string(inner) + repeat(close, depth);
}

TEST(DeepNesting, UnclosedArraysFailAtTheEnd) {
    const std::string text = repeat("[", depth);
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    ASSERT_FALSE(document);
    EXPECT_EQ(document.error().line, 1U);
    // The text is a single line and columns count from 1, so the error sits one past the last
    // bracket: with three brackets it would be column 4.
    EXPECT_EQ(document.error().column, depth + 1);
}

TEST(DeepNesting, UnclosedObjectsFail) {
    // The first two shapes run out of text while a value is awaited, the second alternating arrays
    // with objects. The third already breaks at its second brace, where a member name is due.
    for (const std::string& text : {repeat("{\"a\":", depth), repeat("[{\"\":", depth), repeat("{", depth)}) {
        // Ten characters are enough to tell the shapes apart; a failure would otherwise print the
        // whole text.
        EXPECT_FALSE(parse_json_document(text, CommentsAllowed::yes)) << text.substr(0, 10);
    }
}

TEST(DeepNesting, ClosedArraysRead) {
    const std::string text = nested_arrays("[", "7", "]");
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    ASSERT_TRUE(document);
    JsonValue node = *document->root();
    std::size_t levels = 0;
    while (node.kind() == JsonKind::array) {
        ++levels;
        // One bracket is lost at each end per level: the text has 200,001 bytes, so level 1 spans
        // 200,001 and level 2 spans 199,999. ASSERT stops at the first mismatch instead of
        // reporting one per level.
        ASSERT_EQ(node.end() - node.start(), text.size() - 2 * (levels - 1)) << "level " << levels;
        node = *node.elements().begin();
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(node.source(), "7");
}

TEST(DeepNesting, ClosedObjectsRead) {
    const std::string text = repeat("{\"a\":", depth) + "1" + repeat("}", depth);
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    ASSERT_TRUE(document);
    // Two nodes per level plus the innermost number, so two levels would give five.
    EXPECT_EQ(document->node_count(), 2 * depth + 1);
}

TEST(DeepNesting, EqualityCompares) {
    const std::string plain = nested_arrays("[", "1", "]");
    const std::string spaced = nested_arrays("[ ", "1", " ]");
    // Differs from the plain text only in the innermost number, so inequality shows up only at the
    // bottom.
    const std::string different = nested_arrays("[", "2", "]");
    const Result<JsonDocument> a = parse_json_document(plain, CommentsAllowed::no);
    const Result<JsonDocument> b = parse_json_document(spaced, CommentsAllowed::no);
    const Result<JsonDocument> c = parse_json_document(different, CommentsAllowed::no);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(json_values_equal(*a->root(), *b->root()));
    EXPECT_FALSE(json_values_equal(*a->root(), *c->root()));

    const std::string objects = repeat("{\"a\":", depth) + "1" + repeat("}", depth);
    const std::string spaced_objects = repeat("{ \"a\" : ", depth) + "1" + repeat(" }", depth);
    const Result<JsonDocument> d = parse_json_document(objects, CommentsAllowed::no);
    const Result<JsonDocument> e = parse_json_document(spaced_objects, CommentsAllowed::no);
    ASSERT_TRUE(d && e);
    EXPECT_TRUE(json_values_equal(*d->root(), *e->root()));
}

TEST(DeepNesting, EditorComparesAndInsertsNextToADeepValue) {
    const std::string configuration = "{\"x\": " + nested_arrays("[", "1", "]") + "}";
    const std::string same_value = nested_arrays("[ ", "1", " ]");
    const EditorResult unchanged = verify_now(run_json_editor(configuration, {"x"}, same_value, CommentsAllowed::no,
                                                   ConfigurationPresence::existed));
    ASSERT_TRUE(unchanged);
    // Success without a text means nothing is to be written: the value differs only in blank
    // space.
    EXPECT_FALSE(unchanged->has_value());

    const EditorResult inserted =
        verify_now(run_json_editor(configuration, {"y"}, "1", CommentsAllowed::no, ConfigurationPresence::existed));
    ASSERT_TRUE(inserted);
    ASSERT_TRUE(inserted->has_value());
    // Drops the closing brace and puts it back after the new member, so the deep value must come
    // through byte for byte.
    EXPECT_EQ(**inserted, configuration.substr(0, configuration.size() - 1) + ", \"y\": 1}");
}

TEST(DeepNesting, EditorWalksAKeyOfEveryLevel) {
    // One segment per level, so the walk has to descend to the innermost object.
    const KeyPointer key(depth, "a");
    const std::string configuration = repeat("{\"a\":", depth) + "1" + repeat("}", depth);
    const EditorResult set =
        verify_now(run_json_editor(configuration, key, "2", CommentsAllowed::no, ConfigurationPresence::existed));
    ASSERT_TRUE(set);
    ASSERT_TRUE(set->has_value());
    EXPECT_EQ(**set, repeat("{\"a\":", depth) + "2" + repeat("}", depth));

    const EditorResult removed =
        verify_now(run_json_editor(configuration, key, std::nullopt, CommentsAllowed::no, ConfigurationPresence::existed));
    ASSERT_TRUE(removed);
    ASSERT_TRUE(removed->has_value());
    // Only the innermost member goes and its parents stay: two levels would become {"a":{}}.
    EXPECT_EQ(**removed, repeat("{\"a\":", depth - 1) + "{}" + repeat("}", depth - 1));

    const EditorResult created = verify_now(run_json_editor("", key, "3", CommentsAllowed::no, ConfigurationPresence::absent));
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->has_value());
    // Objects the editor creates have a space after the colon and the document ends in a line
    // feed, unlike the edited text above, which keeps its own spacing.
    EXPECT_EQ(**created, repeat("{\"a\": ", depth) + "3" + repeat("}", depth) + "\n");
}

}  // namespace
}  // namespace vellumtide
