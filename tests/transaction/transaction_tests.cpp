// The edit transaction's successful paths through the scripted fake: step order, new files,
// missing directories, edits without change, and temporary-file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "transaction/edit_transaction.hpp"
#include "transaction/scenario.hpp"
#include "transaction/temporary_file.hpp"

namespace vellumtide::testing {
namespace {

// Runs the edit transaction against a fake file system and checks the traces it leaves. A
// transaction test builds a Scenario, adjusts its files, its request or a scripted failure, calls
// run_edit_transaction, and then reads the fake's records: steps, close order, renames, temporary
// names and file contents. Arrangements must come before the run, because the records describe
// that one run. Tests share nothing through their scenarios, but the attempt counter for temporary
// names lives in the process and carries over between them.
bool logged(const FakeFileSystem& files, Step step) {
    return std::find(files.log.begin(), files.log.end(), step) != files.log.end();
}

// Both lists are compared with an empty vector instead of being tested with empty(), so a failure
// prints the leftover names and violations themselves. The expectations do not stop the test, so
// one call can report both kinds.
void expect_clean(const FakeFileSystem& files, const char* description) {
    EXPECT_EQ(files.leftovers(), std::vector<std::string>()) << description;
    EXPECT_EQ(files.violations, std::vector<std::string>()) << description;
}

// The attempt number in a name ".vellumtide-config-4242-{n}.tmp".
std::uint32_t attempt_of(const OsString& name) {
    // Copies the name unit by unit into chars, which loses nothing because the expected names are
    // pure ASCII.
    const std::string text(name.begin(), name.end());
    const std::string prefix = ".vellumtide-config-4242-";
    EXPECT_TRUE(text.starts_with(prefix) && text.ends_with(".tmp")) << text;
    std::uint32_t attempt = 0;
    // Parsing stops at the first character that is not a digit, so the range may include the
    // suffix: "17.tmp" gives 17.
    std::from_chars(text.data() + prefix.size(), text.data() + text.size(), attempt);
    return attempt;
}

// Builds the full path at which a leftover must lie to collide with the transaction's own
// temporary file. The id 4242 has to stay the same as in the prefix that attempt_of expects, and
// the directory has to be the configuration's.
std::string temporary_path(std::uint32_t attempt) {
    const OsString name = temporary_file_name(4242, attempt);
    return "/data/app/" + std::string(name.begin(), name.end());
}

TEST(TemporaryFileName, FormsProcessIdAndAttemptInDecimal) {
    EXPECT_EQ(temporary_file_name(4242, 0), os(".vellumtide-config-4242-0.tmp"));
    EXPECT_EQ(temporary_file_name(0, 17), os(".vellumtide-config-0-17.tmp"));
    // 4294967295 is the largest 32-bit unsigned value; a signed conversion on the way would show
    // up here as -1.
    EXPECT_EQ(temporary_file_name(4294967295u, 4294967295u), os(".vellumtide-config-4294967295-4294967295.tmp"));
}

TEST(Transaction, EditsAnExistingFileInTheFixedStepOrder) {
    Scenario scenario;
    ASSERT_TRUE(run_edit_transaction(scenario.request, scenario.files));

    // The whole log is compared, so an extra, missing or moved step fails the test. Content is
    // written only after the temporary file's location is checked and the access rules are copied.
    // The configuration is then opened, identified and read a second time, and the guard is
    // rechecked directly before publishing.
    const std::vector<Step> expected = {
        Step::validate_configuration, Step::guard,           Step::open_configuration,   Step::identify_configuration,
        Step::read_configuration,     Step::validate_value,  Step::open_value,           Step::inspect_value,
        Step::read_value,             Step::inspect_configuration, Step::create_temporary, Step::check_location,
        Step::copy_access_rules,      Step::write_temporary, Step::reopen_configuration, Step::identify_reopened,
        Step::reread_configuration,   Step::confirm_exclusion, Step::recheck_guard,      Step::publish,
    };
    // Steps are turned into names on both sides so that a mismatch prints readable text instead of
    // raw enumerator values.
    std::vector<std::string> names;
    for (const Step step : scenario.files.log) names.push_back(step_name(step));
    std::vector<std::string> expected_names;
    for (const Step step : expected) expected_names.push_back(step_name(step));
    EXPECT_EQ(names, expected_names);

    // An edited file keeps its ending without a newline; the test for a new file expects one after
    // the closing brace.
    EXPECT_EQ(scenario.configuration()->bytes, "{\"a\": 1}");
    EXPECT_EQ(scenario.files.published_with, Replacement::replace_while_read);
    EXPECT_EQ(scenario.files.temporary_rules, AccessRuleSource::configuration_file);
    // The value file is closed before anything is written; the guard and the first reader stay.
    std::vector<Step> open = scenario.files.open_when_temporary_created;
    // Only the set of open handles matters here. Sorting follows the enumerator order, so the
    // expected list must name its steps in that order too.
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<Step>{Step::guard, Step::open_configuration}));
    expect_clean(scenario.files, "existing file");
}

