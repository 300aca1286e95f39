// Seeded truncations and byte flips of the yaml-test-suite inputs, edited through the edit
// entry: every one ends in a result or one of the fixed errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "edit/edit_entry.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::read_binary_file;

// The complete list of messages these edits may end in. "expected a YAML value" is missing because
// the values used here are valid or absent; a new message that mutated texts can reach has to be
// added.
bool is_fixed_message(Message message) {
    static const std::set<std::string_view> messages = {
        "configuration is not UTF-8",
        "invalid YAML syntax",
        "expected a single YAML document",
        "expected a mapping at the parent key",
        "ambiguous mapping key",
        "cannot preserve surrounding configuration with this edit",
    };
    return messages.contains(message.text());
}

std::vector<std::string> suite_inputs() {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(CONFORMANCE_DIR) / "yaml")) {
        if (entry.is_directory()) folders.push_back(entry.path());
    }
    // Directory order is unspecified, and the random draws are handed out input by input, so
    // without sorting the same seed would give other mutations.
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> inputs;
    for (const auto& folder : folders) inputs.push_back(read_binary_file(folder / "in.yaml"));
    return inputs;
}

// Tries three keys, each with a set and a removal, so six edits for each text. A success is
// accepted whatever its content.
void expect_result_or_fixed_error(const std::string& text, const std::string& description) {
    for (const KeyPointer& key : {KeyPointer{"a"}, KeyPointer{"a", "b"}, KeyPointer{"key"}}) {
        for (const std::optional<std::string_view> value : {std::optional<std::string_view>("[1, {x: y}]"),
                                                            std::optional<std::string_view>()}) {
            const Result<EditOutcome> outcome = run_edit_entry(Format::yaml, text, key, value);
            if (!outcome) {
                EXPECT_TRUE(is_fixed_message(outcome.error().message)) << description;
            }
        }
    }
}

TEST(YamlMutation, TruncationsAndByteFlips) {
    // A fixed seed makes failures repeatable, though the standard leaves the distributions'
    // algorithm open, so another standard library may draw other positions.
    std::mt19937 random(20261220);
    for (const std::string& input : suite_inputs()) {
        // With an empty input, `size() - 1` would wrap around to the largest std::size_t.
        if (input.empty()) continue;
        for (int round = 0; round < 4; ++round) {
            const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, input.size() - 1)(random);
            expect_result_or_fixed_error(input.substr(0, cut), "truncated at " + std::to_string(cut));
            std::string flipped = input;
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, input.size() - 1)(random);
            // Drawn as int because the distribution is not defined for char types. The drawn byte
            // may equal the old one, which leaves the input as it was.
            flipped[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            expect_result_or_fixed_error(flipped, "byte flipped at " + std::to_string(at));
        }
    }
}

}  // namespace
}  // namespace vellumtide
