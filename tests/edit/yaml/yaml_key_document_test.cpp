// The document stored for one key agrees with the whole document on everything a lookup of that
// key reads: the same error, the same walk, and the same nodes at the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "edit/yaml/yaml_document.hpp"
#include "edit/yaml/yaml_key_lookup.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

// Puts the message and the position in one string, so two failed lookups can be compared like two
// successful ones.
std::string describe_error(const EditError& error) {
    std::ostringstream out;
    out << "error \"" << error.message.text() << "\" at " << error.line << ":" << error.column;
    return out.str();
}

// A node on the way to the key is read for its kind and span; one at the key, in full.
enum class Children { read, unread };

// The node's own index is left out on purpose: the document for one key stores fewer nodes, so the
// same node can have another number there. Spans and alias targets are written out and therefore
// have to agree in both documents.
std::string describe_node(const YamlDocument& document, YamlNodeIndex index, Children children) {
    const YamlNode& node = document.node(index);
    std::ostringstream out;
    out << static_cast<int>(node.kind) << " [" << node.start << "," << node.end << ") tagged " << node.tagged
        << " anchor " << document.anchor(index) << " plain " << node.plain << " flow " << node.flow;
    // Text, target and bracket are each read only for nodes of the fitting sort; the others have
    // none to compare.
    if (node.is_scalar()) out << " text \"" << document.scalar_text(index) << "\"";
    if (node.is_alias()) out << " target " << node.alias_target();
    if (node.flow) out << " bracket " << document.open_bracket(index);
    // The document for one key may store a collection as a leaf where the whole document has its
    // children, so the count is compared only at the key.
    if (children == Children::read) out << " children " << document.child_count(index);
    return out.str();
}

// Everything an edit of `key` reads, written out: every alias, each mapping passed, the lookup's
// outcome at each step and, at the key, every node of the value's subtree.
std::string describe_lookup(const Result<YamlDocument>& document, const KeyPointer& key, std::string_view text) {
    // A text that does not parse is described by its error, so both parses must also fail alike.
    if (!document) return describe_error(document.error());
    std::ostringstream out;
    // Lists the aliases of the whole text, also those far from the key, because an edit must
    // refuse when an alias anywhere depends on what it changes.
    for (const YamlAliasUse alias : document->aliases()) out << "alias at " << alias.start << " of " << alias.target << "\n";
    std::optional<YamlNodeIndex> current = document->root();
    for (const std::string& segment : key) {
        // An empty text, or one with only comments, has no root. Every early return keeps the
        // steps written so far, so two walks that end alike but differed on the way still compare
        // unequal.
        if (!current) return out.str() + "no root";
        out << describe_node(*document, *current, Children::unread) << "\n";
        if (!document->node(*current).is_mapping()) return out.str() + "not a mapping";
        const Result<std::optional<std::uint32_t>> index = find_mapping_key(*document, *current, segment, text);
        if (!index) return out.str() + describe_error(index.error());
        if (!*index) return out.str() + "missing \"" + segment + "\"";
        // The first star opens the Result and the second the optional; both were checked above.
        // The index counts entries of this mapping, not nodes of the document.
        current = document->entry(*current, **index).value;
    }
    if (!current) return out.str() + "no root";
    // A subtree is one unbroken run of nodes with its top node last, hence the `<=`. For `{x: 1}`
    // the run has three nodes and ends with the mapping.
    for (YamlNodeIndex i = document->subtree_first(*current); i <= *current; ++i) {
        out << describe_node(*document, i, Children::read) << "\n";
    }
    return out.str();
}

// The parse of the whole document is the reference. This shows that the two parses agree, not that
// either one is right.
void expect_same_lookup(std::string_view text, const KeyPointer& key, const std::string& description) {
    const std::string whole = describe_lookup(parse_yaml_document(text), key, text);
    const std::string for_key = describe_lookup(parse_yaml_document_for_key(text, key), key, text);
    EXPECT_EQ(for_key, whole) << description;
}

struct KeyDocumentCase {
    const char* description;
    // A std::string, as one row builds its text at run time from 1001 opening and 1001 closing
    // brackets.
    std::string text;
    KeyPointer key;
};