TEST(Transaction, RenameFallbackClosesBothReadersAndReplacesPlainly) {
    struct Case {
        const char* description;
        std::optional<OsErrorClass> first_rename;  // no value: the first rename succeeds
        // Each rename tried, in order. The last one is expected to publish, and a second entry
        // means that the fallback ran.
        std::vector<Replacement> renames;
    };
    const std::vector<Case> cases = {
        {"the replacing rename works while the readers are open", std::nullopt, {Replacement::replace_while_read}},
        {"the platform cannot replace an open file: the readers close, the plain rename replaces",
         OsErrorClass::not_supported, {Replacement::replace_while_read, Replacement::replace}},
    };
    for (const Case& row : cases) {
        Scenario scenario;
        // The failure is tied to the publish step alone. The fallback rename is logged as
        // publish_fallback, so in the second row publish reports not_supported and the plain
        // replace still goes through.
        if (row.first_rename) scenario.files.fail({.step = Step::publish, .os_error = *row.first_rename});
        ASSERT_TRUE(run_edit_transaction(scenario.request, scenario.files)) << row.description;
        EXPECT_EQ(scenario.files.renames, row.renames) << row.description;
        EXPECT_EQ(scenario.files.published_with, row.renames.back()) << row.description;
        // One expected rename demands that the fallback step is absent, two demand that it is
        // present.
        EXPECT_EQ(logged(scenario.files, Step::publish_fallback), row.renames.size() == 2) << row.description;
        EXPECT_EQ(scenario.configuration()->bytes, "{\"a\": 1}") << row.description;
        // The fake records a violation for a fallback rename made while a reader is still open.
        expect_clean(scenario.files, row.description);
    }
}

// The temporary file goes first (removed unless published, then closed), then the second reader,
// the guard and last the first reader; the fallback rename closes the two readers before it.
TEST(Transaction, ClosesEveryHandleInTheFixedOrder) {
    struct Case {
        const char* description;
        std::function<void(Scenario&)> arrange;
        // A handle is named by the step that opened it: open_configuration is the first reader,
        // reopen_configuration the second, create_temporary the temporary file.
        std::vector<Step> close_order;
    };
    // The returned lambda captures by copy because it runs later, in the loop, when this call's
    // parameters no longer exist.
    const auto fail_at = [](Step step, OsErrorClass error) {
        return [=](Scenario& scenario) { scenario.files.fail({.step = step, .os_error = error}); };
    };
    // A handle appears only if the run got far enough to open it. The failed write comes before
    // the reopening, so its list has no second reader; the unchanged edit has no temporary file
    // either; and a new file has no reader at all. The value file is closed first in each row.
    const std::vector<Case> cases = {
        {"published over the configuration", [](Scenario&) {},
         {Step::open_value, Step::create_temporary, Step::reopen_configuration, Step::guard,
          Step::open_configuration}},
        {"published by the fallback rename", fail_at(Step::publish, OsErrorClass::not_supported),
         {Step::open_value, Step::reopen_configuration, Step::open_configuration, Step::create_temporary,
          Step::guard}},
        {"the write fails", fail_at(Step::write_temporary, OsErrorClass::other),
         {Step::open_value, Step::create_temporary, Step::guard, Step::open_configuration}},
        {"the rename fails with both readers open", fail_at(Step::publish, OsErrorClass::other),
         {Step::open_value, Step::create_temporary, Step::reopen_configuration, Step::guard,
          Step::open_configuration}},
        {"the edit changes nothing",
         [](Scenario& scenario) { scenario.files.put_file(configuration_path, {.bytes = "{\"a\": 1}"}); },
         {Step::open_value, Step::guard, Step::open_configuration}},
        {"a new file", [](Scenario& scenario) { scenario.files.remove_file(configuration_path); },
         {Step::open_value, Step::create_temporary, Step::guard}},
    };
    for (const Case& row : cases) {
        Scenario scenario;
        row.arrange(scenario);
        // The result is dropped on purpose: the rows with a failed write or a failed rename end in
        // an error, and the close order has to hold for them as well as for the successful runs.
        static_cast<void>(run_edit_transaction(scenario.request, scenario.files));
        std::vector<std::string> names;
        for (const Step step : scenario.files.close_order) names.push_back(step_name(step));
        std::vector<std::string> expected;
        for (const Step step : row.close_order) expected.push_back(step_name(step));
        EXPECT_EQ(names, expected) << row.description;
        expect_clean(scenario.files, row.description);
    }
}

