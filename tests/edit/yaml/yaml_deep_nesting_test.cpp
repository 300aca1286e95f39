// 100,000 levels of nesting: reading, comparing, rendering, guarding and freeing run without
// deep recursion; flow nesting beyond the parser's affordable depth is refused at once.
#include <gtest/gtest.h>

#include <string>

#include "edit/yaml/yaml_document.hpp"
#include "edit/yaml/yaml_editor.hpp"
#include "edit/yaml/yaml_equality.hpp"
#include "edit/yaml/yaml_value.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::repeat;

constexpr std::size_t depth = 100000;

// A block sequence nested `depth` levels deep, on one line: "- - - … 1".
const std::string deep_block = repeat("- ", depth) + "1\n";

TEST(YamlDeepNesting, BlockSequencesRead) {
    const Result<YamlDocument> document = parse_yaml_document(deep_block);
    ASSERT_TRUE(document);
    // A sequence for each dash plus the scalar 1 gives 100,001 nodes.
    EXPECT_EQ(document->node_count(), depth + 1);
    std::size_t levels = 0;
    // Goes down through the first child in a loop, which adds no stack per level, and stops at the
    // scalar, which has no children.
    for (YamlNodeIndex node = *document->root(); document->child_count(node) > 0; node = document->child(node, 0)) {
        ++levels;
    }
    EXPECT_EQ(levels, depth);
}

// A plain "x" nested `depth` levels deep between `before` and `after` equals a quoted 'x' there
// and differs from a "y".
void expect_deep_scalars_compare(const std::string& before, const std::string& after) {
    // Documents refer to their texts, which are kept alive here.
    const std::string plain = before + repeat("- ", depth) + "x\n" + after;
    const std::string quoted = before + repeat("- ", depth) + "'x'\n" + after;
    const std::string other = before + repeat("- ", depth) + "y\n" + after;
    const Result<YamlDocument> a = parse_yaml_document(plain);
    const Result<YamlDocument> b = parse_yaml_document(quoted);
    const Result<YamlDocument> c = parse_yaml_document(other);
    // ASSERT leaves the function here, before a failed result is dereferenced.
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(yaml_nodes_equal(*a, *a->root(), *b, *b->root()));
    EXPECT_FALSE(yaml_nodes_equal(*a, *a->root(), *c, *c->root()));
}

TEST(YamlDeepNesting, EqualityCompares) { expect_deep_scalars_compare("", ""); }

// The question mark makes the deep sequence the explicit key of a one-entry mapping with the value
// 1, so the comparison has to go down through a key instead of through the root.
TEST(YamlDeepNesting, DeepCollectionKeysCompare) { expect_deep_scalars_compare("? ", ": 1\n"); }

TEST(YamlDeepNesting, RenderingWritesEveryLevel) {
    const Result<YamlDocument> document = parse_yaml_document(deep_block);
    ASSERT_TRUE(document);
    const Result<std::string> rendered = render_flow_value(*document, *document->root());
    ASSERT_TRUE(rendered);
    // A pair of brackets per level around one digit: 200,001 characters.
    EXPECT_EQ(*rendered, repeat("[", depth) + "1" + repeat("]", depth));
}

TEST(YamlDeepNesting, DeepFlowIsRefusedAtTheBracketBeyondTheLimit) {
    // The third text is never closed, yet gets the same message as the others and no syntax error,
    // so the depth is judged before the end of the text is reached.
    for (const std::string& text : {repeat("[", depth) + repeat("]", depth), repeat("{a: ", depth) + "1" + repeat("}", depth),
                                    repeat("[", depth)}) {
        const Result<YamlDocument> document = parse_yaml_document(text);
        ASSERT_FALSE(document) << text.substr(0, 8);
        EXPECT_EQ(document.error().message, Message("cannot preserve surrounding configuration with this edit"));
        EXPECT_EQ(document.error().line, 1U);
    }
    // The limit itself still reads, so a refusal may start no earlier than one bracket beyond it.
    const Result<YamlDocument> at_limit =
        parse_yaml_document(repeat("[", yaml_max_flow_depth) + repeat("]", yaml_max_flow_depth));
    EXPECT_TRUE(at_limit);
}

TEST(YamlDeepNesting, EditsReplaceAndGuardDeepValues) {
    const std::string text = "a:\n  " + repeat("- ", depth) + "&x 1\nb: *x\n";
    const EditorResult guarded = verify_now(edit_yaml(text, {"a"}, std::string("2")));
    ASSERT_FALSE(guarded);
    EXPECT_EQ(guarded.error().line, 3U);

    const std::string plain = "a:\n  " + deep_block + "b: 1\n";
    const EditorResult replaced = verify_now(edit_yaml(plain, {"a"}, std::string("2")));
    ASSERT_TRUE(replaced && replaced->has_value());
    EXPECT_EQ(**replaced, "a: 2\nb: 1\n");
    const EditorResult same = verify_now(edit_yaml(plain, {"a"}, deep_block));
    ASSERT_FALSE(same);  // the rendering is too deep in flow form to be read back
    EXPECT_EQ(same.error().input, ErrorInput::value);
    const EditorResult removed = verify_now(edit_yaml(plain, {"a"}, std::nullopt));
    ASSERT_TRUE(removed && removed->has_value());
    EXPECT_EQ(**removed, "b: 1\n");
}

TEST(YamlDeepNesting, BillionLaughsIsNeverExpanded) {
    // Ten scalars in a0 and ten aliases in each later line make a9 stand for 10 to the power of 10
    // scalars, though the text stays small. Adding a key must leave that text untouched, byte for
    // byte.
    std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int i = 1; i < 10; ++i) {
        text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
        for (int j = 0; j < 10; ++j) text += std::string(j ? ", " : "") + "*a" + std::to_string(i - 1);
        text += "]\n";
    }
    const EditorResult added = verify_now(edit_yaml(text, {"z"}, std::string("1")));
    ASSERT_TRUE(added && added->has_value());
    EXPECT_EQ(**added, text + "\"z\": 1\n");
    const EditorResult refused = verify_now(edit_yaml(text, {"a0"}, std::nullopt));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().line, 2U);
}

}  // namespace
}  // namespace vellumtide
