// The edit entry: size and UTF-8 checks, byte-order marks and the "unchanged" decision, through the JSON editor.
#include "edit/edit_entry.hpp"

#include <gtest/gtest.h>

#include "edit/editor_contract.hpp"

namespace vellumtide {
namespace {

// The three bytes of the UTF-8 byte-order mark. Cases with only the first two check that a partial
// mark is treated as broken UTF-8.
constexpr std::string_view bom = "\xEF\xBB\xBF";

std::string with_bom(std::string_view text) { return std::string(bom) + std::string(text); }

// Absence has a meaning in each optional: no configuration is a file that does not exist, unlike
// an empty string, which is an empty file; no value asks for a removal; no changed text means the
// file stays as it is.
struct EntryCase {
    const char* description;
    std::optional<std::string> configuration;
    KeyPointer key;
    std::optional<std::string> value;
    // Expected: the new bytes, or nothing for "unchanged", or an error message.
    std::optional<std::string> changed;
    // When set, the case expects a failure and changed is not looked at, so error rows leave it as
    // {}.
    const char* error = nullptr;
    ErrorInput error_input = ErrorInput::configuration;
};

// The views point into the strings of the case, so nothing is copied and the case has to outlive
// the call. An empty string becomes a view that is present but empty, which keeps it distinct from
// an absent file.
Result<EditOutcome> run_case(const EntryCase& c, std::size_t size_limit) {
    std::optional<std::string_view> configuration;
    if (c.configuration) configuration = *c.configuration;
    std::optional<std::string_view> value;
    if (c.value) value = *c.value;
    return run_edit_entry(Format::json, configuration, c.key, value, size_limit);
}

// A failed ASSERT leaves only this function, so the caller's loop goes on with the next case. It
// also keeps error() from being read on a success and changed from being read on a failure.
void expect_outcome(const EntryCase& c, const Result<EditOutcome>& outcome) {
    if (c.error) {
        ASSERT_FALSE(outcome.has_value()) << c.description;
        EXPECT_EQ(std::string_view(outcome.error().message.text()), c.error) << c.description;
        EXPECT_EQ(outcome.error().input, c.error_input) << c.description;
    } else {
        ASSERT_TRUE(outcome.has_value()) << c.description << ": " << outcome.error().message.text();
        EXPECT_EQ(outcome->changed, c.changed) << c.description;
    }
}

TEST(EditEntry, HandlesEncodingsAndMarks) {
    // Only one mark is taken off: with two, the second reaches the JSON reader and is a syntax
    // error. The UTF-16 row gives its length of 6 because the text holds zero bytes, and a plain
    // literal would end at the first one. The removal row keeps the space that followed the comma,
    // giving { "b": 2} behind the mark.
    const EntryCase cases[] = {
        {"a mark alone is an existing empty file", with_bom(""), {"a"}, "1", {}, "expected a JSON object"},
        {"two bytes of a mark are not a mark", "\xEF\xBB", {"a"}, "1", {}, "configuration is not UTF-8"},
        {"unchanged edit keeps the file as it is", with_bom(R"({"a": 1})"), {"a"}, "1", std::nullopt},
        {"the mark is put back in front", with_bom(R"({"a": 1})"), {"a"}, "2", with_bom(R"({"a": 2})")},
        {"remove on an absent file changes nothing", std::nullopt, {"a"}, std::nullopt, std::nullopt},
        {"a new file carries no mark", std::nullopt, {"a", "b"}, "1", "{\"a\": {\"b\": 1}}\n"},
        {"the value's mark never reaches the configuration", std::string("{}"), {"a"}, with_bom("true"),
         R"({"a": true})"},
        {"value not UTF-8", std::string("{}"), {"a"}, "\"\xFF\"", {}, "value is not UTF-8", ErrorInput::value},
        {"both broken reports the configuration", "\xFF", {"a"}, "\xFF", {}, "configuration is not UTF-8"},
        {"a mark followed by invalid bytes", with_bom("\x80"), {"a"}, std::nullopt, {},
         "configuration is not UTF-8"},
        {"a UTF-16 file fails the UTF-8 test", std::string("\xFF\xFE{\0}\0", 6), {"a"}, std::nullopt, {},
         "configuration is not UTF-8"},
        {"a second mark is no blank space", with_bom(with_bom("{}")), {"a"}, std::nullopt, {},
         "invalid JSON syntax"},
        {"a value of a mark alone holds no value", std::string("{}"), {"a"}, with_bom(""), {},
         "expected a JSON value", ErrorInput::value},
        {"two bytes of a mark in the value are not a mark", std::string("{}"), {"a"}, "\xEF\xBB", {},
         "value is not UTF-8", ErrorInput::value},
        {"a mark survives a removal", with_bom("{\"a\": 1, \"b\": 2}"), {"a"}, std::nullopt,
         with_bom("{ \"b\": 2}")},
    };
    for (const EntryCase& c : cases) expect_outcome(c, run_case(c, max_text_size));
}

TEST(EditEntry, RefusesTextsOverTheSizeLimit) {
    constexpr std::size_t limit = 16;
    // {"a": 1, "b": 2} is exactly 16 bytes and the bb variant 17. With its mark the same text has
    // 19 bytes and still passes. The result is measured too: {"a": 1} has 8 bytes, but swapping
    // the 1 for a 12-byte string gives 19, which is refused although both inputs fit.
    const EntryCase cases[] = {
        {"a configuration at the limit is edited", R"({"a": 1, "b": 2})", {"a"}, "3", R"({"a": 3, "b": 2})"},
        {"one byte over the limit", R"({"a": 1, "bb": 2})", {"a"}, "3", {}, "configuration is too large"},
        {"the size is checked before the encoding", "ÿ" + std::string(limit, ' '), {"a"}, "3", {},
         "configuration is too large"},
        {"the mark is not counted", with_bom(R"({"a": 1, "b": 2})"), {"a"}, "3", with_bom(R"({"a": 3, "b": 2})")},
        {"a value over the limit", std::string("{}"), {"a"}, R"("0123456789abcde")", {}, "value is too large",
         ErrorInput::value},
        {"both over the limit reports the configuration", std::string(limit + 1, ' '), {"a"},
         std::string(limit + 1, ' '), {}, "configuration is too large"},
        {"an edit that grows past the limit is not written", R"({"a": 1})", {"a"}, R"("0123456789")", {},
         "configuration is too large"},
        {"a remove of an absent key in a text at the limit", std::string(limit - 2, ' ') + "{}", {"a"},
         std::nullopt, std::nullopt},
    };
    for (const EntryCase& c : cases) expect_outcome(c, run_case(c, limit));
}

// A large text is compared with its edit in parts; a change of the same length in the last part
// is still a change.
TEST(EditEntry, SameLengthEditOfALargeTextIsAChange) {
    // 40 MiB of blanks put the edited digit at the far end of the text. Replacing 1 by 2 keeps the
    // length, so sizes alone cannot reveal the change; a comparison that missed the tail would
    // report the file as unchanged.
    const std::string filler(std::size_t{40} << 20, ' ');
    const std::string configuration = "{\"pad\": 1," + filler + "\"last\": 1}";
    const Result<EditOutcome> outcome = run_edit_entry(Format::json, configuration, {"last"}, "2");
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message.text();
    ASSERT_TRUE(outcome->changed.has_value());
    EXPECT_EQ(outcome->changed->size(), configuration.size());
    EXPECT_TRUE(outcome->changed->ends_with("\"last\": 2}"));
}

TEST(EditEntry, JsoncAllowsCommentsWhereJsonRefuses) {
    const std::string text = "{\n  // note\n  \"a\": 1\n}\n";
    const Result<EditOutcome> jsonc = run_edit_entry(Format::jsonc, text, {"a"}, "2");
    ASSERT_TRUE(jsonc.has_value());
    EXPECT_EQ(jsonc->changed, "{\n  // note\n  \"a\": 2\n}\n");
    const Result<EditOutcome> json = run_edit_entry(Format::json, text, {"a"}, "2");
    ASSERT_FALSE(json.has_value());
    EXPECT_EQ(std::string_view(json.error().message.text()), "invalid JSON syntax");
    // The comment follows two blanks on the second line, so the error points at its first slash.
    EXPECT_EQ(json.error().line, 2u);
    EXPECT_EQ(json.error().column, 3u);
}

}  // namespace
}  // namespace vellumtide