TEST(Transaction, CreatesANewFileWithoutReplacingAndWithoutCopiedRules) {
    Scenario scenario;
    // Without a configuration there is nothing to copy access rules from and nothing to reopen, so
    // the temporary file takes the directory's rules. Publishing with no_replace keeps a file that
    // appears at the name in the meantime from being overwritten.
    scenario.files.remove_file(configuration_path);
    ASSERT_TRUE(run_edit_transaction(scenario.request, scenario.files));

    // A fatal assertion, because the next line dereferences the pointer.
    ASSERT_NE(scenario.configuration(), nullptr);
    EXPECT_EQ(scenario.configuration()->bytes, "{\"a\": 1}\n");
    EXPECT_EQ(scenario.files.published_with, Replacement::no_replace);
    EXPECT_EQ(scenario.files.temporary_rules, AccessRuleSource::directory);
    EXPECT_FALSE(logged(scenario.files, Step::copy_access_rules));
    EXPECT_FALSE(logged(scenario.files, Step::reopen_configuration));
    EXPECT_FALSE(logged(scenario.files, Step::inspect_configuration));
    EXPECT_TRUE(scenario.files.created_directories.empty());
    expect_clean(scenario.files, "new file");
}

TEST(Transaction, CreatesMissingDirectoriesOnlyWhenTheEditChangesSomething) {
    struct Case {
        const char* description;
        Operation operation;
        // Directories in creation order, a parent before its child: /data/new comes before
        // /data/new/deeper.
        std::vector<OsString> created;
    };
    const std::vector<Case> cases = {
        {"set creates every missing directory from the outermost", Operation::set,
         {os("/data/new"), os("/data/new/deeper")}},
        {"remove changes nothing and creates nothing", Operation::remove, {}},
    };
    for (const Case& row : cases) {
        Scenario scenario;
        // Two levels of this path are missing. Removing a key from a file that does not exist
        // counts as a successful edit without change, so that row must succeed and leave both
        // levels missing.
        scenario.request.file = os("/data/new/deeper/config.json");
        if (row.operation == Operation::remove) scenario.make_remove("a");
        ASSERT_TRUE(run_edit_transaction(scenario.request, scenario.files)) << row.description;
        EXPECT_EQ(scenario.files.created_directories, row.created) << row.description;
        const bool changes = row.operation == Operation::set;
        // Creating directories is a guard step of its own, logged only once the edit is known to
        // need a file.
        EXPECT_EQ(logged(scenario.files, Step::guard_with_creation), changes) << row.description;
        EXPECT_EQ(logged(scenario.files, Step::create_temporary), changes) << row.description;
        EXPECT_EQ(scenario.configuration() != nullptr, changes) << row.description;
        if (changes) {
            EXPECT_EQ(scenario.files.published_with, Replacement::no_replace) << row.description;
        }
        expect_clean(scenario.files, row.description);
    }
}

