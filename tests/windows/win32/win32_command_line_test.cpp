// The command line of the Windows program: UTF-16 arguments, text that must convert to UTF-8,
// paths kept as UTF-16 and judged by the Windows prefix rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/command_line.hpp"
#include "main/error_display.hpp"
#include "main/os_arguments.hpp"

namespace vellumtide {
namespace {

// Checks how the command line treats UTF-16 arguments on Windows. Sub-commands, options, formats
// and keys must convert to UTF-8 and are refused otherwise, while file paths stay in UTF-16 and
// may even hold an unpaired surrogate. Most checks go through error_line_of, which reduces a parse
// to one comparable string; the last test inspects the resulting request directly. This lone high
// surrogate is the shared piece of text that cannot be converted.
const OsString unpaired_high = OsString(1, static_cast<OsString::value_type>(0xD800));

struct RefusalCase {
    const char* description;
    std::vector<OsString> arguments;
    std::string error_line;  // as UTF-8, without the usage text
};

// Returns the fixed word "accepted" on success, so one string comparison covers both outcomes. On
// refusal, the path accepted so far goes to the formatter, which puts it in front of the message.
std::string error_line_of(const std::vector<OsString>& arguments) {
    const auto command_line = parse_command_line(arguments);
    if (command_line) return "accepted";
    const EditError error = EditError::plain(command_line.error().message, ErrorInput::configuration);
    return format_error_line(error, command_line.error().accepted_file);
}

TEST(WindowsCommandLine, TextArgumentsMustConvertToUtf8) {
    // Several rows leave out required options, yet the expected message names the broken argument,
    // so arguments are judged before missing options are reported. In the path rows the file
    // itself is accepted, and the missing key then produces a line that begins with the path.
    const RefusalCase cases[] = {
        {"sub-command with an unpaired surrogate", {u"set" + unpaired_high}, "expected set or remove\n"},
        {"option name with an unpaired surrogate",
         {u"remove", u"--format" + unpaired_high, u"json"},
         "unknown or repeated option\n"},
        {"format with an unpaired surrogate", {u"remove", u"--format", u"json" + unpaired_high}, "unsupported format\n"},
        {"key with an unpaired surrogate", {u"remove", u"--key", u"/a" + unpaired_high}, "invalid key pointer\n"},
        {"path with an unpaired surrogate shown with U+FFFD",
         {u"remove", u"--file", u"C:\\a" + unpaired_high + u".json", u"--format", u"json"},
         "C:\\a\xEF\xBF\xBD.json: missing --key\n"},
        {"non-ASCII path shown as UTF-8",
         {u"remove", u"--file", u"C:\\d\u00e9j\u00e0\\\u8a2d\u5b9a.json", u"--format", u"json"},
         "C:\\d\xC3\xA9j\xC3\xA0\\\xE8\xA8\xAD\xE5\xAE\x9A.json: missing --key\n"},
    };
    for (const RefusalCase& c : cases) EXPECT_EQ(error_line_of(c.arguments), c.error_line) << c.description;
}

TEST(WindowsCommandLine, PathsAreJudgedByTheWindowsPrefixRules) {
    // Drive-relative and root-relative paths depend on the current directory or drive, so they do
    // not count as absolute. A POSIX path is root-relative here for the same reason.
    const struct {
        const char* description;
        OsString path;
        bool absolute;
    } cases[] = {
        {"drive and backslash", u"C:\\dir\\c.json", true},
        {"drive and slash", u"c:/dir/c.json", true},
        {"UNC", u"\\\\server\\share\\c.json", true},
        {"verbatim", u"\\\\?\\C:\\c.json", true},
        {"device", u"\\\\.\\C:\\c.json", true},
        {"drive-relative", u"C:c.json", false},
        {"root-relative", u"\\dir\\c.json", false},
        {"POSIX absolute", u"/dir/c.json", false},
        {"relative", u"c.json", false},
    };
    for (const auto& c : cases) {
        // The other options are complete and valid, so only the path can decide the outcome.
        const std::vector<OsString> arguments = {u"remove", u"--format", u"json", u"--file", c.path, u"--key", u"/a"};
        const std::string expected = c.absolute ? "accepted" : os_path_to_text(c.path) + ": file paths must be absolute\n";
        EXPECT_EQ(error_line_of(arguments), expected) << c.description;
    }
}

TEST(WindowsCommandLine, NonAsciiKeysAndPathsReachTheRequestUnchanged) {
    // The surrogate is followed by a full stop, so it stays unpaired inside the path and shows
    // that no conversion takes place.
    const OsString file = u"C:\\Konfig\u00fcration\\\U0001F600" + unpaired_high + u".json";
    const auto command_line =
        parse_command_line(std::vector<OsString>{u"remove", u"--format", u"json", u"--file", file, u"--key", u"/sch\u00fcssel/\u5024"});
    ASSERT_TRUE(command_line.has_value());
    const EditRequest& request = std::get<EditRequest>(*command_line);
    EXPECT_EQ(request.file, file);
    // The pointer is split at its slashes into two segments, each stored as UTF-8.
    EXPECT_EQ(request.key, (KeyPointer{"sch\xC3\xBC" "ssel", "\xE5\x80\xA4"}));
}

}  // namespace
}  // namespace vellumtide
