// Command-line refusals in their fixed order, help, and the request built from a valid line.
#include "main/command_line.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "transaction/platform_file_system.hpp"

namespace vellumtide {
namespace {

// Passes argument lists to run_command_line and parse_command_line and checks the exit status, the
// two output texts and the finished request. A bad line may hold several faults, and the refusals
// table settles which one is reported: pairs of option and value are judged from left to right,
// and options that are missing altogether come after that. The path given with --file leads the
// error line once it has been read. `usage` is the printed form of usage_text, with one line end
// added, and serves both the refusals and the help test.
const std::string usage = std::string(usage_text) + "\n";

// One bad command line and the first line of its error output; the usage that follows is the same
// for each row and is added in the check.
struct UsageCase {
    const char* description;
    // Starts with the sub-command, without a program name, so an empty list stands for a call with
    // no arguments.
    std::vector<OsString> arguments;
    // Includes the path prefix, if one is due, and the line end.
    std::string expected_error_line;
};

TEST(CommandLine, RefusalsPrintTheErrorLineAndUsageWithStatusTwo) {
    // Some rows carry two faults to pin their order. A second --format is refused as repeated
    // before its value "xml" is looked at, and an empty --key is reported ahead of the unsupported
    // format after it. A last argument without a partner counts as a missing value whatever its
    // name, so "set --help" gives "missing option value", while "remove --help x" is a full pair
    // with an unknown name.
    const UsageCase cases[] = {
        {"no argument", {}, "expected set or remove\n"},
        {"unknown sub-command", {"edit"}, "expected set or remove\n"},
        {"sub-command in other case", {"SET"}, "expected set or remove\n"},
        {"sub-command not UTF-8", {"s\xFF"}, "expected set or remove\n"},
        {"help among other arguments", {"--help", "x"}, "expected set or remove\n"},
        {"set alone misses its value file first", {"set"}, "missing option value\n"},
        {"remove alone", {"remove"}, "missing --format\n"},
        {"help after the sub-command", {"set", "--help"}, "missing option value\n"},
        {"help as an option name with a value", {"remove", "--help", "x"}, "unknown or repeated option\n"},
        {"value file with remove",
         {"remove", "--format", "json", "--file", "/c.json", "--key", "/a", "--value-file", "/v"},
         "/c.json: unknown or repeated option\n"},
        {"repeated format", {"remove", "--format", "json", "--format", "json"}, "unknown or repeated option\n"},
        {"repeated format with a bad second value", {"remove", "--format", "json", "--format", "xml"},
         "unknown or repeated option\n"},
        {"repeated key with a bad second value", {"remove", "--key", "/a", "--key", ""},
         "unknown or repeated option\n"},
        {"repeated value file", {"set", "--value-file", "/v", "--value-file", "/w"}, "unknown or repeated option\n"},
        {"option name in other case", {"remove", "--FILE", "/c.json"}, "unknown or repeated option\n"},
        {"a dangling value-file name with remove is a missing value",
         {"remove", "--format", "json", "--file", "/c.json", "--key", "/a", "--value-file"},
         "/c.json: missing option value\n"},
        {"missing format shows the accepted file",
         {"set", "--file", "/c.json", "--key", "/a", "--value-file", "/v.json"},
         "/c.json: missing --format\n"},
        {"help as the file value is a relative path",
         {"remove", "--format", "json", "--file", "--help", "--key", "/a"},
         "--help: file paths must be absolute\n"},
        {"repeated file shows the first file",
         {"remove", "--file", "/a.json", "--file", "/b.json"},
         "/a.json: unknown or repeated option\n"},
        {"option name not UTF-8", {"remove", "--f\xC0rmat", "json"}, "unknown or repeated option\n"},
        {"short option", {"remove", "-f", "json"}, "unknown or repeated option\n"},
        {"joined option and value", {"remove", "--format=json", "x"}, "unknown or repeated option\n"},
        {"complete pair read before the dangling argument",
         {"set", "--format", "xml", "--file"},
         "unsupported format\n"},
        {"dangling argument after a good pair", {"set", "--format", "json", "--file"}, "missing option value\n"},
        {"format in upper case", {"remove", "--format", "JSON"}, "unsupported format\n"},
        {"format not UTF-8", {"remove", "--format", "\xFF"}, "unsupported format\n"},
        {"empty key", {"remove", "--key", "", "--format", "xml"}, "invalid key pointer\n"},
        {"key without slash", {"remove", "--key", "a"}, "invalid key pointer\n"},
        {"key with bad escape reported before later options",
         {"remove", "--key", "/~2", "--bogus", "x"},
         "invalid key pointer\n"},
        {"key not UTF-8", {"remove", "--key", "/\xFF"}, "invalid key pointer\n"},
        {"set without value file",
         {"set", "--format", "json", "--file", "/c.json", "--key", "/a"},
         "/c.json: missing option value\n"},
        {"missing file", {"remove", "--format", "json", "--key", "/a"}, "missing --file\n"},
        {"missing key shows the accepted file",
         {"remove", "--file", "/etc/c.json", "--format", "json"},
         "/etc/c.json: missing --key\n"},
        {"relative configuration path",
         {"remove", "--format", "json", "--file", "c.json", "--key", "/a"},
         "c.json: file paths must be absolute\n"},
        {"empty configuration path",
         {"remove", "--format", "json", "--file", "", "--key", "/a"},
         ": file paths must be absolute\n"},
        {"relative value path shows the configuration path",
         {"set", "--format", "json", "--file", "/c.json", "--key", "/a", "--value-file", "v.json"},
         "/c.json: file paths must be absolute\n"},
        {"tab in the configuration path is escaped",
         {"remove", "--format", "json", "--file", "/a\tb", "--key", ""},
         "/a\\tb: invalid key pointer\n"},
        {"invalid UTF-8 in the path shows as a replacement character",
         {"remove", "--format", "json", "--file", "rel\xFF", "--key", "/a"},
         "rel\xEF\xBF\xBD: file paths must be absolute\n"},
    };
    for (const UsageCase& c : cases) {
        // The expected lines name faults of the arguments alone, so paths such as /c.json need not
        // exist for these rows.
        const CommandLineOutcome outcome = run_command_line(c.arguments, platform_file_system());
        EXPECT_EQ(outcome.exit_status, 2) << c.description;
        EXPECT_EQ(outcome.standard_output, "") << c.description;
        // Compares the whole text, so nothing may stand before the error line, between it and the
        // usage, or after the usage.
        EXPECT_EQ(outcome.standard_error, c.expected_error_line + usage) << c.description;
    }
}

// Help is given only when it is the sole argument, with status 0 and on standard output; "--help
// x" is a refusal in the table above.
TEST(CommandLine, HelpAloneWritesUsageToStandardOutput) {
    const std::vector<OsString> arguments{"--help"};
    const CommandLineOutcome outcome = run_command_line(arguments, platform_file_system());
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.standard_output, usage);
    EXPECT_EQ(outcome.standard_error, "");
    // Pins the length without the added line end, so a change to the usage text must change this
    // number too.
    EXPECT_EQ(usage_text.size(), 199u);
}

TEST(CommandLine, ValidLinesBuildTheRequest) {
    // The options come in mixed order, the value file first and the format last, to show that
    // their order is free.
    const std::vector<OsString> set_arguments{"set",  "--value-file", "/v.json", "--key", "/a/b~1c",
                                              "--file", "/dir/c.jsonc", "--format", "jsonc"};
    const auto set = parse_command_line(set_arguments);
    // Stops the test on a refusal, since `*set` below needs a value.
    ASSERT_TRUE(set.has_value());
    // std::get throws if the parsed line holds something other than an edit request, which fails
    // the test.
    const EditRequest& request = std::get<EditRequest>(*set);
    EXPECT_EQ(request.operation, Operation::set);
    EXPECT_EQ(request.format, Format::jsonc);
    EXPECT_EQ(request.file, "/dir/c.jsonc");
    // The pointer is split at its slashes before escapes are decoded: "/a/b~1c" gives "a" and
    // "b~1c", and the second then becomes "b/c".
    EXPECT_EQ(request.key, (KeyPointer{"a", "b/c"}));
    EXPECT_EQ(request.value_file, OsString("/v.json"));

    // A value may itself look like an option, and a path need not be UTF-8.
    const std::vector<OsString> remove_arguments{"remove", "--file", "/x\xFF", "--key", "/--file",
                                                 "--format", "yaml"};
    const auto remove = parse_command_line(remove_arguments);
    ASSERT_TRUE(remove.has_value());
    const EditRequest& removal = std::get<EditRequest>(*remove);
    EXPECT_EQ(removal.operation, Operation::remove);
    EXPECT_EQ(removal.format, Format::yaml);
    // The request keeps the byte 0xFF as it came; only the display form in an error line replaces
    // it.
    EXPECT_EQ(removal.file, "/x\xFF");
    EXPECT_EQ(removal.key, (KeyPointer{"--file"}));
    // An edit that removes a key has no value file, which shows as an empty optional and not as an
    // empty path.
    EXPECT_FALSE(removal.value_file.has_value());
}

}  // namespace
}  // namespace vellumtide
