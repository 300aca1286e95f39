// The edit entry with the TOML editor: marks, absent files and the "unchanged" decision.
#include <gtest/gtest.h>

#include "edit/edit_entry.hpp"

namespace vellumtide {
namespace {

constexpr std::string_view bom = "\xEF\xBB\xBF";

std::string with_bom(std::string_view text) { return std::string(bom) + std::string(text); }

struct TomlEntryCase {
    const char* description;
    // Nothing here stands for an absent file, which the cases keep apart from an existing file
    // that holds a mark alone: a mark in the old text returns in the new one, while a file created
    // from nothing gets none.
    std::optional<std::string> configuration;
    KeyPointer key;
    // Nothing asks for the key to be removed; a text sets it.
    std::optional<std::string> value;
    std::optional<std::string> changed;  // nothing for "unchanged"
};

TEST(TomlEntry, RestoresTheMarkAndDecidesUnchanged) {
    const TomlEntryCase cases[] = {
        {"a mark alone is an empty existing file", with_bom(""), {"a"}, "1", with_bom("a = 1\n")},
        {"the mark is put back in front", with_bom("a = 1\n"), {"a"}, "2", with_bom("a = 2\n")},
        {"an equal value leaves the file", with_bom("a = 0x10\n"), {"a"}, "16", std::nullopt},
        {"remove on an absent file", std::nullopt, {"a"}, std::nullopt, std::nullopt},
        {"a new file carries no mark", std::nullopt, {"a"}, "true", "a = true\n"},
        {"the value's mark never reaches the configuration", std::string("a = 1\n"), {"b"}, with_bom("2"),
         "b = 2\na = 1\n"},
        {"removing the only key empties the file", std::string("a = 1\n"), {"a"}, std::nullopt, ""},
    };
    for (const TomlEntryCase& c : cases) {
        std::optional<std::string_view> configuration;
        // The view borrows the case's string, which outlives the call, and stays empty when the
        // case has none, so absence is passed on as absence.
        if (c.configuration) configuration = *c.configuration;
        std::optional<std::string_view> value;
        if (c.value) value = *c.value;
        const Result<EditOutcome> outcome = run_edit_entry(Format::toml, configuration, c.key, value);
        ASSERT_TRUE(outcome.has_value()) << c.description << ": " << outcome.error().message.text();
        EXPECT_EQ(outcome->changed, c.changed) << c.description;
    }
}

TEST(TomlEntry, PassesTheEditorsErrorsOn) {
    const Result<EditOutcome> value = run_edit_entry(Format::toml, "a = 1\n", {"a"}, "[1,\n  2");
    ASSERT_FALSE(value);
    EXPECT_EQ(value.error().message, Message("invalid TOML value"));
    EXPECT_EQ(value.error().input, ErrorInput::value);
    EXPECT_EQ(value.error().line, 2u);
    // No value is given, so the broken table header is met in a removal and must be blamed on the
    // configuration.
    const Result<EditOutcome> configuration = run_edit_entry(Format::toml, "[t\n", {"a"}, std::nullopt);
    ASSERT_FALSE(configuration);
    EXPECT_EQ(configuration.error().message, Message("invalid TOML syntax"));
    EXPECT_EQ(configuration.error().input, ErrorInput::configuration);
}

}  // namespace
}  // namespace vellumtide