// The rows with an error off the path keep the shortcut honest: "a: [*nothing]\nk: 1\n" must fail
// for `k` too, so a parse for one key may store less but has to read and check the entire text.
TEST(YamlDocumentForKey, AgreesWithTheWholeDocument) {
    const std::vector<KeyDocumentCase> cases = {
        {"key after large siblings", "a: [1, {b: 2}]\nc:\n  d: {e: [f]}\nk: 1\n", {"k"}},
        {"nested key", "x: {a: 1}\ny:\n  z: &v {p: [1, 2], q: !t r}\n  w: 3\n", {"y", "z"}},
        {"value with anchors, tags and aliases", "a: &x 1\nb:\n  c: [*x, &y !t {d: *x}, *y]\n", {"b", "c"}},
        {"anchor defined off the path, used at the key", "a: {b: &x 1}\nc: *x\n", {"c"}},
        {"missing key", "a: 1\nb: {c: 2}\n", {"z"}},
        {"missing parent", "a: 1\n", {"b", "c"}},
        {"path through a scalar", "a: 1\n", {"a", "b"}},
        {"path through a sequence", "a: [1, 2]\n", {"a", "b"}},
        {"path through an alias", "x: &m {b: 1}\na: *m\n", {"a", "b"}},
        {"aliases inside collections off the path", "p: &m {a: &n 1}\nq: [{r: *m}, [*n]]\n", {"p", "a"}},
        {"root is a sequence", "- a\n- b\n", {"a"}},
        {"root is a scalar", "text\n", {"a"}},
        {"empty text", "", {"a"}},
        {"only a comment", "# nothing\n", {"a"}},
        {"repeated key", "a: 1\nb: [2]\na: {c: 3}\n", {"a"}},
        {"collection as a key before the key", "? [x, y]\n: 1\na: 2\n", {"a"}},
        {"collection as a key after the key", "a: 2\n? {x: y}\n: 1\n", {"a"}},
        {"tagged key", "!t a: 1\n", {"a"}},
        {"merge key", "<<: {b: 1}\na: 2\n", {"a"}},
        {"quoted and escaped key", "\"\\u0061\": {b: 'it''s'}\n", {"a", "b"}},
        {"empty values", "a:\nb: {c: , d}\n", {"b", "c"}},
        {"key inside a flow mapping", "{a: {b: [1, {c: 2}]}, d: 3}", {"a", "b"}},
        {"trailing commas off the path", "x: [1, 2, ]\ny: {a: 1, }\nk: {z: 0,}\n", {"k"}},
        {"block scalars", "a: |\n  one\n  two\nb: >\n  three\nk: |-\n  four\n", {"k"}},
        {"multi-byte text before the key", "\xC3\xA9t\xC3\xA9: \"\xE2\x82\xAC\"\nk: \xC3\xA9\n", {"k"}},
        {"error off the path: undefined alias", "a: [*nothing]\nk: 1\n", {"k"}},
        {"error off the path: syntax", "a: [1, 2\nk: 1\n", {"k"}},
        {"error off the path: second document", "k: 1\n---\nb: 2\n", {"k"}},
        {"error off the path: flow too deep", std::string(1001, '[') + std::string(1001, ']') + "\n",
         {"k"}},
        {"deeply nested block mappings off the path",
         "a:\n b:\n  c:\n   d:\n    e: 1\n   f: 2\n  g: 3\nk:\n a:\n  b: 4\n", {"k", "a", "b"}},
        {"sequence of mappings at the key", "k:\n  - a: 1\n    b: [2]\n  - c\n", {"k"}},
    };
    for (const KeyDocumentCase& c : cases) expect_same_lookup(c.text, c.key, c.description);
}

TEST(YamlDocumentForKey, StoresOnlyWhatTheLookupReads) {
    const std::string_view text = "a: [1, 2, 3]\nb: {c: [1]}\nk: {x: 1}\n";
    // The root and its three keys make 4 nodes, the sequence with its items 4, `{c: [1]}` another
    // 4 and `{x: 1}` 3, together 15.
    EXPECT_EQ(parse_yaml_document(text)->node_count(), 15U);
    // The root, its three keys, "a" and "b" as leaves, the value at "k" in full.
    EXPECT_EQ(parse_yaml_document_for_key(text, {"k"})->node_count(), 9U);
}

// Every case of yaml-test-suite, looked up by a missing key, by each key of its root mapping and
// by each key of the mappings under them.
TEST(YamlDocumentForKey, AgreesWithTheWholeDocumentOnTheSuite) {
    const std::filesystem::path corpus = std::filesystem::path(CONFORMANCE_DIR) / "yaml";
    // Counted so that a corpus folder with little or nothing in it cannot pass by comparing
    // nothing.
    std::size_t lookups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_directory()) continue;
        const std::string text = testing_support::read_binary_file(entry.path() / "in.yaml");
        const std::string id = entry.path().filename().string();
        // This key is looked up even when the text does not parse, which makes every invalid input
        // a comparison of errors.
        std::vector<KeyPointer> keys = {{"no such key"}};
        const Result<YamlDocument> whole = parse_yaml_document(text);
        // The order matters: the root can be read only after a successful parse, and the node only
        // if there is a root.
        if (whole && whole->root() && whole->node(*whole->root()).is_mapping()) {
            for (const YamlEntry top : whole->entries(*whole->root())) {
                // A key that is a collection or an alias has no text to use as a segment;
                // `continue` skips the keys under it as well.
                if (!whole->node(top.key).is_scalar()) continue;
                const std::string first(whole->scalar_text(top.key));
                // Repeated keys are not filtered out, so both parses must also report the same
                // ambiguity.
                keys.push_back({first});
                if (!whole->node(top.value).is_mapping()) continue;
                for (const YamlEntry inner : whole->entries(top.value)) {
                    if (!whole->node(inner.key).is_scalar()) continue;
                    keys.push_back({first, std::string(whole->scalar_text(inner.key))});
                }
            }
        }
        for (const KeyPointer& key : keys) {
            expect_same_lookup(text, key, id);
            ++lookups;
        }
    }
    EXPECT_GT(lookups, 402U);
}

}  // namespace
}  // namespace vellumtide
