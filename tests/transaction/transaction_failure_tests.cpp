// Every failure of the edit transaction, one row each: the message, the path shown with it, the
// configuration file as it must be left, and nothing left behind.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "transaction/edit_transaction.hpp"
#include "transaction/scenario.hpp"

namespace vellumtide::testing {
namespace {

// The cases script this text as a refusal and expect it back, so they check that the transaction
// passes the message on unchanged.
constexpr Message redirection = "configuration path uses an unsupported Windows destination or redirection";
// One message for several signs that someone else touched the configuration: a sharing violation,
// a missing or replaced file, other bytes, a new file in the way of the rename.
constexpr Message changed = "configuration changed or is in use";

// Which path the command line shows in front of the message.
enum class Shown { configuration, value_file };

// Rows are filled in by position, so a row that gives configuration_after must also give shown,
// and the order of the fields must not change without the tables below.
struct FailureCase {
    const char* description;
    std::function<void(Scenario&)> arrange;
    Message message;
    Shown shown = Shown::configuration;
    // The default is the content Scenario starts with, so a row that says nothing demands an
    // untouched configuration. A row whose configuration is missing or different at the end must
    // say so.
    std::optional<std::string> configuration_after = "{}";  // no value: the file must not exist
};

// For steps that answer with an EditError. The fake reads the refusal of such a fault unchecked,
// so failed() must not be used for them.
std::function<void(Scenario&)> refused(Step step, Message message) {
    return [=](Scenario& scenario) { scenario.files.fail({.step = step, .refusal = message}); };
}

// For steps that can only say that they failed: reading attributes or contents and writing. The
// message the test expects is then chosen by the transaction.
std::function<void(Scenario&)> failed(Step step) {
    return [=](Scenario& scenario) { scenario.files.fail({.step = step}); };
}

// For creating the temporary file and for the renames, which give an OsErrorClass. The transaction
// turns it into a message: for a rename, not_found and other share one, while already_exists and
// sharing_violation give another.
std::function<void(Scenario&)> failed_with(Step step, OsErrorClass error) {
    return [=](Scenario& scenario) { scenario.files.fail({.step = step, .os_error = error}); };
}

// The first rename is told the platform cannot replace a file still open for reading; the
// fallback rename then fails with `error`.
std::function<void(Scenario&)> fallback_fails_with(OsErrorClass error) {
    return [=](Scenario& scenario) {
        // Strikes the replacing rename made while both readers are open. The second fault waits
        // under its own step, which the fake enters only for Replacement::replace, so it strikes
        // only if the transaction really falls back.
        scenario.files.fail({.step = Step::publish, .os_error = OsErrorClass::not_supported});
        scenario.files.fail({.step = Step::publish_fallback, .os_error = error});
    };
}

// Keeps the bytes "1", a valid value, so that the kind of the file alone can cause the refusal.
std::function<void(Scenario&)> value_kind(FileKind kind) {
    return [=](Scenario& scenario) { scenario.files.put_file(value_path, {.bytes = "1", .kind = kind}); };
}

// The configuration lives in a directory that does not exist yet.
std::function<void(Scenario&)> in_missing_directory(Step step, Message message) {
    // The directory "/data/new" is absent from the fake, so the first guard call answers empty and
    // the fault waits for the call that creates directories. The files of the scenario stay, but
    // configuration() looks at the new path, which is why these rows expect no file.
    return [=](Scenario& scenario) {
        scenario.request.file = os("/data/new/config.json");
        scenario.files.fail({.step = step, .refusal = message});
    };
}

// The hook runs inside write_and_flush, after the configuration was read and before it is opened
// again, which places the change in the gap the re-check must cover. A put_file there gives the
// configuration a new id: it had 1, the value file 2, the temporary file 3, so the replacement
// gets 4.
std::function<void(Scenario&)> after_write(std::function<void(FakeFileSystem&)> change) {
    return [=](Scenario& scenario) { scenario.files.after_write = change; };
}

// Runs one row on its own fake, since faults, counters and files would carry over. The error is
// checked first, then the configuration, then what was left behind.
void expect_failure(const FailureCase& row) {
    Scenario scenario;
    row.arrange(scenario);
    // No exception is caught here: std::bad_alloc thrown by the hook must come back as an ordinary
    // error, or the test fails.
    const Result<void> result = run_edit_transaction(scenario.request, scenario.files);
    // A fatal assertion leaves only this function, so the rows after this one still run.
    ASSERT_FALSE(result) << row.description;
    EXPECT_STREQ(result.error().message.text(), row.message.text()) << row.description;
    EXPECT_EQ(result.error().kind, ErrorKind::plain) << row.description;
    switch (row.shown) {
        case Shown::configuration:
            // The path must be unset for failures of the configuration; only those of the value
            // file name one.
            EXPECT_FALSE(result.error().path) << row.description;
            break;
        case Shown::value_file:
            EXPECT_EQ(result.error().path, scenario.request.value_file) << row.description;
            break;
    }
    const FakeFile* configuration = scenario.configuration();
    if (row.configuration_after) {
        ASSERT_NE(configuration, nullptr) << row.description;
        EXPECT_EQ(configuration->bytes, *row.configuration_after) << row.description;
    } else {
        EXPECT_EQ(configuration, nullptr) << row.description;
    }
    // The handles must already be closed when the transaction returns, and the temporary file
    // gone, whichever step failed.
    EXPECT_EQ(scenario.files.leftovers(), std::vector<std::string>()) << row.description;
    // Catches a transaction that gives the right message but on the way used a wrong or closed
    // handle, a wrong writer exclusion or a rename in the wrong state of the readers.
    EXPECT_EQ(scenario.files.violations, std::vector<std::string>()) << row.description;
}

// Failures that strike before the edit entry has produced a change.
TEST(TransactionFailures, BeforeTheEdit) {
    // Nothing is published in these rows, so the configuration keeps its bytes, even the invalid
    // "\xFF", a byte that UTF-8 never contains.
    const std::vector<FailureCase> cases = {
        {"configuration path refused", refused(Step::validate_configuration, redirection), redirection},
        {"a directory of the chain cannot be opened",
         refused(Step::guard, "could not open configuration directory"), "could not open configuration directory"},
        {"a directory of the chain cannot be inspected",
         refused(Step::guard, "could not inspect configuration directory"),
         "could not inspect configuration directory"},
        {"a directory of the chain is a link", refused(Step::guard, redirection), redirection},
        {"configuration cannot be opened", refused(Step::open_configuration, "could not open configuration file"),
         "could not open configuration file"},
        {"configuration held by another editor", refused(Step::open_configuration, changed), changed},
        {"configuration cannot be identified",
         refused(Step::identify_configuration, "could not identify configuration file"),
         "could not identify configuration file"},
        {"configuration is a link or has a second link", refused(Step::identify_configuration, redirection),
         redirection},
        {"configuration attributes unreadable while identifying",
         refused(Step::identify_configuration, "could not inspect configuration file"),
         "could not inspect configuration file"},
        {"configuration cannot be read", failed(Step::read_configuration), "could not read configuration file"},
        {"value path refused", refused(Step::validate_value, redirection), redirection, Shown::value_file},
        {"value file cannot be opened", refused(Step::open_value, "could not open configuration file"),
         "could not open configuration file", Shown::value_file},
        {"value file held by a writer", refused(Step::open_value, changed), changed, Shown::value_file},
        {"value file is missing", [](Scenario& scenario) { scenario.files.remove_file(value_path); },
         "value file is missing", Shown::value_file},
        {"value file attributes unreadable", failed(Step::inspect_value), "could not inspect value file",
         Shown::value_file},
        {"value file is a directory", value_kind(FileKind::directory), "expected a regular value file",
         Shown::value_file},
        {"value file is a link", value_kind(FileKind::link), "expected a regular value file", Shown::value_file},
        {"value file is a FIFO, device or socket", value_kind(FileKind::other), "expected a regular value file",
         Shown::value_file},
        {"value file cannot be read", failed(Step::read_value), "could not read value file", Shown::value_file},
        {"value is not UTF-8", [](Scenario& scenario) { scenario.files.put_file(value_path, {.bytes = "\xFF"}); },
         "value is not UTF-8", Shown::value_file},
        {"configuration is not UTF-8",
         [](Scenario& scenario) { scenario.files.put_file(configuration_path, {.bytes = "\xFF"}); },
         "configuration is not UTF-8", Shown::configuration, "\xFF"},
        {"both broken: the configuration is reported",
         [](Scenario& scenario) {
             // Two files are broken at once to fix the precedence: the configuration's error must
             // win, and without the value file's path. Reporting the value's encoding first would
             // fail this row.
             scenario.files.put_file(configuration_path, {.bytes = "\xFF"});
             scenario.files.put_file(value_path, {.bytes = "\xFF"});
         },
         "configuration is not UTF-8", Shown::configuration, "\xFF"},
    };
    for (const FailureCase& row : cases) expect_failure(row);
}

// Failures from the creation of missing directories to the publishing rename.
TEST(TransactionFailures, AfterTheEdit) {
    // Where the hook changed the configuration, the other writer's bytes must survive. "{}"
    // growing to "{} " means the same JSON but still has to fail with changed, so the re-check
    // must compare bytes and not parsed contents.
    const std::vector<FailureCase> cases = {
        {"missing directory cannot be created",
         in_missing_directory(Step::guard_with_creation, "could not create configuration directory"),
         "could not create configuration directory", Shown::configuration, std::nullopt},
        {"created directory cannot be opened",
         in_missing_directory(Step::guard_with_creation, "could not open configuration directory"),
         "could not open configuration directory", Shown::configuration, std::nullopt},
        {"configuration attributes unreadable", failed(Step::inspect_configuration),
         "could not inspect configuration file"},
        {"configuration is read-only",
         [](Scenario& scenario) { scenario.files.put_file(configuration_path, {.bytes = "{}", .read_only = true}); },
         "configuration file is read-only"},
        {"temporary file cannot be created", failed_with(Step::create_temporary, OsErrorClass::other),
         "could not create temporary configuration file"},
        {"temporary directory vanished", failed_with(Step::create_temporary, OsErrorClass::not_found),
         "could not create temporary configuration file"},
        {"temporary file blocked by a sharing violation",
         failed_with(Step::create_temporary, OsErrorClass::sharing_violation),
         "could not create temporary configuration file"},
        {"temporary file not in the guarded directory", refused(Step::check_location, redirection), redirection},
        {"access rules cannot be read",
         refused(Step::copy_access_rules, "could not read configuration access rules"),
         "could not read configuration access rules"},
        {"access rules cannot be applied",
         refused(Step::copy_access_rules, "could not preserve configuration access rules"),
         "could not preserve configuration access rules"},
        {"temporary file cannot be written or flushed", failed(Step::write_temporary),
         "could not write temporary configuration file"},
        {"an allocation fails with the temporary file written and both readers open",
         after_write([](FakeFileSystem&) { throw std::bad_alloc(); }), "not enough memory"},
        {"configuration cannot be opened again",
         refused(Step::reopen_configuration, "could not open configuration file"),
         "could not open configuration file"},
        {"configuration in use at the re-check", refused(Step::reopen_configuration, changed), changed},
        {"configuration deleted before publication",
         after_write([](FakeFileSystem& files) { files.remove_file(configuration_path); }), changed,
         Shown::configuration, std::nullopt},
        {"configuration cannot be identified again",
         refused(Step::identify_reopened, "could not identify configuration file"),
         "could not identify configuration file"},
        {"configuration replaced by another file with the same bytes",
         after_write([](FakeFileSystem& files) { files.put_file(configuration_path, {.bytes = "{}"}); }), changed},
        {"configuration cannot be read again", failed(Step::reread_configuration), changed},
        {"configuration rewritten in place",
         after_write([](FakeFileSystem& files) { files.rewrite_file(configuration_path, "{\"b\": 2}"); }), changed,
         Shown::configuration, "{\"b\": 2}"},
        {"configuration grew by one byte in place",
         after_write([](FakeFileSystem& files) { files.rewrite_file(configuration_path, "{} "); }), changed,
         Shown::configuration, "{} "},
        {"a writer opened the configuration since it was read", refused(Step::confirm_exclusion, changed), changed},
        {"a guarded directory was redirected", refused(Step::recheck_guard, redirection), redirection},
        {"rename finds a new file in the way", failed_with(Step::publish, OsErrorClass::already_exists), changed},
        {"rename blocked by a sharing violation", failed_with(Step::publish, OsErrorClass::sharing_violation),
         changed},
        {"rename fails: not found", failed_with(Step::publish, OsErrorClass::not_found),
         "could not publish configuration file"},
        {"rename fails otherwise", failed_with(Step::publish, OsErrorClass::other),
         "could not publish configuration file"},
        {"fallback rename blocked by a sharing violation", fallback_fails_with(OsErrorClass::sharing_violation),
         changed},
        {"fallback rename finds a new file in the way", fallback_fails_with(OsErrorClass::already_exists), changed},
        {"fallback rename not supported either", fallback_fails_with(OsErrorClass::not_supported),
         "could not publish configuration file"},
        {"fallback rename fails otherwise", fallback_fails_with(OsErrorClass::other),
         "could not publish configuration file"},
        {"the rename of a new file is not supported: no fallback",
         [](Scenario& scenario) {
             // With no configuration the transaction renames with no_replace. Only publish is
             // scripted to fail; a fallback rename would meet no fault, succeed and leave a file,
             // and the row would fail.
             scenario.files.remove_file(configuration_path);
             scenario.files.fail({.step = Step::publish, .os_error = OsErrorClass::not_supported});
         },
         "could not publish configuration file", Shown::configuration, std::nullopt},
        {"another process creates the new file meanwhile",
         [](Scenario& scenario) {
             scenario.files.remove_file(configuration_path);
             // The other process wins between the write and the rename. The fake's no_replace
             // rename gives already_exists for such a file, and its bytes must still be there at
             // the end.
             scenario.files.after_write = [](FakeFileSystem& files) {
                 files.put_file(configuration_path, {.bytes = "{\"other\": 1}"});
             };
         },
         changed, Shown::configuration, "{\"other\": 1}"},
    };
    for (const FailureCase& row : cases) expect_failure(row);
}

}  // namespace
}  // namespace vellumtide::testing
