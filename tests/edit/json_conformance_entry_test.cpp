// JSONTestSuite files that are not UTF-8: the edit entry refuses them before the JSON editor
// runs, whatever the file says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "edit/edit_entry.hpp"
#include "edit/utf8.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::read_binary_file;

const std::filesystem::path corpus = std::filesystem::path(CONFORMANCE_DIR) / "json" / "test_parsing";

struct CorpusFile {
    std::string name;
    std::string bytes;
};

// The files of one prefix whose bytes are not UTF-8 (a leading byte-order mark aside).
std::vector<CorpusFile> non_utf8_files(std::string_view prefix) {
    std::vector<CorpusFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        std::string bytes = read_binary_file(entry.path());
        std::string_view text = bytes;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        if (!is_valid_utf8(text)) files.push_back({name, std::move(bytes)});
    }
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    return files;
}

void expect_refused_as_not_utf8(const std::vector<CorpusFile>& files) {
    for (const CorpusFile& file : files) {
        const Result<EditOutcome> outcome = run_edit_entry(Format::json, file.bytes, KeyPointer{"a"}, std::nullopt);
        ASSERT_FALSE(outcome) << file.name;
        EXPECT_EQ(outcome.error().message, Message("configuration is not UTF-8")) << file.name;
    }
}

TEST(JsonConformanceEntry, RefusesTheNFilesThatAreNotUtf8) {
    const std::vector<CorpusFile> files = non_utf8_files("n_");
    EXPECT_EQ(files.size(), 12U);
    expect_refused_as_not_utf8(files);
}

TEST(JsonConformanceEntry, RefusesTheIFilesThatAreNotUtf8) {
    // UTF-16 with and without a byte-order mark, and the malformed UTF-8 strings.
    const std::vector<CorpusFile> files = non_utf8_files("i_");
    EXPECT_EQ(files.size(), 13U);
    expect_refused_as_not_utf8(files);
}

TEST(JsonConformanceEntry, ReadsAnObjectAfterAByteOrderMark) {
    const std::string bytes = read_binary_file(corpus / "i_structure_UTF-8_BOM_empty_object.json");
    const Result<EditOutcome> removed = run_edit_entry(Format::json, bytes, KeyPointer{"a"}, std::nullopt);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->changed);
    const Result<EditOutcome> set = run_edit_entry(Format::json, bytes, KeyPointer{"a"}, std::string_view("1"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->changed, std::optional<std::string>("\xEF\xBB\xBF{\"a\": 1}"));
}

}  // namespace
}  // namespace vellumtide
