// yaml-test-suite: valid cases build a tree (or hold several documents), error cases are refused
// as syntax errors; a set and a remove of a root key end in a verified text or a fixed refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "edit/yaml/yaml_document.hpp"
#include "edit/yaml/yaml_editor.hpp"
#include "support/test_text.hpp"

namespace vellumtide {
namespace {

using testing_support::read_binary_file;

// The macro has to expand to something a path can be made from. Each directory directly inside
// this one is a case, named by its id.
const std::filesystem::path corpus = std::filesystem::path(CONFORMANCE_DIR) / "yaml";

struct SuiteCase {
    std::string id;
    std::string text;
    bool is_error = false;
    std::size_t documents = 0;  // "+DOC" lines of the expected events
};

std::vector<SuiteCase> suite_cases() {
    std::vector<SuiteCase> cases;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_directory()) continue;
        SuiteCase c;
        c.id = entry.path().filename().string();
        c.text = read_binary_file(entry.path() / "in.yaml");
        // The mere presence of a file named error marks the case as invalid; its contents are not
        // read.
        c.is_error = std::filesystem::exists(entry.path() / "error");
        const std::string events = read_binary_file(entry.path() / "test.event");
        // Each search resumes one byte after the last hit, so the loop advances and ends at npos.
        // Two +DOC lines give 2, which is how a case of several documents is told from a single
        // one.
        for (std::size_t at = events.find("+DOC"); at != std::string::npos; at = events.find("+DOC", at + 1)) {
            ++c.documents;
        }
        cases.push_back(std::move(c));
    }
    // Directory iteration has no fixed order; sorting by id gives failures the same order on each
    // run.
    std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.id < b.id; });
    return cases;
}

