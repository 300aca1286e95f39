// The built program on real files: arguments, files before, stdout, stderr, status, files after.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "e2e/directory_snapshot.hpp"
#include "e2e/program_runner.hpp"

namespace vellumtide {
namespace {

namespace fs = std::filesystem;
using testing_support::DirectorySnapshot;

// Runs the built program once for each table row and compares its exit status, both output streams
// and the whole directory afterwards with what the row expects. run_case lays out the row's files
// in a fresh temporary directory, applies the row's preparation, takes a snapshot, starts the
// program and takes a second snapshot. Rows write the directory as "{dir}" because its name is
// known only at run time; substitute_directory fills it in for the arguments and the expected
// error text. A row without expected files demands that the directory is unchanged.
const std::string usage =
    "vellumtide-config-edit set --format <format> --file <absolute path> --key <pointer> --value-file <absolute "
    "path>\n"
    "vellumtide-config-edit remove --format <format> --file <absolute path> --key <pointer>\n";

// Rows fill the members by position, so their order here is the order in the table, and a new
// member belongs at the end. Members a row leaves off take their defaults: the row "remove on a
// missing file creates nothing" stops after the error text and so expects an unchanged directory,
// has no preparation and expects no output.
struct EndToEndCase {
    // Printed with every failed expectation; all rows pass through the same lines of run_case, so
    // nothing else there tells which row failed.
    const char* description;
    // What follows the program's own path. An argument without the placeholder is passed as it
    // stands, which is how the row with plain "c.json" gets a relative path to the program.
    std::vector<std::string> arguments;  // "{dir}" stands for the test's directory
    // Keys are relative to the test's directory, and parent directories need no entry of their
    // own. File contents are written literally, without replacing "{dir}". Links cannot be
    // described here; they are made in `prepare`.
    DirectorySnapshot before;            // "<directory>" entries are made as directories
    // In the rows, 0 covers edits that had nothing to change as well as those that did, 1 stands
    // for a refused edit or bad input, and 2 for a usage error.
    int exit_status = 0;
    // Compared as a whole, so the final line end belongs to it, and an empty string demands that
    // nothing was printed.
    std::string standard_error;          // "{dir}" stands for the test's directory
    // When given, it describes the complete directory and not just what changed: the value file
    // and each directory made by the program need entries too. Creating a/b/c.json, for example,
    // takes "a", "a/b", "a/b/c.json" and the untouched "v.json".
    std::optional<DirectorySnapshot> after;  // nothing: the directory is as it was before
    // For state that a map of names and bytes cannot hold, such as permissions, symbolic links and
    // hard links. It may be empty or null.
    std::function<void(const fs::path&)> prepare;
    // Kept last because just the help row sets it. The placeholder is not replaced in it.
    std::string standard_output;
};

// Takes the text by value and edits that copy, so the row stays as written. With the directory
// "/tmp/q", "{dir}/c.json" becomes "/tmp/q/c.json" and the search goes on at index 6, right behind
// the inserted text.
std::string substitute_directory(std::string text, const std::string& directory) {
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
        text.replace(at, 5, directory);
        // Stepping over the inserted text keeps the loop finite even if the directory's own name
        // contained the placeholder.
        at += directory.size();
    }
    return text;
}

// Uses EXPECT and not ASSERT, so that one run reports every difference of a row and the rows after
// it still run. An exception from a helper, such as a file that cannot be written, is not caught
// here and ends the loop over the rows.
void run_case(const EndToEndCase& c) {
    // Each row gets its own directory, so no row sees files of another. It has to outlive the last
    // snapshot, and its destructor also copes with files that a row made read-only.
    testing_support::TemporaryDirectory directory;
    // This path is canonical and so has no symbolic link in it. That matters because the program
    // refuses a configuration path that leads through a link; with one in the temporary path, rows
    // that expect success would be refused as well.
    const std::string root = directory.path().string();
    testing_support::lay_out(directory.path(), c.before);
    // Runs after the layout because it changes or links to those files, and before the snapshot so
    // that the links it makes count as part of the starting state.
    if (c.prepare) c.prepare(directory.path());
    // Read back from the disk because `c.before` can be incomplete. For the row that lists just
    // "real/c.json" and links "via" to "real", the snapshot also holds "real" as a directory and
    // "via" as "<link> real"; comparing with `c.before` would fail although the program changed
    // nothing.
    const DirectorySnapshot before = testing_support::take_snapshot(directory.path());

    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(substitute_directory(argument, root));
    const testing_support::ProgramRun run = testing_support::run_program(PROGRAM_PATH, arguments);

    EXPECT_EQ(run.exit_status, c.exit_status) << c.description;
    EXPECT_EQ(run.standard_output, c.standard_output) << c.description;
    // The messages start with the path as it was given in the arguments, so the same root has to
    // be put into both.
    EXPECT_EQ(run.standard_error, substitute_directory(c.standard_error, root)) << c.description;
    // The comparison covers all entries, so a temporary file left behind by the program fails the
    // row even when the edited file is right. Names, kinds and contents are compared, but not
    // permissions or times.
    EXPECT_EQ(testing_support::take_snapshot(directory.path()), c.after.value_or(before)) << c.description;
}

// The last parameter is the path of a file that holds the value, not the value itself. The key is
// a pointer from the root of the document, so "/server/port" means `port` inside `server`.
std::vector<std::string> set_args(const char* format, const char* file, const char* key, const char* value) {
    return {"set", "--format", format, "--file", file, "--key", key, "--value-file", value};
}

// Has no value file, as the usage text for `remove` shows.
std::vector<std::string> remove_args(const char* format, const char* file, const char* key) {
    return {"remove", "--format", format, "--file", file, "--key", key};
}

// Holds a line comment, a block comment behind a value, a blank line and a nested object, so that
// an edit has something to damage on every side. The comments mean it must be used with "jsonc",
// since plain "json" refuses them. Setting /editor/fontSize to 14 may change the two characters
// "12" and nothing else.
const std::string settings =
    "{\n  // Editor preferences.\n  \"editor\": {\n    \"fontSize\": 12, /* points */\n    \"tabSize\": 4\n  },\n\n"
    "  \"telemetry\": false\n}\n";

// The comment behind `port`, the single-quoted string and the blank line before `[log]` are bytes
// an edit must keep. Removing /server shows where a removal ends: " # web", the blank line and the
// `[log]` table all stay.
const std::string service =
    "# Service settings.\n[server]\nhost = \"localhost\"\nport = 8080 # web\n\n[log]\nlevel = 'info'\n";

// Holds the rows for JSON, YAML and TOML in one table. Expected files are spelled out byte for
// byte, which also fixes how a value is inserted: " 14\n" arrives as `14` without its blanks, and
// the YAML list of `x` and 'y z' is rewritten on one line as `[x, "y z"]`. Rows that expect no
// write rely on equality of values, not of text: members in another order are equal, and so are
// 0x50 and 80, because 5 * 16 = 80.
TEST(EndToEnd, JsonEdits) {
    const EndToEndCase cases[] = {
        {"set an existing value keeps every other byte",
         set_args("jsonc", "{dir}/s.jsonc", "/editor/fontSize", "{dir}/v.json"),
         {{"s.jsonc", settings}, {"v.json", " 14\n"}},
         0,
         "",
         DirectorySnapshot{{"s.jsonc", "{\n  // Editor preferences.\n  \"editor\": {\n    \"fontSize\": 14, /* "
                                       "points */\n    \"tabSize\": 4\n  },\n\n  \"telemetry\": false\n}\n"},
                           {"v.json", " 14\n"}}},
        {"set a new member appends it after the last one",
         set_args("jsonc", "{dir}/s.jsonc", "/editor/wrap", "{dir}/v.json"),
         {{"s.jsonc", settings}, {"v.json", "\"on\""}},
         0,
         "",
         DirectorySnapshot{{"s.jsonc", "{\n  // Editor preferences.\n  \"editor\": {\n    \"fontSize\": 12, /* "
                                       "points */\n    \"tabSize\": 4, \"wrap\": \"on\"\n  },\n\n  \"telemetry\": "
                                       "false\n}\n"},
                           {"v.json", "\"on\""}}},
        {"remove a member and its comma",
         remove_args("jsonc", "{dir}/s.jsonc", "/editor/fontSize"),
         {{"s.jsonc", settings}},
         0,
         "",
         DirectorySnapshot{{"s.jsonc", "{\n  // Editor preferences.\n  \"editor\": {\n     /* points */\n    "
                                       "\"tabSize\": 4\n  },\n\n  \"telemetry\": false\n}\n"}}},
        {"set creates missing directories and the file",
         set_args("json", "{dir}/a/b/c.json", "/x/y", "{dir}/v.json"),
         {{"v.json", "[1, 2]"}},
         0,
         "",
         DirectorySnapshot{{"a", "<directory>"},
                           {"a/b", "<directory>"},
                           {"a/b/c.json", "{\"x\": {\"y\": [1, 2]}}\n"},
                           {"v.json", "[1, 2]"}}},
        {"remove on a missing file creates nothing", remove_args("json", "{dir}/a/b/c.json", "/x"), {}, 0, ""},
        {"remove of a missing key writes nothing",
         remove_args("json", "{dir}/c.json", "/nope/deeper"),
         {{"c.json", "{\"a\":1}"}},
         0,
         ""},
        {"unchanged value writes nothing, even to a read-only file",
         set_args("json", "{dir}/c.json", "/a", "{dir}/v.json"),
         {{"c.json", "{\"a\": {\"b\":1, \"c\":2}}"}, {"v.json", "{\"c\": 2, \"b\": 1}"}},
         0,
         "",
         std::nullopt,
         [](const fs::path& d) { fs::permissions(d / "c.json", fs::perms::owner_read); }},
        {"read-only file refuses a change",
         set_args("json", "{dir}/c.json", "/a", "{dir}/v.json"),
         {{"c.json", "{\"a\": 1}"}, {"v.json", "2"}},
         1,
         "{dir}/c.json: configuration file is read-only\n",
         std::nullopt,
         [](const fs::path& d) { fs::permissions(d / "c.json", fs::perms::owner_read); }},
        {"byte-order mark and CR LF line ends survive",
         set_args("json", "{dir}/c.json", "/b", "{dir}/v.json"),
         {{"c.json", "\xEF\xBB\xBF{\r\n  \"a\": 1\r\n}\r\n"}, {"v.json", "\xEF\xBB\xBFnull"}},
         0,
         "",
         DirectorySnapshot{{"c.json", "\xEF\xBB\xBF{\r\n  \"a\": 1, \"b\": null\r\n}\r\n"},
                           {"v.json", "\xEF\xBB\xBFnull"}}},
        {"syntax error in the configuration is positioned",
         remove_args("json", "{dir}/c.json", "/a"),
         {{"c.json", "{\n  \"a\": 1,\n}\n"}},
         1,
         "{dir}/c.json: 3:1: invalid JSON syntax\n"},
        {"comment in plain json is refused at its first slash",
         remove_args("json", "{dir}/c.json", "/a"),
         {{"c.json", "{\n  // x\n  \"a\": 1\n}"}},
         1,
         "{dir}/c.json: 2:3: invalid JSON syntax\n"},
        {"syntax error in the value shows the value path",
         set_args("json", "{dir}/c.json", "/a", "{dir}/v.json"),
         {{"c.json", "{}"}, {"v.json", "[1,]"}},
         1,
         "{dir}/v.json: 1:4: invalid JSON syntax\n"},
        {"empty value file", set_args("json", "{dir}/c.json", "/a", "{dir}/v.json"),
         {{"c.json", "{}"}, {"v.json", "  "}}, 1, "{dir}/v.json: expected a JSON value\n"},
        {"missing value file", set_args("json", "{dir}/c.json", "/a", "{dir}/v.json"), {{"c.json", "{}"}}, 1,
         "{dir}/v.json: value file is missing\n"},
        {"value file that is a directory", set_args("json", "{dir}/c.json", "/a", "{dir}/v"),
         {{"c.json", "{}"}, {"v", "<directory>"}}, 1, "{dir}/v: expected a regular value file\n"},
        {"value not UTF-8", set_args("json", "{dir}/c.json", "/a", "{dir}/v.json"),
         {{"c.json", "{}"}, {"v.json", "\"\xFF\""}}, 1, "{dir}/v.json: value is not UTF-8\n"},
        {"configuration not UTF-8", remove_args("json", "{dir}/c.json", "/a"), {{"c.json", "{\"\xC0\": 1}"}}, 1,
         "{dir}/c.json: configuration is not UTF-8\n"},
        {"existing empty file", remove_args("json", "{dir}/c.json", "/a"), {{"c.json", ""}}, 1,
         "{dir}/c.json: expected a JSON object\n"},
        {"parent that is not an object", set_args("json", "{dir}/c.json", "/a/b", "{dir}/v.json"),
         {{"c.json", "{\n  \"a\": 5\n}"}, {"v.json", "1"}}, 1,
         "{dir}/c.json: 2:8: expected a mapping at the parent key\n"},
        {"duplicate key on the path", remove_args("json", "{dir}/c.json", "/a"),
         {{"c.json", "{\"a\": 1, \"\\u0061\": 2}"}}, 1, "{dir}/c.json: 1:10: ambiguous mapping key\n"},
        {"symbolic link as the configuration file", remove_args("json", "{dir}/link.json", "/a"),
         {{"c.json", "{\"a\": 1}"}}, 1,
         "{dir}/link.json: configuration path uses an unsupported Windows destination or redirection\n",
         std::nullopt, [](const fs::path& d) { fs::create_symlink("c.json", d / "link.json"); }},
        {"symbolic link on the directory chain", remove_args("json", "{dir}/via/c.json", "/a"),
         {{"real/c.json", "{\"a\": 1}"}}, 1,
         "{dir}/via/c.json: configuration path uses an unsupported Windows destination or redirection\n",
         std::nullopt, [](const fs::path& d) { fs::create_directory_symlink("real", d / "via"); }},
        {"directory at the configuration path", remove_args("json", "{dir}/c.json", "/a"),
         {{"c.json", "<directory>"}}, 1,
         "{dir}/c.json: configuration path uses an unsupported Windows destination or redirection\n"},
        {"parent reference in the path", remove_args("json", "{dir}/x/../c.json", "/a"), {{"c.json", "{}"}}, 1,
         "{dir}/x/../c.json: configuration path uses an unsupported Windows destination or redirection\n"},
        {"second hard link", remove_args("json", "{dir}/c.json", "/a"), {{"c.json", "{\"a\": 1}"}}, 1,
         "{dir}/c.json: configuration path uses an unsupported Windows destination or redirection\n",
         std::nullopt, [](const fs::path& d) { fs::create_hard_link(d / "c.json", d / "twin.json"); }},
        {"relative path is a usage error", remove_args("json", "c.json", "/a"), {}, 2,
         "c.json: file paths must be absolute\n" + usage},
        {"help", {"--help"}, {}, 0, "", std::nullopt, nullptr, usage},
        // YAML
        {"yaml: set an existing value keeps the comment", set_args("yaml", "{dir}/c.yaml", "/server/port", "{dir}/v.yaml"),
         {{"c.yaml", "# service\nserver:\n  port: 80  # web\n  host: a\n"}, {"v.yaml", "8080\n"}}, 0, "",
         DirectorySnapshot{{"c.yaml", "# service\nserver:\n  port: 8080  # web\n  host: a\n"}, {"v.yaml", "8080\n"}}},
        {"yaml: new key with created parents, CR LF kept",
         set_args("yaml", "{dir}/c.yaml", "/log/level", "{dir}/v.yaml"),
         {{"c.yaml", "a: 1\r\n"}, {"v.yaml", "- x\n- 'y z'\n"}}, 0, "",
         DirectorySnapshot{{"c.yaml", "a: 1\r\n\"log\": {\"level\": [x, \"y z\"]}\r\n"}, {"v.yaml", "- x\n- 'y z'\n"}}},
        {"yaml: set creates the file", set_args("yaml", "{dir}/d/c.yaml", "/a", "{dir}/v.yaml"), {{"v.yaml", "1"}}, 0,
         "", DirectorySnapshot{{"d", "<directory>"}, {"d/c.yaml", "\"a\": 1\n"}, {"v.yaml", "1"}}},
        {"yaml: byte-order mark kept", remove_args("yaml", "{dir}/c.yaml", "/a"),
         {{"c.yaml", "\xEF\xBB\xBF" "a: 1\nb: 2\n"}}, 0, "", DirectorySnapshot{{"c.yaml", "\xEF\xBB\xBF" "b: 2\n"}}},
        {"yaml: remove from a flow mapping with a trailing comma", remove_args("yaml", "{dir}/c.yaml", "/b"),
         {{"c.yaml", "{a: 1, b: 2,}\n"}}, 0, "", DirectorySnapshot{{"c.yaml", "{a: 1 }\n"}}},
        {"yaml: same value writes nothing", set_args("yaml", "{dir}/c.yaml", "/a", "{dir}/v.yaml"),
         {{"c.yaml", "a: 'x'\n"}, {"v.yaml", "x"}}, 0, ""},
        {"yaml: alias elsewhere refuses the edit", set_args("yaml", "{dir}/c.yaml", "/base/y", "{dir}/v.yaml"),
         {{"c.yaml", "base: &b {x: 1}\nother: *b\n"}, {"v.yaml", "2"}}, 1,
         "{dir}/c.yaml: 2:8: cannot preserve surrounding configuration with this edit\n"},
        {"yaml: parent that is not a mapping", remove_args("yaml", "{dir}/c.yaml", "/a/b"), {{"c.yaml", "a: 1\n"}}, 1,
         "{dir}/c.yaml: 1:4: expected a mapping at the parent key\n"},
        {"yaml: second document", remove_args("yaml", "{dir}/c.yaml", "/a"), {{"c.yaml", "a: 1\n---\nb: 2\n"}}, 1,
         "{dir}/c.yaml: 2:1: expected a single YAML document\n"},
        {"yaml: syntax error in the value file", set_args("yaml", "{dir}/c.yaml", "/a", "{dir}/v.yaml"),
         {{"c.yaml", "a: 1\n"}, {"v.yaml", "[1, 2\n"}}, 1, "{dir}/v.yaml: 2:1: invalid YAML syntax\n"},
        {"yaml: empty value file", set_args("yaml", "{dir}/c.yaml", "/a", "{dir}/v.yaml"),
         {{"c.yaml", "a: 1\n"}, {"v.yaml", "# nothing\n"}}, 1, "{dir}/v.yaml: expected a YAML value\n"},
        {"toml: set an existing value keeps the comment after it",
         set_args("toml", "{dir}/c.toml", "/server/port", "{dir}/v.toml"),
         {{"c.toml", service}, {"v.toml", "9090\n"}}, 0, "", DirectorySnapshot{
             {"c.toml", "# Service settings.\n[server]\nhost = \"localhost\"\nport = 9090 # web\n\n[log]\nlevel = 'info'\n"},
             {"v.toml", "9090\n"}}},
        {"toml: a new key becomes the first line after its header",
         set_args("toml", "{dir}/c.toml", "/server/timeout", "{dir}/v.toml"),
         {{"c.toml", service}, {"v.toml", "30"}}, 0, "", DirectorySnapshot{
             {"c.toml", "# Service settings.\n[server]\ntimeout = 30\nhost = \"localhost\"\nport = 8080 # web\n\n"
                        "[log]\nlevel = 'info'\n"},
             {"v.toml", "30"}}},
        {"toml: remove a table leaves its comment, the blank line and the other table",
         remove_args("toml", "{dir}/c.toml", "/server"), {{"c.toml", service}}, 0, "",
         DirectorySnapshot{{"c.toml", "# Service settings.\n # web\n\n[log]\nlevel = 'info'\n"}}},
        {"toml: remove the last key of a dotted table writes an empty table",
         remove_args("toml", "{dir}/c.toml", "/a/b"), {{"c.toml", "a.b = 1\n"}}, 0, "",
         DirectorySnapshot{{"c.toml", "a = {}\n"}}},
        {"toml: byte-order mark and CR LF line ends survive",
         set_args("toml", "{dir}/c.toml", "/t/b", "{dir}/v.toml"),
         {{"c.toml", "\xEF\xBB\xBF[t]\r\na = 1\r\n"}, {"v.toml", "\xEF\xBB\xBF" "2"}}, 0, "",
         DirectorySnapshot{{"c.toml", "\xEF\xBB\xBF[t]\r\nb = 2\r\na = 1\r\n"}, {"v.toml", "\xEF\xBB\xBF" "2"}}},
        {"toml: set creates the file with a dotted key", set_args("toml", "{dir}/new/c.toml", "/a/b", "{dir}/v.toml"),
         {{"v.toml", "'x'"}}, 0, "",
         DirectorySnapshot{{"new", "<directory>"}, {"new/c.toml", "a.b = 'x'\n"}, {"v.toml", "'x'"}}},
        {"toml: remove on a missing file creates nothing", remove_args("toml", "{dir}/c.toml", "/a"), {}, 0, ""},
        {"toml: an equal value writes nothing", set_args("toml", "{dir}/c.toml", "/port", "{dir}/v.toml"),
         {{"c.toml", "port = 0x50\n"}, {"v.toml", "80"}}, 0, ""},
        {"toml: syntax error in the configuration is positioned", remove_args("toml", "{dir}/c.toml", "/a"),
         {{"c.toml", "a = 1\nb = ?\n"}}, 1, "{dir}/c.toml: 2:5: invalid TOML syntax\n"},
        {"toml: syntax error in the value shows the value path and its own column",
         set_args("toml", "{dir}/c.toml", "/a", "{dir}/v.toml"), {{"c.toml", "a = 1\n"}, {"v.toml", "[1, 2"}}, 1,
         "{dir}/v.toml: 1:6: invalid TOML value\n"},
        {"toml: a value file with a second key", set_args("toml", "{dir}/c.toml", "/a", "{dir}/v.toml"),
         {{"c.toml", "a = 1\n"}, {"v.toml", "1\nx = 2\n"}}, 1, "{dir}/v.toml: expected a single TOML value\n"},
        {"toml: parent that is not a mapping", set_args("toml", "{dir}/c.toml", "/a/b", "{dir}/v.toml"),
         {{"c.toml", "x = 0\na = 5\n"}, {"v.toml", "1"}}, 1,
         "{dir}/c.toml: 2:5: expected a mapping at the parent key\n"},
    };
    // No row depends on an earlier one, so rows can be added, moved or removed freely.
    for (const EndToEndCase& c : cases) run_case(c);
}

}  // namespace
}  // namespace vellumtide
