// edit_yaml on whole texts: replacements, insertions, removals, the alias guard, CR LF texts,
// block scalars, flow mappings with trailing commas and comments, multi-byte text before the key.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "edit/yaml/yaml_editor.hpp"

namespace vellumtide {
namespace {

// Stands in `expected` for an edit that succeeds but yields no new text, seen in the result as an
// empty optional inside a success. It is matched by its characters, so it must differ from every
// text a case expects.
constexpr const char* unchanged = "<unchanged>";
// Many unrelated refusals end in this one message: an alias that needs the edited part, an
// explicit `?` key, a merge key, a flow key without a value, an anchor in the new value. The
// position, not the message, tells those rows apart.
constexpr const char* cannot_preserve = "cannot preserve surrounding configuration with this edit";

// One row of a test table. `changed` and `refused` fill it by position, and several neighbours
// share a type (`description` and `text`, `line` and `column`), so swapping two such fields
// compiles and mixes up the rows.
struct EditCase {
    const char* description;
    const char* text;
    // One segment for each level from the root: {"x", "b"} is `b` inside the mapping at `x`. A
    // segment may be the empty string, which names the key "".
    KeyPointer key;
    // The value is YAML text that gets parsed, not a string taken as it stands: `true` sets a
    // boolean and `'true'` a string. An empty string is not the same as nothing; it asks for a set
    // and is refused with "expected a YAML value".
    std::optional<std::string> value;  // nothing: remove
    const char* expected;              // the new text, `unchanged`, or an error message
    std::uint64_t line = 0;            // 0: a plain error (when `expected` is a message)
    std::uint64_t column = 0;
    // A new text and an error message are both plain strings in `expected`, so this flag alone
    // decides how `check` reads it.
    bool is_error = false;
};

// Builds a row for an edit that must succeed, removals and `unchanged` included; the position and
// the error flag keep their defaults.
EditCase changed(const char* description, const char* text, KeyPointer key, std::optional<std::string> value,
                 const char* expected) {
    return {description, text, std::move(key), std::move(value), expected};
}

// Leaving out the position is itself an expectation: `check` then demands ErrorKind::plain, as for
// the rows where the fault lies in the new value and not in the configuration.
EditCase refused(const char* description, const char* text, KeyPointer key, std::optional<std::string> value,
                 const char* message, std::uint64_t line = 0, std::uint64_t column = 0) {
    return {description, text, std::move(key), std::move(value), message, line, column, true};
}

// Runs one row and compares the outcome that verify_now hands back, not the one edit_yaml returns
// directly, so an edited text that fails to read counts as a refusal. The function has to return
// void, because a failing ASSERT leaves it with a bare return.
void check(const EditCase& c) {
    const EditorResult result = verify_now(edit_yaml(c.text, c.key, c.value));
    if (c.is_error) {
        // This must be an ASSERT: the lines below read result.error(), which a successful result
        // does not have. In the message, `result` tests for success and `*result` for a new text,
        // so `**result` is reached only when there is one.
        ASSERT_FALSE(result) << c.description << ": got " << (result && *result ? **result : "<unchanged>");
        EXPECT_STREQ(result.error().message.text(), c.expected) << c.description;
        // The kind is checked apart from the position, so a positioned error fails a row that gave
        // none, even when its message is right.
        EXPECT_EQ(result.error().kind, c.line == 0 ? ErrorKind::plain : ErrorKind::positioned) << c.description;
        if (c.line != 0) {
            EXPECT_EQ(result.error().line, c.line) << c.description;
            EXPECT_EQ(result.error().column, c.column) << c.description;
        }
        return;
    }
    // The streamed operands are evaluated only when the assertion fails, which is exactly when an
    // error is there to be read.
    ASSERT_TRUE(result) << c.description << ": " << result.error().message.text() << " at " << result.error().line
                        << ":" << result.error().column;
    // The string_view makes this a comparison of characters; `==` on two `const char*` would
    // compare addresses.
    if (std::string_view(c.expected) == unchanged) {
        EXPECT_FALSE(result->has_value()) << c.description << ": got " << **result;
    } else {
        // Dereferencing an empty optional is undefined, so the row stops here if the edit reported
        // no change.
        ASSERT_TRUE(result->has_value()) << c.description;
        // Compares the whole text, so a lost comment, a changed indent or a different line break
        // anywhere fails the row, not just a wrong value.
        EXPECT_EQ(**result, c.expected) << c.description;
    }
}

// A set replaces the value's span and leaves the rest alone: in "port: 80  # web\n" the characters
// from 6 up to 8 become 8080 and the comment stays. "Same value" is judged by meaning, so 'x' and
// x are equal while 'true' and true are not. A value given in block style is written in flow
// style, which fits on the key's line at any depth.
TEST(EditYaml, SetExistingKeys) {
    // Block scalars are the delicate rows. The span libyaml gives them includes their last line
    // break and the blank lines after it: in "a: |\n  x\nb: 1\n" it ends at 9, where `b` starts.
    // The expected "a: y\nb: 1\n" still has a break before `b`, so the edit has to supply one, and
    // in a CR LF text it has to be CR LF.
    const EditCase cases[] = {
        changed("plain value", "port: 80\n", {"port"}, "8080", "port: 8080\n"),
        changed("comment after the value stays", "port: 80  # web\n", {"port"}, "8080", "port: 8080  # web\n"),
        changed("same value", "port: 8080\n", {"port"}, "8080", unchanged),
        changed("quoted and plain string are one", "a: 'x'\n", {"a"}, "x", unchanged),
        changed("quoted true becomes a boolean", "a: 'true'\n", {"a"}, "true", "a: true\n"),
        changed("the key keeps its quotes", "'a': 1\n", {"a"}, "2", "'a': 2\n"),
        changed("a nested block goes with its key", "a:\n  b: 1\nc: 2\n", {"a"}, "5", "a: 5\nc: 2\n"),
        changed("a block scalar goes with its key", "a: |\n  x\nb: 1\n", {"a"}, "y", "a: y\nb: 1\n"),
        changed("nested block key", "x:\n  a: 1\n  b: 2\n", {"x", "b"}, "[1, 2]", "x:\n  a: 1\n  b: [1, 2]\n"),
        changed("value in a flow mapping", "x: {a: 1}\n", {"x", "a"}, "[1, 2]", "x: {a: [1, 2]}\n"),
        changed("value with a block value file", "a: 1\n", {"a"}, "b: 1\nc:\n  - x\n", "a: {b: 1, c: [x]}\n"),
        changed("multi-byte text before the key", "\xC3\xA9t\xC3\xA9: 1\nb: 2\n", {"b"}, "3",
                "\xC3\xA9t\xC3\xA9: 1\nb: 3\n"),
        changed("absent value gets one", "a:\nb: 2\n", {"a"}, "1", "a: 1\nb: 2\n"),
        changed("string with a comma is quoted", "a: 1\n", {"a"}, "x, y", "a: \"x, y\"\n"),
        changed("anchor of the value goes with it", "a: &x 1\nb: 2\n", {"a"}, "3", "a: 3\nb: 2\n"),
        changed("alias inside the replaced value", "a: &x 1\nb: [*x]\n", {"b"}, "3", "a: &x 1\nb: 3\n"),
        changed("the last line has no break", "a: 1\nb: 2", {"b"}, "3", "a: 1\nb: 3"),
        changed("CR LF text", "a: 1\r\nb: |\r\n  x\r\nc: 3\r\n", {"b"}, "y", "a: 1\r\nb: y\r\nc: 3\r\n"),
        changed("document start marker", "---\na: 1\n", {"a"}, "2", "---\na: 2\n"),
        changed("flow mapping with a trailing comma", "{a: 1, b: 2,}", {"b"}, "3", "{a: 1, b: 3,}"),
        changed("value keyed by a collection", "a: 1\n", {"a"}, "? [x, y]\n: 1\n", "a: {[x, y]: 1}\n"),
        changed("same value keyed by a collection", "a: {[x]: 1}\n", {"a"}, "{[x]: 1}", unchanged),
        // An absent value's span is the empty text just after its colon, so a comment after it stays.
        changed("absent value before a comment", "a: # c\nb: 1\n", {"a"}, "2", "a: 2 # c\nb: 1\n"),
        changed("block scalar with trailing blank lines", "a: |\n  x\n\nb: 1\n", {"a"}, "3", "a: 3\nb: 1\n"),
        changed("document end marker", "a: 1\n...\n", {"a"}, "2", "a: 2\n...\n"),
    };
    // A failing ASSERT leaves only `check`, so the remaining rows still run; the description is
    // what identifies the row in the output.
    for (const EditCase& c : cases) check(c);
}

// A new key goes after the last entry of the deepest mapping that exists, with its siblings'
// indent, and is written in double quotes. Missing parents become nested flow mappings in a single
// entry: setting {"x", "y", "z"} to 1 adds "x": {"y": {"z": 1}}.
TEST(EditYaml, SetNewKeys) {
    // In a flow mapping the entry goes right after the last value, not before the bracket: "{a:
    // 1,}" becomes "{a: 1, \"b\": 2,}", the trailing comma still last. Before the bracket it would
    // need to know whether a comma is already there. An empty mapping takes no comma, and behind a
    // tag or anchor the bracket is not where the node starts. In block style, a missing final
    // break is added first, and one CR LF anywhere makes the added breaks CR LF.
    const EditCase cases[] = {
        changed("new key in a nested block", "a:\n  b: 1\n", {"a", "c"}, "2", "a:\n  b: 1\n  \"c\": 2\n"),
        changed("created parents", "a: 1\n", {"b", "c"}, "2", "a: 1\n\"b\": {\"c\": 2}\n"),
        changed("three created levels", "a: 1\n", {"x", "y", "z"}, "1", "a: 1\n\"x\": {\"y\": {\"z\": 1}}\n"),
        changed("no final line break", "a: 1", {"b"}, "2", "a: 1\n\"b\": 2\n"),
        changed("root key after the last entry", "a: 1  # note\nz: 2\n", {"b"}, "3", "a: 1  # note\nz: 2\n\"b\": 3\n"),
        changed("nested key after a trailing comment", "x:\n  a: 1  # note\ny: 2\n", {"x", "b"}, "3",
                "x:\n  a: 1  # note\n  \"b\": 3\ny: 2\n"),
        changed("after a nested block value", "a:\n  b:\n    c: 1\nz: 2\n", {"a", "d"}, "4",
                "a:\n  b:\n    c: 1\n  \"d\": 4\nz: 2\n"),
        changed("after a block scalar", "a: |\n  x\n", {"b"}, "1", "a: |\n  x\n\"b\": 1\n"),
        changed("empty text", "", {"a"}, "1", "\"a\": 1\n"),
        changed("only a comment", "# only a comment", {"a"}, "1", "# only a comment\n\"a\": 1\n"),
        changed("flow mapping", "{a: 1}\n", {"b"}, "2", "{a: 1, \"b\": 2}\n"),
        changed("empty flow mapping", "{}\n", {"b"}, "2", "{\"b\": 2}\n"),
        changed("empty flow mapping behind a tag", "x: !!map {}\n", {"x", "b"}, "2", "x: !!map {\"b\": 2}\n"),
        changed("empty flow mapping behind an anchor and a tag", "x: &m !!map  {}\n", {"x", "b"}, "2",
                "x: &m !!map  {\"b\": 2}\n"),
        changed("flow mapping with a trailing comma", "{a: 1,}", {"b"}, "2", "{a: 1, \"b\": 2,}"),
        changed("key that needs escapes", "a: 1\n", {"q\"/~"}, "2", "a: 1\n\"q\\\"/~\": 2\n"),
        changed("empty key", "a: 1\n", {""}, "2", "a: 1\n\"\": 2\n"),
        changed("CR LF anywhere", "a: 1\nb: 2\r\n", {"c"}, "3", "a: 1\nb: 2\r\n\"c\": 3\r\n"),
        changed("CR LF, no final break", "a: 1\r\nb: 2", {"c"}, "3", "a: 1\r\nb: 2\r\n\"c\": 3\r\n"),
        changed("multi-byte value", "a: 1\n", {"b"}, "'\xE2\x82\xAC'", "a: 1\n\"b\": \"\xE2\x82\xAC\"\n"),
        changed("alias elsewhere of a sibling's anchor", "a: &x 1\nb: *x\n", {"c"}, "2", "a: &x 1\nb: *x\n\"c\": 2\n"),
        changed("created parents in a flow mapping", "x: {a: 1}\n", {"x", "b", "c"}, "2",
                "x: {a: 1, \"b\": {\"c\": 2}}\n"),
        changed("created parents in an empty text", "", {"a", "b"}, "1", "\"a\": {\"b\": 1}\n"),
        changed("flow mapping over lines with a comment", "x: {\n  a: 1,  # c\n}\n", {"x", "b"}, "2",
                "x: {\n  a: 1, \"b\": 2,  # c\n}\n"),
        changed("after an absent value", "x:\n  a:\n", {"x", "b"}, "2", "x:\n  a:\n  \"b\": 2\n"),
        changed("before the document end marker", "a: 1\n...\n", {"b"}, "2", "a: 1\n\"b\": 2\n...\n"),
        changed("after a directive and a marker", "%YAML 1.1\n---\na: 1\n", {"b"}, "2",
                "%YAML 1.1\n---\na: 1\n\"b\": 2\n"),
    };
    for (const EditCase& c : cases) check(c);
}

// The alias rows guard two dangers. Replacing `&x 1` would leave `*x` without its anchor, and
// editing inside an anchored mapping would also change what its alias yields elsewhere. An alias
// is not followed as a parent either, even if the mapping it names has the key.
TEST(EditYaml, SetRefusals) {
    const EditCase cases[] = {
        refused("scalar parent", "a: 1\n", {"a", "b"}, "2", "expected a mapping at the parent key", 1, 4),
        refused("sequence root", "- 1\n", {"a"}, "2", "expected a mapping at the parent key", 1, 1),
        refused("alias parent", "a: &x {b: 1}\nc: *x\n", {"c", "b"}, "2", "expected a mapping at the parent key", 2,
                4),
        refused("alias repeats the parent", "base: &b {x: 1}\nother: *b\n", {"base", "y"}, "2", cannot_preserve, 2, 8),
        refused("alias uses the replaced anchor", "a: &x 1\nb: *x\n", {"a"}, "2", cannot_preserve, 2, 4),
        refused("alias deep in a sibling uses the replaced anchor", "a: &x 1\nb: {c: [1, *x]}\n", {"a"}, "2",
                cannot_preserve, 2, 12),
        refused("alias deep in a sibling repeats the parent", "p: &m\n  a: 1\nq: [{r: *m}]\n", {"p", "a"}, "2",
                cannot_preserve, 3, 9),
        refused("the last alias is reported", "a: &x 1\nb: *x\nc: *x\n", {"a"}, "2", cannot_preserve, 3, 4),
        refused("explicit key", "? a\n: 1\n", {"a"}, "2", cannot_preserve, 1, 3),
        refused("explicit last key of the receiving mapping", "? a\n: 1\n", {"b"}, "2", cannot_preserve, 1, 3),
        refused("bare second document", "a: 1\n...\nb: 2\n", {"a"}, "2", "expected a single YAML document", 3, 1),
        refused("tab before the key", "x:\n\ta: 1\n", {"x", "a"}, "2", "invalid YAML syntax", 2, 1),
        refused("key after a sequence dash", "- a: 1\n", {"a"}, "2", "expected a mapping at the parent key", 1, 1),
        refused("merge key in the mapping", "b: &b {x: 1}\nm:\n  port: 1\n  <<: *b\n", {"m", "port"}, "2",
                cannot_preserve, 4, 3),
        refused("ambiguous key", "a: 1\n'a': 2\n", {"a"}, "3", "ambiguous mapping key", 2, 1),
        refused("configuration syntax error", "a: [1\n", {"a"}, "2", "invalid YAML syntax", 2, 1),
        refused("two documents", "a: 1\n---\nb: 2\n", {"a"}, "2", "expected a single YAML document", 2, 1),
        refused("scalar root", "just text\n", {"a"}, "2", "expected a mapping at the parent key", 1, 1),
        refused("key without a value in a flow mapping", "{b: 1, a}", {"a"}, "2", cannot_preserve, 1, 8),
        refused("value with an anchor", "a: 1\n", {"a"}, "&x 2", cannot_preserve),
        refused("empty value", "a: 1\n", {"a"}, "", "expected a YAML value"),
    };
    for (const EditCase& c : cases) check(c);
}

// Removing a missing key, or one under a missing parent, changes nothing, but a path through a
// scalar is an error. Removing the only key leaves `{}`, since with nothing there the value would
// read as null instead of an empty mapping. Aliases inside the removed entry go with their anchor
// and do not block the removal.
TEST(EditYaml, Removals) {
    // A flow removal takes the entry and the comma after it, so "{a: 1, b: 2}" without `a` is "{
    // b: 2}". The last entry also takes the comma before it: "{a: 1, b: 2,}" without `b` is "{a: 1
    // }". Spaces and comments around them stay, and a comma inside a comment must not be taken for
    // a separator.
    const EditCase cases[] = {
        changed("first of two", "a: 1\nb: 2\n", {"a"}, std::nullopt, "b: 2\n"),
        changed("CR LF", "a: 1\r\nb: 2\r\n", {"a"}, std::nullopt, "b: 2\r\n"),
        changed("comment line above stays", "# keep\na: 1\nb: 2\n", {"a"}, std::nullopt, "# keep\nb: 2\n"),
        changed("trailing comment stays", "a: 1\nb: 2  # note\n", {"b"}, std::nullopt, "a: 1\n  # note\n"),
        changed("nested block goes", "a:\n  b: 1\n  c: 2\nd: 3\n", {"a"}, std::nullopt, "d: 3\n"),
        changed("nested key", "x:\n  a: 1\n  b: 2\ny: 3\n", {"x", "a"}, std::nullopt, "x:\n  b: 2\ny: 3\n"),
        changed("only key of the document", "a: 1\n", {"a"}, std::nullopt, "{}\n"),
        changed("only key of a nested mapping", "x:\n  a: 1\n", {"x", "a"}, std::nullopt, "x:\n  {}\n"),
        changed("flow, first", "{a: 1, b: 2}", {"a"}, std::nullopt, "{ b: 2}"),
        changed("flow, last", "{a: 1, b: 2}", {"b"}, std::nullopt, "{a: 1 }"),
        changed("flow, only", "{a: 1}", {"a"}, std::nullopt, "{}"),
        changed("flow, last with trailing comma", "{a: 1, b: 2,}", {"b"}, std::nullopt, "{a: 1 }"),
        changed("flow, first with trailing comma", "{a: 1, b: 2,}", {"a"}, std::nullopt, "{ b: 2,}"),
        changed("flow, middle", "{a: 1, b: 2, c: 3}", {"b"}, std::nullopt, "{a: 1,  c: 3}"),
        changed("flow, comma inside a comment", "{a: 1, # x, y\n b: 2}", {"a"}, std::nullopt, "{ # x, y\n b: 2}"),
        changed("only key with a trailing comment", "a: 1  # c\n", {"a"}, std::nullopt, "{}  # c\n"),
        changed("only key, CR LF block scalar", "a: |\r\n  x\r\n", {"a"}, std::nullopt, "{}\r\n"),
        changed("flow over lines with comments", "{\n  a: 1,  # one\n  b: 2,  # two\n}\n", {"b"}, std::nullopt,
                "{\n  a: 1  # one\n    # two\n}\n"),
        changed("block scalar value", "a: |\n  x\n  y\nb: 1\n", {"a"}, std::nullopt, "b: 1\n"),
        changed("no final line break", "a: 1\nb: 2", {"b"}, std::nullopt, "a: 1\n"),
        changed("missing key", "a: 1\n", {"b"}, std::nullopt, unchanged),
        changed("missing parent", "a: 1\n", {"b", "c"}, std::nullopt, unchanged),
        changed("empty text", "", {"a"}, std::nullopt, unchanged),
        changed("anchor used only inside the entry", "a: &x [1, *x]\nb: 2\n", {"a"}, std::nullopt, "b: 2\n"),
        refused("scalar parent", "a: 1\n", {"a", "b"}, std::nullopt, "expected a mapping at the parent key", 1, 4),
        refused("alias uses the removed anchor", "a: &x 1\nb: *x\n", {"a"}, std::nullopt, cannot_preserve, 2, 4),
        refused("alias deep in a sibling uses the removed anchor", "a: &x 1\nb:\n  - [*x]\n", {"a"}, std::nullopt,
                cannot_preserve, 3, 6),
        refused("key without a value in a flow mapping", "{a, b: 1}", {"a"}, std::nullopt, cannot_preserve, 1, 2),
        refused("anchor on the key", "&k a: 1\nb: *k\n", {"a"}, std::nullopt, cannot_preserve, 2, 4),
        refused("explicit key", "? a\n: 1\nb: 2\n", {"a"}, std::nullopt, cannot_preserve, 1, 3),
        refused("alias repeats the parent", "x: &p {a: 1, b: 2}\ny: *p\n", {"x", "a"}, std::nullopt, cannot_preserve,
                2, 4),
        // The edited text would start with a blank line holding a tab, which libyaml refuses:
        // the verification reports it, positioned in the edited text, and nothing is written.
        refused("edited text does not read", "foo: 1\n \t\nbar: 2\n", {"foo"}, std::nullopt, "invalid YAML syntax", 1,
                2),
    };
    for (const EditCase& c : cases) check(c);
}

}  // namespace
}  // namespace vellumtide
