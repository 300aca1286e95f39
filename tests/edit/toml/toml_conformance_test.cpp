// The TOML 1.1.0 cases of the toml-test suite: every valid case decodes to its expected
// tagged JSON, every invalid case is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "edit/toml/toml_document.hpp"
#include "edit/utf8.hpp"
#include "tagged_json_reader.hpp"
#include "toml_tagged_json.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::read_binary_file;

// Runs the decoder over the cases named in the suite's list file. Both tests take their names from
// listed_cases and pass each file's bytes through decode. Valid cases are then turned into tagged
// JSON, read back and compared with the .json file beside them. Invalid ones must give an error
// whose offset lies within the text.
const std::string suite_dir = CONFORMANCE_DIR "/toml/";

// Cases we knowingly do not pass, each with its reason. None at present.
const std::set<std::string> known_deviations = {};

// A list file that cannot be opened yields no names rather than an error; the count checks in the
// tests catch that.
std::vector<std::string> listed_cases(std::string_view prefix) {
    std::ifstream list(suite_dir + "files-toml-1.1.0");
    std::vector<std::string> cases;
    for (std::string line; std::getline(list, line);) {
        if (line.starts_with(prefix) && line.ends_with(".toml")) cases.push_back(line);
    }
    return cases;
}

// As the decoder reads its input: without a leading byte-order mark, and only when UTF-8.
std::expected<TomlDocument, TomlSyntaxError> decode(std::string_view text) {
    // The mark has to go before parsing, so the parser sees the text from its first real
    // character.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!is_valid_utf8(text)) return std::unexpected(TomlSyntaxError{0});
    return parse_toml_document(text);
}

TEST(TomlConformance, ValidCasesDecodeToTheExpectedValues) {
    const std::vector<std::string> cases = listed_cases("valid/");
    // The exact count keeps a missing or shortened list from passing with few or no cases run.
    ASSERT_EQ(cases.size(), 220u);
    for (const std::string& name : cases) {
        if (known_deviations.contains(name)) continue;
        const std::string text = read_binary_file(suite_dir + name);
        const auto document = decode(text);
        if (!document) {
            // Records the failure and goes on, so one run reports each refused case; an ASSERT
            // would end the test here.
            ADD_FAILURE() << name << " refused at offset " << document.error().offset.value_or(0);
            continue;
        }
        // Drops the five characters of ".toml", which listed_cases guarantees: valid/x.toml
        // becomes valid/x.json.
        const std::string expected_path = suite_dir + name.substr(0, name.size() - 5) + ".json";
        const std::optional<test::JsonValue> expected = test::read_json(read_binary_file(expected_path));
        ASSERT_TRUE(expected) << "unreadable " << expected_path;
        const std::string json = toml_tagged_json(*document);
        const std::optional<test::JsonValue> actual = test::read_json(json);
        ASSERT_TRUE(actual) << name << " produced unreadable JSON " << json;
        std::string where;
        EXPECT_TRUE(test::tagged_json_equal(*expected, *actual, where)) << name << " differs at " << where << "\n" << json;
    }
}

TEST(TomlConformance, InvalidCasesAreRefusedWithAnOffsetInsideTheText) {
    const std::vector<std::string> cases = listed_cases("invalid/");
    ASSERT_EQ(cases.size(), 492u);
    for (const std::string& name : cases) {
        if (known_deviations.contains(name)) continue;
        const std::string text = read_binary_file(suite_dir + name);
        const auto document = decode(text);
        EXPECT_FALSE(document) << name << " was accepted";
        // Reading error() from a result that holds a document is undefined, so an accepted case
        // must stop here.
        if (document) continue;
        ASSERT_TRUE(document.error().offset) << name;
        // An offset equal to the size is allowed: it points at the end of the text, where input
        // that stops too early is noticed.
        EXPECT_LE(*document.error().offset, text.size()) << name;
    }
}

}  // namespace
}  // namespace vellumtide
