// The check of an edited text against the request.
#include "edit/json/json_edit_verification.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "edit/json/json_parser.hpp"

namespace vellumtide {
namespace {

// Checks the judgement passed on a text after an edit: whether it holds the requested value, or no
// longer holds the removed key. Each table row gives the new text, the key, an optional value and
// the verdict due. The test body parses the value if there is one, hands everything to
// verify_json_edit and compares the outcome with the verdict. A verdict other than verified is an
// error, told apart by its message and, for ambiguous keys and invalid syntax, by its position.
enum class Verdict { verified, cannot_preserve, ambiguous, invalid };

// One row of the table. Rows without a position leave line and column at 0, and the test does not
// compare them for those verdicts.
struct VerificationCase {
    const char* description;
    std::string new_text;
    KeyPointer key;
    std::optional<std::string> value;  // present for a "set"
    Verdict verdict;
    std::uint64_t line = 0;  // for positioned verdicts
    std::uint64_t column = 0;
    // googletest finds this friend by argument-dependent lookup and prints the description instead
    // of the raw bytes of the struct.
    friend void PrintTo(const VerificationCase& c, std::ostream* out) { *out << c.description; }
};

class VerificationTest : public ::testing::TestWithParam<VerificationCase> {};

TEST_P(VerificationTest, JudgesTheNewText) {
    const VerificationCase& c = GetParam();
    // Declared outside the if so that the parsed document still exists when verify_json_edit
    // receives the value made from its root.
    std::optional<JsonDocument> value_document;
    std::optional<JsonNewValue> value;
    if (c.value) {
        Result<JsonDocument> parsed = parse_json_document(*c.value, CommentsAllowed::yes);
        ASSERT_TRUE(parsed) << c.description;
        // The document moves to its final place first, and only then is its root taken for the new
        // value.
        value_document.emplace(std::move(*parsed));
        // Passes the parsed node together with its source bytes, since a value may match by
        // either. With {"k":1,"k":1} the duplicate name makes the structures unequal, yet the same
        // bytes still verify.
        value = JsonNewValue{*value_document->root(), value_document->root()->source()};
    }
    // An empty value stands for a removal, so the same call then checks that the key is gone.
    const Result<void> verified = verify_json_edit(c.new_text, c.key, value, CommentsAllowed::yes);
    switch (c.verdict) {
        case Verdict::verified:
            EXPECT_TRUE(verified) << c.description;
            return;
        case Verdict::cannot_preserve:
            ASSERT_FALSE(verified) << c.description;
            EXPECT_EQ(verified.error().message, Message("cannot preserve surrounding configuration with this edit"))
                << c.description;
            // A plain error carries no position to compare, so the kind is checked instead.
            EXPECT_EQ(verified.error().kind, ErrorKind::plain) << c.description;
            return;
        // Both verdicts point at a place in the new text and differ only in the message, so they
        // share one body.
        case Verdict::ambiguous:
        case Verdict::invalid:
            ASSERT_FALSE(verified) << c.description;
            EXPECT_EQ(verified.error().message,
                      c.verdict == Verdict::ambiguous ? Message("ambiguous mapping key") : Message("invalid JSON syntax"))
                << c.description;
            EXPECT_EQ(verified.error().line, c.line) << c.description;
            EXPECT_EQ(verified.error().column, c.column) << c.description;
            return;
    }
}

// A removal passes when the key or its parent is missing, but not when the root is an array,
// because then there is no mapping to look in. A set needs the whole path to exist. Tests are
// named by index because googletest names cannot hold the spaces and punctuation of the
// descriptions.
INSTANTIATE_TEST_SUITE_P(
    Verification, VerificationTest,
    ::testing::Values(
        VerificationCase{"set: the value is there", R"({"a": {"b": 1}})", {"a", "b"}, "1", Verdict::verified},
        VerificationCase{"set: an equal value in other form", R"({"a": {"y": 2, "x": "\u0041"}})", {"a"},
                         R"({"x": "A", "y": 2})", Verdict::verified},
        VerificationCase{"set: same bytes, though a duplicate makes it unequal", R"({"a": {"k":1,"k":1}})", {"a"},
                         R"({"k":1,"k":1})", Verdict::verified},
        VerificationCase{"set: another value", R"({"a": 2})", {"a"}, "1", Verdict::cannot_preserve},
        VerificationCase{"set: the key is missing", R"({"b": 1})", {"a"}, "1", Verdict::cannot_preserve},
        VerificationCase{"set: the parent is not an object", R"({"a": [1]})", {"a", "b"}, "1",
                         Verdict::cannot_preserve},
        VerificationCase{"set: no root", "/* nothing */", {"a"}, "1", Verdict::cannot_preserve},
        VerificationCase{"set: the key is there twice", "{\"a\": 1,\n \"a\": 1}", {"a"}, "1", Verdict::ambiguous, 2,
                         2},
        VerificationCase{"set: the new text does not read", R"({"a": 1,})", {"a"}, "1", Verdict::invalid, 1, 9},
        VerificationCase{"remove: the key is gone", R"({"b": 1})", {"a"}, std::nullopt, Verdict::verified},
        VerificationCase{"remove: the parent is gone", R"({"b": 1})", {"a", "b"}, std::nullopt, Verdict::verified},
        VerificationCase{"remove: the key is still there", R"({"a": 1})", {"a"}, std::nullopt,
                         Verdict::cannot_preserve},
        VerificationCase{"remove: the root is an array", "[]", {"a"}, std::nullopt, Verdict::cannot_preserve}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vellumtide
