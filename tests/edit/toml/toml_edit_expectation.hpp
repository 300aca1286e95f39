// The expected result of one TOML edit in a table of cases, and its comparison with the result.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "edit/editor_contract.hpp"

namespace vellumtide::test {

// Describes the three outcomes an edit can have, new text, no change or an error, and checks an
// EditorResult against one of them. Tables of cases build the value through the small factory
// functions, and expect_result switches on kind, reading only the fields that belong to it. A line
// of 0 marks an error without a position.
struct EditExpectation {
    enum class Kind { text, nothing, error } kind = Kind::nothing;
    std::string text;                 // the new text, for kind text
    const char* message = "";         // for kind error
    std::uint64_t line = 0;           // 0 for a plain error
    std::uint64_t column = 0;
    ErrorInput input = ErrorInput::configuration;
};

// The factories fill the struct by position, so reordering its fields changes what they set.
inline EditExpectation new_text(std::string text) { return {EditExpectation::Kind::text, std::move(text)}; }
inline EditExpectation nothing_to_change() { return {}; }
inline EditExpectation refused(const char* message, ErrorInput input = ErrorInput::configuration) {
    return {EditExpectation::Kind::error, {}, message, 0, 0, input};
}
// The line must not be 0, or expect_result would check for a plain error and ignore the column.
inline EditExpectation refused_at(std::uint64_t line, std::uint64_t column, const char* message,
                                  ErrorInput input = ErrorInput::configuration) {
    return {EditExpectation::Kind::error, {}, message, line, column, input};
}

// A failed ASSERT returns from this function only, so a caller looping over a table still reaches
// its next case.
inline void expect_result(const EditorResult& result, const EditExpectation& expected, const std::string& description) {
    switch (expected.kind) {
        case EditExpectation::Kind::text:
            ASSERT_TRUE(result) << description << ": refused with " << result.error().message.text();
            ASSERT_TRUE(result->has_value()) << description << ": nothing changed";
            // The result has two layers: the outer one holds a value or an error, the inner one a
            // text or nothing. Both were checked above, so both can be dereferenced.
            EXPECT_EQ(**result, expected.text) << description;
            return;
        case EditExpectation::Kind::nothing:
            ASSERT_TRUE(result) << description << ": refused with " << result.error().message.text();
            // The message is built only when the check fails, and then there is a text to print.
            EXPECT_FALSE(result->has_value()) << description << ": changed to\n" << **result;
            return;
        case EditExpectation::Kind::error:
            ASSERT_FALSE(result) << description << ": accepted";
            // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
            EXPECT_STREQ(result.error().message.text(), expected.message) << description;
            EXPECT_EQ(result.error().input, expected.input) << description;
            if (expected.line == 0) {
                EXPECT_EQ(result.error().kind, ErrorKind::plain) << description;
            } else {
                EXPECT_EQ(result.error().kind, ErrorKind::positioned) << description;
                EXPECT_EQ(result.error().line, expected.line) << description;
                EXPECT_EQ(result.error().column, expected.column) << description;
            }
            return;
    }
}

}  // namespace vellumtide::test
