// The JSON editor on whole requests: what it writes, when it writes nothing, and how it refuses.
#include "edit/json/json_editor.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace vellumtide {
namespace {

// Runs whole edit requests through the JSON editor and compares the outcome with one of three
// effects: a new text, no write at all, or an error. Each row holds a configuration, a key, an
// optional value and an expectation built by one of the small helper functions. A single
// parameterized test turns the row into the editor's arguments, calls it through verify_now and
// branches on the effect. Four suites feed that test: missing or empty files, the walk along the
// key, setting and removing. Expected texts are compared byte for byte, so blank space and
// comments count.
enum class Effect { becomes, stays, fails };

// What a row demands of the result. The defaults describe an edit that writes nothing; the helpers
// below set only the fields their effect needs.
struct Expectation {
    Effect effect = Effect::stays;
    std::string text;  // the new text, for `becomes`
    // A C string, which the test compares by its characters and not by its address.
    const char* message = "";
    ErrorKind kind = ErrorKind::plain;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    // Says which of the two texts is at fault, the configuration or the value. A position means
    // little without it, as both texts count their own lines and columns.
    ErrorInput input = ErrorInput::configuration;
};

Expectation becomes(std::string text) { return {.effect = Effect::becomes, .text = std::move(text)}; }
Expectation stays() { return {.effect = Effect::stays}; }
// An error without a position. The test then skips line and column, which stay 0.
Expectation fails(const char* message, ErrorInput input = ErrorInput::configuration) {
    return {.effect = Effect::fails, .message = message, .kind = ErrorKind::plain, .input = input};
}
Expectation fails_at(const char* message, std::uint64_t line, std::uint64_t column,
                     ErrorInput input = ErrorInput::configuration) {
    return {.effect = Effect::fails,
            .message = message,
            .kind = ErrorKind::positioned,
            .line = line,
            .column = column,
            .input = input};
}

// One request. Two optionals carry meaning by being empty: no configuration is a missing file,
// which differs from an empty string, and no value asks for a removal.
struct EditorCase {
    const char* description;
    CommentsAllowed comments;
    std::optional<std::string> configuration;  // absent: the file does not exist
    KeyPointer key;
    std::optional<std::string> value;  // present: "set", absent: "remove"
    Expectation expected;
    // Lets googletest show the description when it prints the parameter.
    friend void PrintTo(const EditorCase& c, std::ostream* out) { *out << c.description; }
};

class EditorTest : public ::testing::TestWithParam<EditorCase> {};

TEST_P(EditorTest, EditsTheText) {
    const EditorCase& c = GetParam();
    // Derived from the optional and not from the text: "" is an existing empty file and is
    // refused, while an absent file can be created.
    const ConfigurationPresence presence =
        c.configuration ? ConfigurationPresence::existed : ConfigurationPresence::absent;
    // A view into the row, which outlives the call. An empty optional is passed on as such, so a
    // removal is not confused with setting an empty value.
    const std::optional<std::string_view> value =
        c.value ? std::optional<std::string_view>(*c.value) : std::nullopt;
    const EditorResult result =
        verify_now(run_json_editor(c.configuration.value_or(""), c.key, value, c.comments, presence));
    const Expectation& e = c.expected;
    switch (e.effect) {
        case Effect::becomes:
            ASSERT_TRUE(result) << c.description << ": " << result.error().message.text();
            // Success has two forms, with and without a text. This ASSERT leaves the test before
            // the double dereference below could read an empty optional.
            ASSERT_TRUE(result->has_value()) << c.description << ": no text";
            EXPECT_EQ(**result, e.text) << c.description;
            return;
        case Effect::stays:
            ASSERT_TRUE(result) << c.description << ": " << result.error().message.text();
            // The streamed part is evaluated only on failure, which is when there is a text to
            // dereference.
            EXPECT_FALSE(result->has_value()) << c.description << ": " << **result;
            return;
        case Effect::fails:
            ASSERT_FALSE(result) << c.description;
            EXPECT_STREQ(result.error().message.text(), e.message) << c.description;
            EXPECT_EQ(result.error().kind, e.kind) << c.description;
            EXPECT_EQ(result.error().input, e.input) << c.description;
            // Only positioned errors promise a line and a column; the kind was compared just
            // before.
            if (e.kind == ErrorKind::positioned) {
                EXPECT_EQ(result.error().line, e.line) << c.description;
                EXPECT_EQ(result.error().column, e.column) << c.description;
            }
            return;
    }
}

constexpr CommentsAllowed json = CommentsAllowed::no;
constexpr CommentsAllowed jsonc = CommentsAllowed::yes;
// Holds the same empty optional as remove below. The two names keep rows readable: this one goes
// in the configuration column, the other in the value column.
const std::optional<std::string> absent = std::nullopt;
const std::optional<std::string> remove = std::nullopt;
// Used with a position, which is the first byte of the value found where an object was needed: in
// {"a": 5} with key a, b that is the 5 at column 7.
constexpr const char* mapping = "expected a mapping at the parent key";
constexpr const char* ambiguous = "ambiguous mapping key";
constexpr const char* invalid = "invalid JSON syntax";

// Only a missing file may be created, and only by a set; the new document ends in one line feed. A
// file that exists but holds no value, whether empty or made of blank space and comments, is
// refused for both set and remove, without a position. The value goes in as written, so its double
// spaces and inner comment survive.
INSTANTIATE_TEST_SUITE_P(
    Absent, EditorTest,
    ::testing::Values(
        EditorCase{"absent file: set creates the document and one line feed", json, absent, {"a", "b"}, "1",
                   becomes("{\"a\": {\"b\": 1}}\n")},
        EditorCase{"absent file: the value is copied as written", jsonc, absent, {"a"}, "{\"x\": [1,  2] /* c */}",
                   becomes("{\"a\": {\"x\": [1,  2] /* c */}}\n")},
        EditorCase{"absent file: remove writes nothing", json, absent, {"a"}, remove, stays()},
        EditorCase{"empty file: set", json, "", {"a"}, "1", fails("expected a JSON object")},
        EditorCase{"empty file: remove", json, "", {"a"}, remove, fails("expected a JSON object")},
        EditorCase{"file of blank space and comments", jsonc, " // nothing\n/* here */ ", {"a"}, "1",
                   fails("expected a JSON object")}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Walk, EditorTest,
    ::testing::Values(
        EditorCase{"root array", json, "\n  [1]", {"a"}, "1", fails_at(mapping, 2, 3)},
        EditorCase{"root null, remove", json, "null", {"a"}, remove, fails_at(mapping, 1, 1)},
        EditorCase{"parent holds a number", json, "{\"a\": 5}", {"a", "b"}, "1", fails_at(mapping, 1, 7)},
        EditorCase{"parent holds a number, remove", json, "{\"a\": 5}", {"a", "b"}, remove, fails_at(mapping, 1, 7)},
        EditorCase{"duplicate on the path, one written with an escape", json, "{\"a\": 1, \"\\u0061\": 2}", {"a"}, "3",
                   fails_at(ambiguous, 1, 10)},
        EditorCase{"duplicate on the path, remove", json, "{\"a\": 1,\n \"a\": 2}", {"a"}, remove,
                   fails_at(ambiguous, 2, 2)},
        EditorCase{"duplicate of a parent segment", json, "{\"a\": {}, \"a\": {}}", {"a", "b"}, "1",
                   fails_at(ambiguous, 1, 11)},
        EditorCase{"duplicate off the path is ignored", json, "{\"x\": 1, \"x\": 2, \"a\": 3}", {"a"}, "4",
                   becomes("{\"x\": 1, \"x\": 2, \"a\": 4}")},
        EditorCase{"duplicate inside the parent but not named", json, "{\"a\": {\"b\": 1, \"b\": 2}}", {"a", "c"}, "3",
                   becomes("{\"a\": {\"b\": 1, \"b\": 2, \"c\": 3}}")},
        EditorCase{"names match in decoded form", json, "{\"\\u0061\": 1}", {"a"}, "2", becomes("{\"\\u0061\": 2}")},
        EditorCase{"names match byte for byte, no folding", json, "{\"A\": 1}", {"a"}, "2",
                   becomes("{\"A\": 1, \"a\": 2}")},
        EditorCase{"root string", json, "  \"x\"", {"a"}, "1", fails_at(mapping, 1, 3)},
        EditorCase{"parent holds an array, at its bracket", json, "{\"a\":\n [1]}", {"a", "0"}, remove,
                   fails_at(mapping, 2, 2)},
        EditorCase{"a duplicate after the match is reported, not a third one", json,
                   "{\"a\": 1, \"b\": 2, \"a\": 3, \"a\": 4}", {"a"}, remove, fails_at(ambiguous, 1, 18)}),
    [](const auto& info) { return std::to_string(info.index); });

// Nothing is written when the old value equals the new one by structure or by bytes. Otherwise
// only the value's bytes change. A new member goes directly after the last member's value, ahead
// of blank space or comments, so {"a": 1   } becomes {"a": 1, "b": 2   }; in an empty object it
// goes directly after the opening brace. Missing parents are wrapped around the value. Blank space
// and comments outside the value are dropped, those inside stay. If both texts are unreadable, the
// error is about the value.
INSTANTIATE_TEST_SUITE_P(
    Set, EditorTest,
    ::testing::Values(
        EditorCase{"equal object in another order and form", json, "{\"a\": {\"x\": 1, \"y\": [1, 2]}}", {"a"},
                   "{ \"y\": [1,2],\n  \"x\": 1 }", stays()},
        EditorCase{"equal string with escapes", json, "{\"a\": \"A\"}", {"a"}, "\"\\u0041\"", stays()},
        EditorCase{"same bytes with blank space around the value", json, "{\"a\": 1}", {"a"}, " \n1\t", stays()},
        EditorCase{"same bytes though a duplicate makes it unequal", json, "{\"a\": {\"k\":1,\"k\":1}}", {"a"},
                   "{\"k\":1,\"k\":1}", stays()},
        EditorCase{"a duplicate value in other form is written and verified by its bytes", json,
                   "{\"a\": {\"k\":1,\"k\":1}}", {"a"}, "{\"k\": 1, \"k\": 1}",
                   becomes("{\"a\": {\"k\": 1, \"k\": 1}}")},
        EditorCase{"1 replaced by 1.0 is a change", json, "{\"a\": 1}", {"a"}, "1.0", becomes("{\"a\": 1.0}")},
        EditorCase{"only the value's bytes change in a multi-line object", json,
                   "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": true\n  }\n}\n", {"b", "c"}, "false",
                   becomes("{\n  \"a\": 1,\n  \"b\": {\n    \"c\": false\n  }\n}\n")},
        EditorCase{"a multi-line value keeps its own lines", json, "{\n  \"a\": 1\n}\n", {"b"},
                   "{\n    \"x\": 1\n}\n", becomes("{\n  \"a\": 1, \"b\": {\n    \"x\": 1\n}\n}\n")},
        EditorCase{"a jsonc value keeps its inner comments, not the outer ones", jsonc, "{}", {"a"},
                   "  /*lead*/ {\"x\": 1 /* in */}  // trail", becomes("{\"a\": {\"x\": 1 /* in */}}")},
        EditorCase{"insertion before a line comment after the last member", jsonc, "{\n  \"a\": 1 // one\n}", {"b"},
                   "2", becomes("{\n  \"a\": 1, \"b\": 2 // one\n}")},
        EditorCase{"insertion into an empty object on two lines", json, "{\n}", {"a"}, "1",
                   becomes("{\"a\": 1\n}")},
        EditorCase{"insertion keeps blank space before the brace", json, "{\"a\": 1   }", {"b"}, "2",
                   becomes("{\"a\": 1, \"b\": 2   }")},
        EditorCase{"insertion with CR LF line ends adds no line", json, "{\r\n  \"a\": 1\r\n}\r\n", {"b"}, "2",
                   becomes("{\r\n  \"a\": 1, \"b\": 2\r\n}\r\n")},
        EditorCase{"missing parents are created inside out", json, "{\"a\": 1}", {"b", "c", "d"}, "[]",
                   becomes("{\"a\": 1, \"b\": {\"c\": {\"d\": []}}}")},
        EditorCase{"missing members inside an existing empty object", json, "{\"a\": {}}", {"a", "b", "c"}, "true",
                   becomes("{\"a\": {\"b\": {\"c\": true}}}")},
        EditorCase{"a new name with a quotation mark and a line feed is escaped, a slash is not", json, "{}",
                   {"q\"\n/"}, "1", becomes("{\"q\\\"\\n/\": 1}")},
        EditorCase{"an empty segment is a name like any other", json, "{}", {""}, "null", becomes("{\"\": null}")},
        EditorCase{"an object value is replaced by a scalar", json, "{\"a\": {\"b\": [1]}, \"c\": 0}", {"a"}, "2",
                   becomes("{\"a\": 2, \"c\": 0}")},
        EditorCase{"an equal value between comments in a jsonc request", jsonc, "{\"a\": [1, 2]}", {"a"},
                   "/* c */ [1,2] // d", stays()},
        EditorCase{"insertion into an empty object that holds a line comment", jsonc, "{ // none yet\n}", {"a"}, "1",
                   becomes("{\"a\": 1 // none yet\n}")},
        EditorCase{"insertion after a last member followed by a block comment", jsonc, "{\"a\": 1 /* c */}", {"b"},
                   "2", becomes("{\"a\": 1, \"b\": 2 /* c */}")},
        EditorCase{"control characters in a new name are escaped in lower-case hex", json, "{}", {"\x01\x1F\t"},
                   "1", becomes("{\"\\u0001\\u001f\\t\": 1}")},
        EditorCase{"a comment in the value of a json request", json, "{}", {"a"}, "1 // c",
                   fails_at(invalid, 1, 3, ErrorInput::value)},
        EditorCase{"an unreadable value", json, "{}", {"a"}, "{", fails_at(invalid, 1, 2, ErrorInput::value)},
        EditorCase{"an empty value", json, "{}", {"a"}, "", fails("expected a JSON value", ErrorInput::value)},
        EditorCase{"a value of comments only", jsonc, "{}", {"a"}, "/* x */",
                   fails("expected a JSON value", ErrorInput::value)},
        EditorCase{"both broken: the value is reported", json, "{", {"a"}, "[",
                   fails_at(invalid, 1, 2, ErrorInput::value)},
        EditorCase{"an unreadable configuration", json, "{\"a\": }", {"a"}, "1", fails_at(invalid, 1, 7)},
        EditorCase{"a configuration comment in json", json, "{} // c", {"a"}, "1", fails_at(invalid, 1, 4)}),
    [](const auto& info) { return std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    Remove, EditorTest,
    ::testing::Values(
        EditorCase{"remove the first of three", json, "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": 3\n}", {"a"}, remove,
                   becomes("{\n  \n  \"b\": 2,\n  \"c\": 3\n}")},
        EditorCase{"remove the middle of three", json, "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": 3\n}", {"b"}, remove,
                   becomes("{\n  \"a\": 1,\n  \n  \"c\": 3\n}")},
        EditorCase{"remove the last of three", json, "{\n  \"a\": 1,\n  \"b\": 2,\n  \"c\": 3\n}", {"c"}, remove,
                   becomes("{\n  \"a\": 1,\n  \"b\": 2\n  \n}")},
        EditorCase{"remove the only member", json, "{ \"a\": [1, 2] }", {"a"}, remove, becomes("{  }")},
        EditorCase{"remove the only member of a multi-line object", json, "{\n  \"a\": 1\n}", {"a"}, remove,
                   becomes("{\n  \n}")},
        EditorCase{"remove a nested member", json, "{\"a\": {\"b\": 1, \"c\": 2}}", {"a", "c"}, remove,
                   becomes("{\"a\": {\"b\": 1 }}")},
        EditorCase{"the comma search passes over a comment holding a comma", jsonc, "{\"a\": 1 /* , */ , \"b\": 2}",
                   {"a"}, remove, becomes("{ /* , */  \"b\": 2}")},
        EditorCase{"comments around a removed last member stay", jsonc,
                   "{\"a\": 1, // first\n \"b\": 2 // second\n}", {"b"}, remove,
                   becomes("{\"a\": 1 // first\n  // second\n}")},
        EditorCase{"the comma before a removed last member may follow a comment", jsonc,
                   "{\"a\": 1 /* x */, \"b\": 2}", {"b"}, remove, becomes("{\"a\": 1 /* x */ }")},
        EditorCase{"remove the member with the empty name", json, "{\"\": 1, \"a\": 2}", {""}, remove,
                   becomes("{ \"a\": 2}")},
        EditorCase{"remove leaves a duplicate off the path alone", json, "{\"x\": 1, \"x\": 2, \"a\": 3}", {"a"},
                   remove, becomes("{\"x\": 1, \"x\": 2 }")},
        EditorCase{"a missing key", json, "{\"a\": 1}", {"b"}, remove, stays()},
        EditorCase{"a missing parent", json, "{\"a\": 1}", {"b", "c"}, remove, stays()}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vellumtide
