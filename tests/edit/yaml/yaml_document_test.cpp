// The document model: spans in bytes, flow brackets, refusals, equality and key lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "edit/yaml/yaml_character_table.hpp"
#include "edit/yaml/yaml_document.hpp"
#include "edit/yaml/yaml_equality.hpp"
#include "edit/yaml/yaml_key_lookup.hpp"

namespace vellumtide {
namespace {

// EXPECT is used because ASSERT cannot stand in a function that returns a value; a failed parse is
// reported and an empty document takes its place. The document refers to the text, so the caller
// has to keep that alive, as the literals here do.
YamlDocument parsed(std::string_view text) {
    Result<YamlDocument> document = parse_yaml_document(text);
    EXPECT_TRUE(document) << text;
    return document ? std::move(*document) : YamlDocument{};
}

TEST(YamlCharacterTable, MapsCharactersToBytes) {
    const YamlCharacterTable ascii("abc");
    EXPECT_EQ(ascii.byte_offset(1), 1U);
    EXPECT_EQ(ascii.byte_offset(3), 3U);
    EXPECT_EQ(ascii.byte_offset(10), 3U);
    // Characters begin at bytes 0, 1, 3 and 6, as é takes two bytes and € three. Position 4 is one
    // past the last character and gives the length, 7. The literal is split since b would be read
    // as part of the hex escape.
    const YamlCharacterTable mixed("a\xC3\xA9\xE2\x82\xAC" "b");  // a é € b
    EXPECT_EQ(mixed.byte_offset(0), 0U);
    EXPECT_EQ(mixed.byte_offset(1), 1U);
    EXPECT_EQ(mixed.byte_offset(2), 3U);
    EXPECT_EQ(mixed.byte_offset(3), 6U);
    EXPECT_EQ(mixed.byte_offset(4), 7U);
    EXPECT_EQ(mixed.byte_offset(99), 7U);
}

TEST(YamlCharacterTable, AgreesWithTheTableAsWritten) {
    // One entry per character holding its byte offset, then the text length.
    // Asked forward, backward and back and forth: the lookups walk a cursor. The texts hold runs
    // of eight ASCII bytes and more, stray continuation bytes, and a run ending in one.
    for (const std::string_view text : {std::string_view("a\xC3\xA9\xF0\x9F\x98\x81z\xE2\x82\xAC"),
                                        std::string_view("\xC3\xA9"), std::string_view("plain ascii"),
                                        std::string_view("\x80\x80" "abcdefghijkl\xE2\x82\xAC" "mnopqrstuvwxyz"),
                                        std::string_view("abcdefgh\x80ijklmnopq\xC3\xA9" "0123456789\x80")}) {
        // The plain version of the table, against which the cursor is checked. For C3 A9 it is {0,
        // 2}: one character at 0, then the length.
        std::vector<std::uint64_t> written;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Continuation bytes have the top bits 10: A9 & C0 is 80 and is skipped, C3 & C0 is C0
            // and starts a character. A stray continuation byte therefore counts for no character
            // of its own.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) written.push_back(i);
        }
        written.push_back(text.size());
        const YamlCharacterTable table(text);
        const auto expected = [&](std::uint64_t p) { return written[std::min<std::uint64_t>(p, written.size() - 1)]; };
        for (std::uint64_t p = 0; p < written.size() + 3; ++p) EXPECT_EQ(table.byte_offset(p), expected(p)) << p;
        // The condition compares before it decrements, so the body runs for 0 as well and the
        // unsigned p never wraps inside it. The first lookup is at size + 2, past the end.
        for (std::uint64_t p = written.size() + 3; p-- > 0;) EXPECT_EQ(table.byte_offset(p), expected(p)) << p;
        for (std::uint64_t p = 0; p < written.size(); ++p) {
            const std::uint64_t far = written.size() - 1 - p;
            EXPECT_EQ(table.byte_offset(far), expected(far)) << far;
            EXPECT_EQ(table.byte_offset(p), expected(p)) << p;
        }
    }
}

struct ParseFailureCase {
    const char* description;
    const char* text;
    const char* message;
    std::uint64_t line;
    std::uint64_t column;
};

TEST(YamlDocument, Refusals) {
    const ParseFailureCase cases[] = {
        {"second document", "a: 1\n---\nb: 2\n", "expected a single YAML document", 2, 1},
        {"second document after the end marker", "a: 1\n...\n---\nb: 2\n", "expected a single YAML document", 3, 1},
        {"bare document after the end marker", "a: 1\n...\nb: 2\n", "expected a single YAML document", 3, 1},
        {"text after the end marker on its line", "a: 1\n... x\n", "invalid YAML syntax", 2, 5},
        {"error inside a second document", "a: 1\n---\nb: [\n", "expected a single YAML document", 2, 1},
        {"unclosed flow sequence", "a: [1, 2\n", "invalid YAML syntax", 2, 1},
        {"alias before its anchor", "a: *x\nb: &x 1\n", "invalid YAML syntax", 1, 4},
        {"alias of no anchor", "*a", "invalid YAML syntax", 1, 1},
        {"control character", "a: \x01\n", "invalid YAML syntax", 1, 4},
        {"mapping value in a plain scalar", "a: b\n  c: d\n", "invalid YAML syntax", 2, 4},
    };
    for (const ParseFailureCase& c : cases) {
        const Result<YamlDocument> document = parse_yaml_document(c.text);
        ASSERT_FALSE(document) << c.description;
        EXPECT_STREQ(document.error().message.text(), c.message) << c.description;
        EXPECT_EQ(document.error().kind, ErrorKind::positioned) << c.description;
        EXPECT_EQ(document.error().line, c.line) << c.description;
        EXPECT_EQ(document.error().column, c.column) << c.description;
        EXPECT_EQ(document.error().input, ErrorInput::configuration) << c.description;
    }
}

TEST(YamlDocument, NoDocumentHasNoRoot) {
    // These texts read without error, which parsed() checks; what is missing is the root, so
    // root() has to be tested before it is dereferenced.
    for (const char* text : {"", "# only a comment\n", "\n\n  \n"}) {
        EXPECT_FALSE(parsed(text).root()) << text;
    }
}

TEST(YamlDocument, SpansAreBytes) {
    const YamlDocument document = parsed("\xC3\xA9: 1\nb: 2\n");
    const YamlNodeIndex root = *document.root();
    const YamlNode& key = document.node(document.entry(root, 1).key);
    // The first line is 6 bytes long but 5 characters, so a span counted in characters would start
    // at 5.
    EXPECT_EQ(key.start, 6U);
    EXPECT_EQ(key.end, 7U);
    EXPECT_EQ(document.scalar_text(document.entry(root, 1).key), "b");
}

TEST(YamlDocument, FlowMappingEndsAtItsBracket) {
    // The closing bracket follows a comma, a line break or a comment; in each case the end is one
    // past the bracket, and the trailing comma adds no third entry.
    for (const char* text : {"{a: 1, b: 2,}", "{a: 1, b: 2,\n}", "{a: 1, b: 2, # note\n}"}) {
        const YamlDocument document = parsed(text);
        const YamlNode& root = document.node(*document.root());
        EXPECT_TRUE(root.flow) << text;
        EXPECT_EQ(document.open_bracket(*document.root()), 0U) << text;
        EXPECT_EQ(root.end, std::string_view(text).size()) << text;
        EXPECT_EQ(document.entry_count(*document.root()), 2U) << text;
    }
}

TEST(YamlDocument, OnlyBracketedCollectionsAreFlow) {
    const YamlDocument document = parsed("a: &x {b: 1}\n");
    const YamlNode& outer = document.node(*document.root());
    EXPECT_FALSE(outer.flow);
    const YamlNodeIndex inner_index = document.entry(*document.root(), 0).value;
    const YamlNode& inner = document.node(inner_index);
    EXPECT_TRUE(inner.flow);
    // In a: &x {b: 1} the & is at byte 3, the { at 6 and the } at 11, so the span 3 to 12 takes in
    // the anchor while open_bracket skips it.
    EXPECT_EQ(document.open_bracket(inner_index), 6U);
    EXPECT_EQ(inner.start, 3U);  // the anchor belongs to the node
    EXPECT_EQ(inner.end, 12U);
    EXPECT_NE(document.anchor(inner_index), 0U);
}

TEST(YamlDocument, BlockCollectionEndsWithItsLastChild) {
    const YamlDocument document = parsed("a:\n  - 1\n  - 2\n# after\n");
    const YamlNode& sequence = document.node(document.entry(*document.root(), 0).value);
    // Line one is 3 bytes and the first item 6, so the second item's line starts at byte 9 and its
    // 2 is at byte 13. The end, 14, is one past that and leaves out the line break and the
    // comment.
    EXPECT_EQ(sequence.end, 14U);
}

TEST(YamlDocument, AliasesNameTheLatestAnchorBeforeThem) {
    const YamlDocument document = parsed("a: &x 1\nb: &x 2\nc: *x\n");
    const YamlNodeIndex root = *document.root();
    const std::uint32_t second = document.anchor(document.entry(root, 1).value);
    const YamlNode& alias = document.node(document.entry(root, 2).value);
    EXPECT_EQ(alias.kind, YamlNodeKind::alias);
    EXPECT_EQ(alias.alias_target(), second);
    // Both anchors are called x but have different numbers: an anchor is told apart by where it is
    // defined and not by its name.
    EXPECT_NE(document.anchor(document.entry(root, 0).value), second);
}

// Text is not a string here when it looks like a null, a boolean or a number. Case counts: null,
// Null and NULL are no strings, nULL is one. So does the whole shape: 1e5 is a number, while 1e
// and e5 are strings. Some odd forms such as 0x and --5 are on the not-a-string side too.
TEST(PlainTextIsString, Table) {
    const struct {
        const char* text;
        bool is_string;
    } cases[] = {
        {"", false},     {"~", false},      {"null", false},   {"Null", false},   {"NULL", false},  {"true", false},
        {"False", false}, {".inf", false},  {"-.inf", false},  {"+-.NaN", false}, {"1.5", false},   {"-1", false},
        {"1e5", false},  {"1.", false},     {".5", false},     {"inf", false},    {"Infinity", false}, {"nan", false},
        {"0x1F", false}, {"0o7", false},    {"0b", false},     {"1_000", true},   {"abc", true},    {"0x", false},
        {"-", true},     {"nULL", true},    {"yes", true},     {"e5", true},      {".", true},      {"1e", true},
        {"tRUE", true},  {"0", false},      {"--5", false},    {"1.2.3", true},   {"x0x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(plain_text_is_string(c.text), c.is_string) << c.text;
}

// Anchors, tags and duplicate keys make nodes unequal even to the same text. The order of mapping
// entries does not count, that of sequence items does. Quoted text equals the same plain text when
// the plain form is a string: abc does, 1.5 does not.
TEST(YamlNodesEqual, Table) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"a:", "a: null", true},
        {"a:", "a: \"null\"", false},
        {"a:", "a: ~", false},
        {"a:", "a: ''", false},
        {"\"abc\"", "abc", true},
        {"\"true\"", "true", false},
        {"\"1.5\"", "1.5", false},
        {"\"0x1F\"", "0x1F", false},
        {"\"-.inf\"", "-.inf", false},
        {"\"~\"", "~", false},
        {"\"1_000\"", "1_000", true},
        {"|\n  x\n", "\"x\\n\"", true},
        {"{a: 1, b: 2}", "{b: 2, a: 1}", true},
        {"{a: 1, a: 1}", "{a: 1, a: 1}", false},
        {"[1, 2]", "[2, 1]", false},
        {"[1, [2, {x: y}]]", "- 1\n- - 2\n  - x: y\n", true},
        {"&a 1", "&a 1", false},
        {"!!str 1", "!!str 1", false},
        {"{[1]: 2}", "{[1]: 2}", true},
        {"{[1, 2]: a, {x: 1, y: 2}: b}", "{{y: 2, x: 1}: b, [1, 2]: a}", true},
        {"{[1]: a, [1]: b}", "{[1]: a, [1]: b}", false},
        {"{[1]: a}", "{[2]: a}", false},
        {"{[x, 'y']: a}", "{[x, y]: a}", true},
        {"{[x, 'true']: a}", "{[x, true]: a}", false},
        {"{{a: 1, a: 1}: b}", "{{a: 1, a: 1}: b}", false},
        {"{[&x 1]: a}", "{[&x 1]: a}", false},
        {"{[1]: a}", "{[[1]]: a}", false},
        {"{[]: a}", "{{}: a}", false},
        {"{'a': 1}", "{a: 1}", true},
        {"{null: 1}", "?\n: 1\n", true},
        {"{null: 1}", "{~: 1}", false},
        {"{a: 1}", "{a: 1, b: 2}", false},
        {"{}", "{}", true},
        {"[]", "{}", false},
    };
    for (const auto& c : cases) {
        const YamlDocument a = parsed(c.a);
        const YamlDocument b = parsed(c.b);
        EXPECT_EQ(yaml_nodes_equal(a, *a.root(), b, *b.root()), c.equal) << c.a << " vs " << c.b;
        // Swapping the sides checks that the answer does not depend on which document comes first.
        EXPECT_EQ(yaml_nodes_equal(b, *b.root(), a, *a.root()), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(FindMappingKey, Table) {
    const struct {
        const char* description;
        const char* text;
        const char* key;
        // The position of the entry, from 0; nothing either for a key that is not there or for a
        // case that expects an error, which `message` tells apart.
        std::optional<std::size_t> index;
        const char* message;  // nullptr: no error
        std::uint64_t line;
        std::uint64_t column;
    } cases[] = {
        {"plain key", "a: 1\nb: 2\n", "b", 1, nullptr, 0, 0},
        {"quoted key", "'a': 1\n", "a", 0, nullptr, 0, 0},
        {"escaped key", "\"\\x61\": 1\n", "a", 0, nullptr, 0, 0},
        {"anchored key", "&k a: 1\n", "a", 0, nullptr, 0, 0},
        {"missing key", "a: 1\n", "b", std::nullopt, nullptr, 0, 0},
        {"merge key after the wanted one", "_: &base {x: 1}\nport: 1\n<<: *base\n", "port", std::nullopt,
         "cannot preserve surrounding configuration with this edit", 3, 1},
        {"flow sequence as a key", "port: 1\n[a]: 2\n", "port", std::nullopt,
         "cannot preserve surrounding configuration with this edit", 2, 1},
        {"tagged key", "!!str a: 1\n", "a", std::nullopt, "cannot preserve surrounding configuration with this edit", 1,
         1},
        {"two keys match", "a: 1\n'a': 2\n", "a", std::nullopt, "ambiguous mapping key", 2, 1},
    };
    for (const auto& c : cases) {
        const YamlDocument document = parsed(c.text);
        const Result<std::optional<std::size_t>> found = find_mapping_key(document, *document.root(), c.key, c.text);
        if (c.message == nullptr) {
            ASSERT_TRUE(found) << c.description;
            EXPECT_EQ(*found, c.index) << c.description;
        } else {
            ASSERT_FALSE(found) << c.description;
            EXPECT_STREQ(found.error().message.text(), c.message) << c.description;
            EXPECT_EQ(found.error().line, c.line) << c.description;
            EXPECT_EQ(found.error().column, c.column) << c.description;
        }
    }
}

}  // namespace
}  // namespace vellumtide