TEST(Transaction, AnEditWithoutChangeWritesNothingAndSkipsTheReadOnlyCheck) {
    struct Case {
        const char* description;
        const char* configuration;
        Operation operation;
        const char* key;
    };
    // Equality is judged by value, not by spelling: the second row has a space before the brace,
    // yet setting 1 again is no change and the space must survive.
    const std::vector<Case> cases = {
        {"set to the value it already holds", "{\"a\": 1}", Operation::set, "a"},
        {"set to an equal value written differently", "{\"a\": 1 }", Operation::set, "a"},
        {"remove of a key that is not there", "{\"b\": 2}", Operation::remove, "a"},
    };
    for (const Case& row : cases) {
        Scenario scenario;
        // The read-only flag shows that the check is skipped, as the run still has to succeed. The
        // fixed id 99 tells the untouched file from a replacement with the same bytes.
        scenario.files.put_file(configuration_path, {.bytes = row.configuration, .read_only = true, .id = 99});
        if (row.operation == Operation::remove) scenario.make_remove(row.key);
        ASSERT_TRUE(run_edit_transaction(scenario.request, scenario.files)) << row.description;
        EXPECT_EQ(scenario.configuration()->bytes, row.configuration) << row.description;
        EXPECT_EQ(scenario.configuration()->id, 99u) << row.description;
        EXPECT_FALSE(logged(scenario.files, Step::inspect_configuration)) << row.description;
        EXPECT_FALSE(logged(scenario.files, Step::create_temporary)) << row.description;
        EXPECT_FALSE(scenario.files.published_with) << row.description;
        expect_clean(scenario.files, row.description);
    }
}

TEST(Transaction, RemoveReadsNoValueFile) {
    Scenario scenario;
    scenario.files.put_file(configuration_path, {.bytes = "{\"a\": 1,\"b\": 2}"});
    // With the value file gone, a remove that still tried to open it could not pass unnoticed.
    scenario.files.remove_file(value_path);
    scenario.make_remove("a");
    ASSERT_TRUE(run_edit_transaction(scenario.request, scenario.files));
    // The comma after the removed member goes with it, leaving {"b": 2} without a stray separator.
    EXPECT_EQ(scenario.configuration()->bytes, "{\"b\": 2}");
    EXPECT_FALSE(logged(scenario.files, Step::validate_value));
    EXPECT_FALSE(logged(scenario.files, Step::open_value));
    expect_clean(scenario.files, "remove");
}

TEST(Transaction, ATakenTemporaryNameMovesToTheNextAttemptAndStaysUntouched) {
    // A first run shows which attempt number the process-wide counter gives next.
    Scenario first;
    ASSERT_TRUE(run_edit_transaction(first.request, first.files));
    ASSERT_EQ(first.files.temporary_names.size(), 1u);
    // The prediction holds only while no other transaction takes a number from the counter between
    // the two runs.
    const std::uint32_t next = attempt_of(first.files.temporary_names[0]) + 1;

    Scenario scenario;
    // Two leftovers in a row show that the search continues past the first collision. If the first
    // run used attempt 7, the names for 8 and 9 are taken and 10 is the one that gets published.
    scenario.files.put_file(temporary_path(next), {.bytes = "leftover one", .id = 501});
    scenario.files.put_file(temporary_path(next + 1), {.bytes = "leftover two", .id = 502});
    ASSERT_TRUE(run_edit_transaction(scenario.request, scenario.files));

    std::vector<std::uint32_t> attempts;
    for (const OsString& name : scenario.files.temporary_names) attempts.push_back(attempt_of(name));
    // The fake records refused names too, hence three entries for one published file.
    EXPECT_EQ(attempts, (std::vector<std::uint32_t>{next, next + 1, next + 2}));
    EXPECT_EQ(scenario.files.file(temporary_path(next))->bytes, "leftover one");
    EXPECT_EQ(scenario.files.file(temporary_path(next + 1))->bytes, "leftover two");
    // The id is checked besides the bytes, so deleting the leftover and writing an equal one would
    // also fail.
    EXPECT_EQ(scenario.files.file(temporary_path(next + 1))->id, 502u);
    EXPECT_EQ(scenario.configuration()->bytes, "{\"a\": 1}");
    expect_clean(scenario.files, "leftover names");
}

}  // namespace
}  // namespace vellumtide::testing
