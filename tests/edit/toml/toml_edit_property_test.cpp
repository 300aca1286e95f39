// Every valid TOML 1.1.0 document of the toml-test suite, edited at a sample of its keys: each
// result parses, holds exactly the change at the key and keeps every other key's value; each
// refusal is one of the fixed messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "edit/toml/toml_editor.hpp"
#include "edit/toml/toml_equality.hpp"
#include "edit/toml/toml_key_location.hpp"
#include "edit/toml/toml_splice.hpp"
#include "edit/toml/toml_value.hpp"
#include "edit/utf8.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::read_binary_file;
using Path = std::vector<std::string>;

const std::string suite_dir = CONFORMANCE_DIR "/toml/";

std::vector<std::string> valid_cases() {
    std::ifstream list(suite_dir + "files-toml-1.1.0");
    std::vector<std::string> cases;
    for (std::string line; std::getline(list, line);) {
        if (line.starts_with("valid/") && line.ends_with(".toml")) cases.push_back(line);
    }
    return cases;
}

// Every value reached through mappings, by its path: scalars and arrays as they are, arrays of
// tables as arrays of inline tables; tables and inline tables are walked into, and listed in
// `mappings`.
struct FlatDocument {
    std::map<Path, TomlValue> values;
    std::vector<Path> mappings;
};

FlatDocument flatten(const TomlDocument& document) {
    FlatDocument flat;
    std::vector<std::pair<Path, TomlTable>> pending{{Path{}, document.root()}};
    while (!pending.empty()) {
        const auto [path, table] = pending.back();
        pending.pop_back();
        for (const TomlEntry entry : table.entries()) {
            Path child = path;
            child.emplace_back(entry.key());
            const TomlItem item = entry.item();
            if (const std::optional<TomlTable> mapping = item.as_mapping()) {
                flat.mappings.push_back(child);
                pending.emplace_back(child, *mapping);
            } else if (const std::optional<TomlValue> value = item.as_value()) {
                flat.values.emplace(child, *value);
            }
        }
    }
    return flat;
}

std::string joined(const Path& path) {
    std::string text;
    for (const std::string& segment : path) text += (text.empty() ? "" : "/") + segment;
    return text;
}

