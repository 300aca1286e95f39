// Seeded random mutations of JSON and JSONC texts: reading and editing never break, errors carry
// a position, and whatever text the editor returns reads back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "edit/json/json_editor.hpp"
#include "edit/json/json_parser.hpp"
#include "edit/json/json_test_support.hpp"

namespace vellumtide {
namespace {

// Feeds randomly damaged JSON and JSONC to the reader and the editor, and checks what must hold
// for broken and intact texts alike. One generator with a fixed seed makes every choice, so a
// failing round recurs on the next run, and adding or removing a draw changes all the rounds after
// it. Each round reads the damaged text, then runs the editor on it whether or not the reading
// succeeded, and reads back any text the editor returns.
const std::vector<std::string> seeds = {
    "{\n  \"a\": 1,\n  \"b\": {\"c\": [true, false, null, -1.5e3]},\n  \"s\": \"x\\u00e9\\n\\ud83d\\ude00\"\n}\n",
    "{\"a\": {\"b\": {}}, /* block */ \"c\": [1, 2, {\"d\": \"e\"}] // line\n}",
    "[[[{\"a\": [\"\\\"\", \"\\\\\"]}]]]",
    "{\"a\":1,\"a\":2,\"b\":{\"a\":[]}}",
};

// The bytes a mutation inserts or writes: structure, literals, blank space, odd bytes.
const std::string alphabet = "{}[]:,\"\\/*\n\r\t \f\x01\x7F\xC3\xA9\xFF" "0123456789-+.eEtrufalsn";

// Applies one to four single-byte edits, each to the result of the one before.
std::string mutate(std::string text, std::mt19937& random) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits; ++i) {
        // The offset may equal the size so that an insertion can append; erasing and overwriting
        // skip that offset, so a text can come back unchanged.
        const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
        const char byte = alphabet[random() % alphabet.size()];
        switch (random() % 3) {
            case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            case 2: if (at < text.size()) text[at] = byte; break;
        }
    }
    return text;
}

TEST(Mutation, ReadingAndEditingHoldTogether) {
    std::mt19937 random(20261220);
    const std::vector<KeyPointer> keys = {{"a"}, {"b", "c"}, {"a", "b", "x"}, {""}};
    const std::vector<std::string> values = {"1", "{\"k\": [1]}", "\"v\""};
    std::size_t read = 0;
    std::size_t edited = 0;
    for (int round = 0; round < 30000; ++round) {
        const std::string text = mutate(seeds[random() % seeds.size()], random);
        const CommentsAllowed comments = random() % 2 == 0 ? CommentsAllowed::no : CommentsAllowed::yes;
        const Result<JsonDocument> document = parse_json_document(text, comments);
        if (document) {
            ++read;
            if (document->root()) {
                EXPECT_FALSE(testing::render_json(*document->root()).empty());
            }
        } else {
            EXPECT_GE(document.error().line, 1U) << text;
            EXPECT_GE(document.error().column, 1U) << text;
        }
        const KeyPointer& key = keys[random() % keys.size()];
        // About one round in three passes no value. Otherwise the view points into values, which
        // outlives the loop.
        const std::optional<std::string_view> value =
            random() % 3 == 0 ? std::nullopt : std::optional<std::string_view>(values[random() % values.size()]);
        const EditorResult result = verify_now(run_json_editor(text, key, value, comments, ConfigurationPresence::existed));
        // A success may still carry no text; only a returned text is counted and read back.
        if (result && result->has_value()) {
            ++edited;
            EXPECT_TRUE(parse_json_document(**result, comments)) << text << "\n=>\n" << **result;
        }
    }
    // The mutations must leave enough readable texts for the test to mean something.
    EXPECT_GT(read, 1500U);
    EXPECT_GT(edited, 700U);
}

}  // namespace
}  // namespace vellumtide
