// Hostile TOML through the edit entry: truncated and byte-flipped conformance documents, deep
// nesting and very many tables. Every request ends in a result or a fixed error, and every new
// text parses.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "edit/edit_entry.hpp"
#include "edit/toml/toml_document.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::read_binary_file;
using testing_support::repeat;

// The macro has to expand to a string literal, as it is joined with "/toml/" at compile time.
const std::string suite_dir = CONFORMANCE_DIR "/toml/";

// Messages about the value text are left out on purpose: expect_sound_edits passes well-formed
// values only, so an error such as "invalid TOML value" fails the test. A new refusal of
// configurations has to be added here.
const std::set<std::string_view> fixed_messages = {
    "configuration is not UTF-8",
    "invalid TOML syntax",
    "expected a mapping at the parent key",
    "cannot preserve surrounding configuration with this edit",
};

std::vector<std::string> valid_documents() {
    // If the list cannot be opened, the loop does not run and the result is empty; the count
    // checked by the caller catches that.
    std::ifstream list(suite_dir + "files-toml-1.1.0");
    std::vector<std::string> documents;
    for (std::string line; std::getline(list, line);) {
        // The list also names files of other kinds, so only .toml documents below valid/ are
        // taken.
        if (line.starts_with("valid/") && line.ends_with(".toml")) documents.push_back(read_binary_file(suite_dir + line));
    }
    return documents;
}

// Runs the edit and checks that it ends in a fixed error, nothing to change, or a text that parses.
void expect_sound(std::string_view configuration, const KeyPointer& key, std::optional<std::string_view> value,
                  const std::string& what) {
    // A value of nullopt asks for removal, any other for a set.
    const Result<EditOutcome> outcome = run_edit_entry(Format::toml, configuration, key, value);
    if (!outcome) {
        EXPECT_TRUE(fixed_messages.contains(outcome.error().message.text())) << what << ": " << outcome.error().message.text();
        return;
    }
    if (!outcome->changed) return;
    std::string_view text = *outcome->changed;
    // A UTF-8 byte order mark is three bytes long and is cut off before the parser is called
    // directly.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    EXPECT_TRUE(parse_toml_document(text)) << what << " gave a text that does not parse";
}

// The four requests cover set and remove, at the root and one level down. The documents need not
// hold these keys: a missing or unsuitable parent must also end in one of the accepted outcomes.
void expect_sound_edits(std::string_view configuration, const std::string& what) {
    expect_sound(configuration, {"a"}, "1", what + " set /a");
    expect_sound(configuration, {"a"}, std::nullopt, what + " remove /a");
    expect_sound(configuration, {"a", "b"}, "{ c = 'd' }", what + " set /a/b");
    expect_sound(configuration, {"a", "b"}, std::nullopt, what + " remove /a/b");
}

TEST(TomlEntryRobustness, TruncatedAndByteFlippedDocuments) {
    const std::vector<std::string> documents = valid_documents();
    // The exact count shows that the whole list was read; it has to follow when the set of
    // documents changes.
    ASSERT_EQ(documents.size(), 220u);
    // The standard fixes the sequence of mt19937 for a given seed, so a failing cut or flip comes
    // back on the next run. Adding or reordering draws below shifts all later ones.
    std::mt19937 random(20261220);
    for (std::size_t d = 0; d < documents.size(); ++d) {
        const std::string& document = documents[d];
        // An empty document would make the remainders below divide by zero.
        if (document.empty()) continue;
        for (int round = 0; round < 3; ++round) {
            // The cut lies between 0 and size - 1, so at least the last byte is lost, and it may
            // fall inside a multi-byte character.
            const std::size_t cut = random() % document.size();
            expect_sound_edits(std::string_view(document).substr(0, cut),
                               "document " + std::to_string(d) + " cut at " + std::to_string(cut));
            std::string flipped = document;
            const std::size_t at = random() % flipped.size();
            // Exactly one bit changes. Flipping bit 0 of '=' (0x3D) gives '<' (0x3C), and flipping
            // bit 7 of an ASCII letter leaves text that is not UTF-8.
            flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
            expect_sound_edits(flipped, "document " + std::to_string(d) + " flipped at " + std::to_string(at));
        }
    }
}

// Serves both as nesting depth and as number of tables or elements. Code that used a stack frame
// per level would risk running out of stack at this depth.
constexpr std::size_t depth = 100000;