bool starts_with(const Path& path, const Path& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// A few keys of the document, spread over its values and mappings, and one new key below a mapping.
std::vector<Path> sample_keys(const FlatDocument& flat) {
    std::vector<Path> all;
    for (const auto& [path, value] : flat.values) all.push_back(path);
    all.insert(all.end(), flat.mappings.begin(), flat.mappings.end());
    std::vector<Path> sample;
    constexpr std::size_t wanted = 6;
    for (std::size_t i = 0; i < std::min(wanted, all.size()); ++i) sample.push_back(all[i * all.size() / std::min(wanted, all.size())]);
    Path fresh = flat.mappings.empty() ? Path{} : flat.mappings[flat.mappings.size() / 2];
    fresh.emplace_back("vellumtide fresh.key");
    sample.push_back(fresh);
    return sample;
}

const std::set<std::string_view> fixed_refusals = {
    "cannot preserve surrounding configuration with this edit",
    "expected a mapping at the parent key",
};

struct Tally {
    std::size_t edits = 0;
    std::size_t refusals = 0;
    std::size_t parents_said_to_stay = 0;
};

// A removal whose own document says the parent stays must leave the parent in the spliced
// text itself: the editor then skips the parse of its parent step.
void expect_parent_to_stay_when_told(std::string_view text, const Path& key, const std::string& what, Tally& tally) {
    TomlStorage storage;
    RemovedKeyParent parent = RemovedKeyParent::may_vanish;
    const EditorResult spliced = splice_toml(text, key, TomlChange::remove(), storage, parent);
    if (parent != RemovedKeyParent::stays || !spliced || !spliced->has_value()) return;
    ++tally.parents_said_to_stay;
    const auto document = parse_toml_document(**spliced);
    ASSERT_TRUE(document) << what;
    const Path parent_key(key.begin(), key.end() - 1);
    EXPECT_NE(look_up_toml_pointer(*document, parent_key).kind(), TomlItemKind::none)
        << what << ": the parent said to stay is gone\n" << **spliced;
}

// The edit of `key` in `text` (a remove when `value` is null) and its checks.
// The key's item as a value, as the edit must leave it for a "set".
std::optional<TomlValue> value_at(const TomlDocument& document, const Path& key) {
    const TomlItem item = look_up_toml_pointer(document, key);
    if (item.kind() != TomlItemKind::value) return std::nullopt;
    return item.value();
}

void check_edit(const std::string& name, std::string_view text, const TomlDocument& original,
                const FlatDocument& before, const Path& key,
                const TomlNewValue* value, std::string_view value_text, Tally& tally) {
    const std::string what = name + " " + (value ? "set " + std::string(value_text) : "remove") + " at /" + joined(key);
    ++tally.edits;
    const std::optional<std::string_view> value_view =
        value ? std::optional<std::string_view>(value_text) : std::nullopt;
    const EditorResult result = verify_now(edit_toml(text, key, value_view));
    if (!result) {
        ++tally.refusals;
        EXPECT_TRUE(fixed_refusals.contains(result.error().message.text())) << what << ": " << result.error().message.text();
        return;
    }
    if (!result->has_value()) {
        // Nothing to change: the key was already absent, or already held the value.
        if (value) {
            const std::optional<TomlValue> found = value_at(original, key);
            ASSERT_TRUE(found) << what << ": unchanged without the key";
            EXPECT_TRUE(toml_values_equal(*found, value->parsed.value())) << what;
        } else {
            EXPECT_EQ(look_up_toml_pointer(original, key).kind(), TomlItemKind::none) << what << ": remove changed nothing";
        }
        return;
    }
    const std::string& edited = **result;
    const auto document = parse_toml_document(edited);
    ASSERT_TRUE(document) << what << " gave a text that does not parse:\n" << edited;
    const FlatDocument after = flatten(*document);
    for (const auto& [path, old_value] : before.values) {
        if (starts_with(path, key)) continue;
        const auto kept = after.values.find(path);
        ASSERT_NE(kept, after.values.end()) << what << ": lost /" << joined(path) << "\n" << edited;
        EXPECT_TRUE(toml_values_equal(kept->second, old_value)) << what << ": changed /" << joined(path);
    }
    for (const auto& [path, new_value] : after.values) {
        if (starts_with(path, key)) continue;
        EXPECT_TRUE(before.values.contains(path)) << what << ": added /" << joined(path) << "\n" << edited;
    }
    if (value) {
        const std::optional<TomlValue> at_key = value_at(*document, key);
        ASSERT_TRUE(at_key) << what << "\n" << edited;
        EXPECT_TRUE(toml_values_equal(*at_key, value->parsed.value())) << what;
    } else {
        EXPECT_EQ(look_up_toml_pointer(*document, key).kind(), TomlItemKind::none) << what;
        if (key.size() < 2) return;
        const Path parent_key(key.begin(), key.end() - 1);
        EXPECT_NE(look_up_toml_pointer(*document, parent_key).kind(), TomlItemKind::none) << what << ": lost the parent";
        expect_parent_to_stay_when_told(text, key, what, tally);
    }
}

TEST(TomlEditProperty, EditsOfEveryValidDocumentChangeExactlyTheKey) {
    const std::vector<std::string> cases = valid_cases();
    ASSERT_EQ(cases.size(), 220u);
    const std::string scalar_text = "\"vellumtide\"";
    const std::string table_text = "{ fresh = 1, list = [1, 2] }";
    const Result<TomlNewValue> scalar = parse_toml_value(scalar_text);
    const Result<TomlNewValue> table = parse_toml_value(table_text);
    ASSERT_TRUE(scalar && table);
    Tally tally;
    for (const std::string& name : cases) {
        const std::string bytes = read_binary_file(suite_dir + name);
        std::string_view text = bytes;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        ASSERT_TRUE(is_valid_utf8(text)) << name;
        const auto document = parse_toml_document(text);
        ASSERT_TRUE(document) << name;
        const FlatDocument before = flatten(*document);
        for (const Path& key : sample_keys(before)) {
            check_edit(name, text, *document, before, key, &*scalar, scalar_text, tally);
            check_edit(name, text, *document, before, key, &*table, table_text, tally);
            check_edit(name, text, *document, before, key, nullptr, "", tally);
        }
    }
    // Refusals are allowed, but they must stay the exception.
    EXPECT_LT(tally.refusals * 20, tally.edits) << tally.refusals << " of " << tally.edits << " edits refused";
    EXPECT_GT(tally.parents_said_to_stay, 0u) << "no removal below a header or in braces was tried";
    std::printf("%zu edits, %zu refused, %zu removals with a parent said to stay\n", tally.edits, tally.refusals,
                tally.parents_said_to_stay);
}

}  // namespace
}  // namespace vellumtide
