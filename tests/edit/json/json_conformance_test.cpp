// JSONTestSuite: every y_ file is read, every n_ file refused. The n_ files that are not UTF-8
// are refused by the edit entry before any editor runs (tested with the edit core). For the
// i_ files, where either answer is allowed, the list below fixes ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "edit/json/json_parser.hpp"
#include "edit/utf8.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::read_binary_file;

const std::filesystem::path corpus = std::filesystem::path(CONFORMANCE_DIR) / "json" / "test_parsing";

std::vector<std::filesystem::path> files_with_prefix(std::string_view prefix) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().filename().string().starts_with(prefix)) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A JSON text is one value. A text of blank space only (n_single_space, n_structure_no_data)
// reads as a document without a root, which every edit then refuses ("expected a JSON object"
// for the configuration, "expected a JSON value" for the value), so it counts as refused here.
bool accepted(const std::string& text) {
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    return document && document->root().has_value();
}

TEST(JsonConformance, AcceptsEveryYFile) {
    const std::vector<std::filesystem::path> files = files_with_prefix("y_");
    EXPECT_EQ(files.size(), 95U);
    for (const auto& file : files) EXPECT_TRUE(accepted(read_binary_file(file))) << file.filename();
}

TEST(JsonConformance, RefusesEveryNFileThatIsUtf8) {
    const std::vector<std::filesystem::path> files = files_with_prefix("n_");
    EXPECT_EQ(files.size(), 188U);
    std::size_t checked = 0;
    for (const auto& file : files) {
        const std::string text = read_binary_file(file);
        if (!is_valid_utf8(text)) continue;
        ++checked;
        EXPECT_FALSE(accepted(text)) << file.filename();
    }
    EXPECT_GT(checked, 170U);
}

// The i_ files we accept; every other i_ file is refused. Numbers are kept as written, so no
// size is too large; lone surrogate escapes are refused. Files that are not UTF-8 are read here
// as bytes (the edit entry refuses them first); UTF-16 and a leading byte-order mark are no JSON
// to this reader (the edit entry removes one byte-order mark before it).
const std::set<std::string> accepted_i_files = {
    "i_number_double_huge_neg_exp.json",
    "i_number_huge_exp.json",
    "i_number_neg_int_huge_exp.json",
    "i_number_pos_double_huge_exp.json",
    "i_number_real_neg_overflow.json",
    "i_number_real_pos_overflow.json",
    "i_number_real_underflow.json",
    "i_number_too_big_neg_int.json",
    "i_number_too_big_pos_int.json",
    "i_number_very_big_negative_int.json",
    "i_string_UTF-8_invalid_sequence.json",
    "i_string_UTF8_surrogate_U+D800.json",
    "i_string_invalid_utf-8.json",
    "i_string_iso_latin_1.json",
    "i_string_lone_utf8_continuation_byte.json",
    "i_string_not_in_unicode_range.json",
    "i_string_overlong_sequence_2_bytes.json",
    "i_string_overlong_sequence_6_bytes.json",
    "i_string_overlong_sequence_6_bytes_null.json",
    "i_string_truncated-utf-8.json",
    "i_structure_500_nested_arrays.json",
};

TEST(JsonConformance, ImplementationDefinedFilesAsListed) {
    const std::vector<std::filesystem::path> files = files_with_prefix("i_");
    EXPECT_EQ(files.size(), 35U);
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        EXPECT_EQ(accepted(read_binary_file(file)), accepted_i_files.contains(name)) << name;
    }
}

}  // namespace
}  // namespace vellumtide