// Where libyaml (a YAML 1.1 parser) departs from the suite, by case id.
const std::map<std::string, const char*> libyaml_rejects_valid = {
    {"2JQS", "libyaml rejects block mapping entries with empty keys"},
    {"2LFX", "libyaml rejects a reserved directive (%FOO)"},
    {"2SXE", "libyaml rejects an anchor name ending in a colon"},
    {"4ABK", "libyaml rejects flow mapping entries without a value after a plain key"},
    {"4MUZ-00", "libyaml rejects the colon of a flow mapping on the line after its key"},
    {"4MUZ-01", "libyaml rejects the colon of a flow mapping on the line after its key"},
    {"4MUZ-02", "libyaml rejects the colon of a flow mapping on the line after its key"},
    {"58MP", "libyaml rejects a flow value starting with a colon"},
    {"5MUD", "libyaml rejects the colon of a flow mapping on the line after its key"},
    {"5T43", "libyaml rejects a flow value adjacent to the colon after a quoted key"},
    {"6BCT", "libyaml rejects tabs as separation space"},
    {"6CA3", "libyaml rejects a tab before a top-level flow sequence"},
    {"6LVF", "libyaml rejects a reserved directive (%FOO)"},
    {"6M2F", "libyaml rejects an explicit block mapping entry with an empty key"},
    {"8XYN", "libyaml rejects a non-ASCII anchor name"},
    {"96NN-00", "libyaml rejects a tab leading the content of a literal block scalar"},
    {"96NN-01", "libyaml rejects a tab leading the content of a literal block scalar"},
    {"9SA2", "libyaml rejects a multi-line double-quoted flow mapping key"},
    {"A2M4", "libyaml rejects tabs as indentation of a block sequence entry"},
    {"BEC7", "libyaml rejects a %YAML 1.3 directive"},
    {"CFD4", "libyaml rejects empty implicit keys in single-pair flow sequences"},
    {"DBG4", "libyaml rejects plain flow scalars starting with a colon"},
    {"DK3J", "libyaml rejects a zero-indented folded scalar with a line starting with #"},
    {"DK95-00", "libyaml rejects a tab before a plain scalar continuation"},
    {"DK95-03", "libyaml rejects a tab in the indentation before a key"},
    {"DK95-04", "libyaml rejects a tab after a value before the next key"},
    {"FP8R", "libyaml rejects a zero-indented folded block scalar"},
    {"FRK4", "libyaml rejects completely empty flow nodes"},
    {"HM87-00", "libyaml rejects a flow scalar starting with a colon"},
    {"HWV9", "libyaml rejects a stream of a document end marker alone"},
    {"K3WX", "libyaml rejects the colon of a flow mapping after a comment on the next line"},
    {"M2N8-00", "libyaml rejects an explicit key with an empty implicit key inside"},
    {"M7A3", "libyaml rejects bare documents after a document end marker"},
    {"MUS6-05", "libyaml rejects a reserved directive (%YAM)"},
    {"MUS6-06", "libyaml rejects a reserved directive (%YAMLL)"},
    {"NHX8", "libyaml rejects an empty key followed by blank lines"},
    {"NJ66", "libyaml rejects a multi-line plain flow mapping key"},
    {"NKF9", "libyaml rejects empty keys in block and flow mappings"},
    {"Q5MG", "libyaml rejects a tab before a top-level flow mapping"},
    {"QT73", "libyaml rejects a comment followed by a document end marker alone"},
    {"R4YG", "libyaml rejects tabs in block scalars with indentation indicators"},
    {"S3PD", "libyaml rejects an implicit entry with an empty key"},
    {"SM9W-01", "libyaml rejects a stream of a single colon (empty key)"},
    {"UKK6-00", "libyaml rejects a sequence entry of a single colon"},
    {"UT92", "libyaml rejects an empty document between document end markers"},
    {"VJP3-01", "libyaml rejects flow mapping key and colon on separate lines"},
    {"W4TN", "libyaml rejects a directive after a literal scalar ended by a document end marker"},
    {"W5VH", "libyaml rejects anchor names with indicator characters"},
    {"Y79Y-001", "libyaml rejects a tab in the indentation of a literal block scalar"},
    {"Y79Y-010", "libyaml rejects a tab after a sequence indicator"},
};
// These ids are looked up for cases with an error file, those of the map above for cases without
// one. The texts are for the reader: the tests ask just whether an id is present.
const std::map<std::string, const char*> libyaml_accepts_invalid = {
    {"9C9N", "libyaml accepts a flow sequence indented less than its key"},
    {"9JBA", "libyaml accepts a comment without space after a flow sequence"},
    {"CVW2", "libyaml accepts a comment without space after a comma"},
    {"DK95-01", "libyaml accepts a tab at the start of a double-quoted scalar's continuation line"},
    {"G5U8", "libyaml accepts plain dashes as flow sequence entries"},
    {"MUS6-00", "libyaml accepts a comment without space after a directive"},
    {"QB6E", "libyaml accepts a double-quoted scalar continued less indented than its key"},
    {"S98Z", "libyaml accepts a block scalar whose leading blank lines are deeper than its content"},
    {"SU5Z", "libyaml accepts a comment without space after a double-quoted scalar"},
    {"X4QW", "libyaml accepts a comment without space after a block scalar indicator"},
    {"Y79Y-003", "libyaml accepts a tab as indentation inside a flow sequence"},
    {"YJV2", "libyaml accepts a plain dash as a flow sequence entry"},
};

// The tests below loop over the cases, and the first two of them would pass on an empty corpus, so
// the exact count is what catches an empty or partial one.
TEST(YamlConformance, SuiteIsThere) { EXPECT_EQ(suite_cases().size(), 402U); }