TEST(TomlEntryRobustness, HundredThousandLevelsOfInlineTablesAndArrays) {
    const std::string tables = "x = " + repeat("{a=", depth) + "1" + repeat("}", depth) + "\n";
    // One segment for x and one for each of the nested a keys; the first is renamed to "x" below.
    const KeyPointer deep_key(depth + 1, "a");
    KeyPointer deep_in_x = deep_key;
    deep_in_x[0] = "x";
    const Result<EditOutcome> replaced = run_edit_entry(Format::toml, tables, {"x"}, "2");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->changed, "x = 2\n");
    const Result<EditOutcome> removed = run_edit_entry(Format::toml, tables, {"x"}, std::nullopt);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->changed, "");
    const Result<EditOutcome> innermost = run_edit_entry(Format::toml, tables, deep_in_x, "3");
    ASSERT_TRUE(innermost);
    // EXPECT_TRUE on the comparison keeps a failure from printing and diffing texts of several
    // hundred thousand bytes.
    EXPECT_TRUE(innermost->changed == "x = " + repeat("{a=", depth) + "3" + repeat("}", depth) + "\n");
    KeyPointer below = deep_in_x;
    // Only the last segment differs, so the path names a missing neighbour of the innermost a, and
    // the entry lands after the 1 inside the deepest braces.
    below.back() = "b";
    const Result<EditOutcome> added = run_edit_entry(Format::toml, tables, below, "4");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->changed == "x = " + repeat("{a=", depth) + "1, b = 4" + repeat("}", depth) + "\n");
    const Result<EditOutcome> removed_deep = run_edit_entry(Format::toml, tables, deep_in_x, std::nullopt);
    ASSERT_TRUE(removed_deep);
    // Removing the innermost entry leaves its table as "{}", so one level fewer is repeated around
    // it.
    EXPECT_TRUE(removed_deep->changed == "x = " + repeat("{a=", depth - 1) + "{}" + repeat("}", depth - 1) + "\n");

    const std::string arrays = "x = " + repeat("[", depth) + "1" + repeat("]", depth) + "\n";
    const Result<EditOutcome> array_replaced = run_edit_entry(Format::toml, arrays, {"x"}, "[[2]]");
    ASSERT_TRUE(array_replaced);
    EXPECT_EQ(array_replaced->changed, "x = [[2]]\n");
    const Result<EditOutcome> through_array = run_edit_entry(Format::toml, arrays, {"x", "y"}, "1");
    ASSERT_FALSE(through_array);
    EXPECT_EQ(through_array.error().message, Message("expected a mapping at the parent key"));
    // The offset 4 skips "x = " and the length size - 5 also leaves out the final line end, so the
    // value is the array's own text. Both the parse of the value and the comparison must cope with
    // the full depth.
    const Result<EditOutcome> equal = run_edit_entry(Format::toml, arrays, {"x"}, arrays.substr(4, arrays.size() - 5));
    ASSERT_TRUE(equal);
    EXPECT_FALSE(equal->changed);
}

TEST(TomlEntryRobustness, HundredThousandLevelsOfHeadersAndDottedKeys) {
    // depth - 1 times "t." and a last "t" make a header of depth segments. The tables above the
    // last are implicit, so removing the first t takes the whole text.
    const std::string header = "[" + repeat("t.", depth - 1) + "t]\nk = 1\n";
    const Result<EditOutcome> removed = run_edit_entry(Format::toml, header, {"t"}, std::nullopt);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->changed, "");
    const std::string dotted = repeat("b.", depth - 1) + "b = 1\n";
    const Result<EditOutcome> replaced = run_edit_entry(Format::toml, dotted, {"b"}, "2");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->changed, "b = 2\n");
    const KeyPointer deep_key(depth, "b");
    const Result<EditOutcome> removed_leaf = run_edit_entry(Format::toml, dotted, deep_key, std::nullopt);
    ASSERT_TRUE(removed_leaf);
    // The parent of the removed leaf stays as an empty inline table, written with the remaining
    // depth - 1 segments: depth - 2 times "b." and then "b = {}".
    EXPECT_TRUE(removed_leaf->changed == repeat("b.", depth - 2) + "b = {}\n");
}

TEST(TomlEntryRobustness, HundredThousandTablesAndArrayElements) {
    std::string tables;
    for (std::size_t i = 0; i < depth; ++i) tables += "[t" + std::to_string(i) + "]\nk = " + std::to_string(i) + "\n";
    const Result<EditOutcome> removed = run_edit_entry(Format::toml, tables, {"t50000"}, std::nullopt);
    ASSERT_TRUE(removed && removed->changed);
    // Comparing sizes shows that as many bytes went as the section [t50000] with its one key has,
    // without building the expected text.
    EXPECT_EQ(removed->changed->size(), tables.size() - std::string("[t50000]\nk = 50000\n").size());
    // The last table is chosen so that the lookup and the edit reach the far end of the document.
    const Result<EditOutcome> set = run_edit_entry(Format::toml, tables, {"t99999", "k"}, "0");
    ASSERT_TRUE(set && set->changed);
    EXPECT_TRUE(set->changed->ends_with("[t99999]\nk = 0\n"));

    // All elements belong to the one key p, so removing or replacing it has to delete every [[p]]
    // section in a single edit, while a path that goes on through p is refused.
    const std::string elements = repeat("[[p]]\nn = 1\n", depth);
    const Result<EditOutcome> all_removed = run_edit_entry(Format::toml, elements, {"p"}, std::nullopt);
    ASSERT_TRUE(all_removed);
    EXPECT_EQ(all_removed->changed, "");
    const Result<EditOutcome> replaced = run_edit_entry(Format::toml, elements, {"p"}, "1");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->changed, "p = 1\n");
    const Result<EditOutcome> through = run_edit_entry(Format::toml, elements, {"p", "n"}, "1");
    ASSERT_FALSE(through);
    EXPECT_EQ(through.error().message, Message("expected a mapping at the parent key"));
}

}  // namespace
}  // namespace vellumtide