// Holds the parser and the list to each other in both directions: a valid case has to read unless
// it is listed, and a listed case has to fail. A parser that starts to accept one of them
// therefore needs its entry removed from the list.
TEST(YamlConformance, ValidCasesBuildATree) {
    for (const SuiteCase& c : suite_cases()) {
        if (c.is_error) continue;
        const Result<YamlDocument> document = parse_yaml_document(c.text);
        const bool listed = libyaml_rejects_valid.contains(c.id);
        if (document) {
            EXPECT_FALSE(listed) << c.id << " is listed as rejected but reads";
            // Zero is allowed, since a stream with nothing but comments has no document and still
            // reads.
            EXPECT_LE(c.documents, 1U) << c.id << " holds several documents but reads";
            continue;
        }
        // A refusal for holding several documents is right whenever the events show more than one,
        // so such a case needs no entry in the list. Any other refusal goes on to the check below,
        // even for a case of several documents.
        if (c.documents > 1 && document.error().message == Message("expected a single YAML document")) continue;
        EXPECT_TRUE(listed) << c.id << ": " << document.error().message.text() << " at " << document.error().line
                            << ":" << document.error().column;
    }
}

TEST(YamlConformance, ErrorCasesAreRefused) {
    for (const SuiteCase& c : suite_cases()) {
        if (!c.is_error) continue;
        const Result<YamlDocument> document = parse_yaml_document(c.text);
        const bool listed = libyaml_accepts_invalid.contains(c.id);
        if (!document) {
            EXPECT_FALSE(listed) << c.id << " is listed as accepted but is refused";
            // Besides a syntax error, the refusal for several documents counts here, because a
            // broken text can also contain a second document, and the parser may stop at that
            // first.
            EXPECT_TRUE(document.error().message == Message("invalid YAML syntax") ||
                        document.error().message == Message("expected a single YAML document"))
                << c.id << ": " << document.error().message.text();
            continue;
        }
        EXPECT_TRUE(listed) << c.id << " reads although it is invalid";
    }
}

// The refusals an edit of a valid configuration may end in.
bool is_fixed_refusal(Message message) {
    // An edited text that libyaml cannot read again is refused with its syntax error.
    return message == Message("invalid YAML syntax") || message == Message("cannot preserve surrounding configuration with this edit") ||
           message == Message("ambiguous mapping key") || message == Message("expected a mapping at the parent key");
}

// Takes the first root key of each case that reads as a mapping, sets it and removes it, and
// accepts two endings: a success, whose text if any must parse again, or one of the fixed
// refusals. Error cases are not skipped, so an invalid text that libyaml reads is edited too.
TEST(YamlConformance, RootKeysOfMappingsCanBeSetAndRemoved) {
    std::size_t edited = 0;
    for (const SuiteCase& c : suite_cases()) {
        const Result<YamlDocument> document = parse_yaml_document(c.text);
        // The order matters: root() is asked for once the document is known to have been read, and
        // dereferenced once it is known to exist, as a text of comments alone has no root.
        if (!document || !document->root() || !document->node(*document->root()).is_mapping()) continue;
        const YamlNodeIndex root = *document->root();
        // An empty mapping has no entry 0 to ask for.
        if (document->entry_count(root) == 0) continue;
        const YamlNodeIndex first_key = document->entry(root, 0).key;
        // The pointer is built from a scalar's text, so a first key of another kind is left out.
        if (!document->node(first_key).is_scalar()) continue;
        const KeyPointer key{std::string(document->scalar_text(first_key))};
        // The first round sets a flow mapping, the second has no value and so removes the key.
        // Both start from the case's own text, not from each other's result.
        for (const std::optional<std::string>& value : {std::optional<std::string>("{new: [1, 'two']}"),
                                                        std::optional<std::string>()}) {
            const EditorResult result = verify_now(edit_yaml(c.text, key, value));
            if (!result) {
                EXPECT_TRUE(is_fixed_refusal(result.error().message)) << c.id << ": " << result.error().message.text();
                continue;
            }
            // A success that carries no new text counts as well.
            ++edited;
            if (result->has_value()) {
                EXPECT_TRUE(parse_yaml_document(**result)) << c.id;
            }
        }
    }
    // Refusals are allowed above, so an editor that refused everything would pass without this
    // floor. A case adds at most 2, so more than 100 takes at least 51 cases.
    EXPECT_GT(edited, 100U);
}

}  // namespace
}  // namespace vellumtide
