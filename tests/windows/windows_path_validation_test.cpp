// Validation of configuration paths into verbatim form, and the split into directory and name.
#include "windows/windows_path_validation.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_text.hpp"

namespace vellumtide {
namespace {

// Drives validate_windows_path with tables of accepted and refused paths, then checks what is
// built from its result. An accepted path comes back as \\?\, an upper-case drive letter and names
// joined by single backslashes; other input gives an empty optional. expect_validation compares
// one row with that result. The split and drive root tests start from a validated path, because
// split_validated_path and windows_drive_root work on the validator's output and not on raw text.
struct ValidationCase {
    const char* description;
    // An owning string, unlike the views in SplitCase: some rows are built by with_unit, whose
    // temporary result would be gone before the loop reads a view of it.
    std::u16string path;
    std::optional<std::u16string> verbatim;  // nothing: refused
};

const std::optional<std::u16string> refused = std::nullopt;

// Checks one row: first whether the path was accepted at all, then the rewritten text and the
// drive letter. The function returns void because ASSERT_EQ needs that, and a failed assertion
// leaves just this call, so the caller's loop still runs the remaining rows.
void expect_validation(const ValidationCase& c) {
    const std::optional<WindowsValidatedPath> result = validate_windows_path(c.path);
    const std::string context = std::string(c.description) + ": " + test::shown(c.path);
    ASSERT_EQ(result.has_value(), c.verbatim.has_value()) << context;
    // A refused row that was expected to be refused ends here; reading result or c.verbatim
    // further would access an empty optional.
    if (!result) return;
    EXPECT_EQ(result->full, *c.verbatim) << context << " gave " << test::shown(result->full);
    // Index 4 is the drive letter, after the four units of \\?\. For c:/dir//config.json the
    // expected text holds C there, so drive_letter must be upper-cased as well as the path.
    EXPECT_EQ(result->drive_letter, c.verbatim->at(4)) << context;
}

TEST(WindowsPathValidation, RewritesPlainDrivePaths) {
    // In the drive form, slashes become backslashes, runs of separators shrink to one and names
    // consisting of one dot are dropped, even at the end: C:\dir\. gives \\?\C:\dir. Apart from
    // the drive letter, case is kept. Dots and spaces are refused at the end of a name, not at its
    // start or inside.
    const ValidationCase cases[] = {
        {"backslashes", u"C:\\dir\\config.json", u"\\\\?\\C:\\dir\\config.json"},
        {"slashes, repeated, lower-case drive", u"c:/dir//config.json", u"\\\\?\\C:\\dir\\config.json"},
        {"mixed and repeated separators", u"C:\\\\Data/\\app//config.json", u"\\\\?\\C:\\Data\\app\\config.json"},
        {"verbatim with lower-case drive", u"\\\\?\\c:\\Data\\app\\config.json", u"\\\\?\\C:\\Data\\app\\config.json"},
        {"verbatim with repeated backslashes", u"\\\\?\\D:\\\\a\\\\b", u"\\\\?\\D:\\a\\b"},
        {"dot name skipped in drive form", u"C:\\dir\\.\\config.json", u"\\\\?\\C:\\dir\\config.json"},
        {"leading dot name skipped", u"C:\\.\\config.json", u"\\\\?\\C:\\config.json"},
        {"final dot name skipped", u"C:\\dir\\.", u"\\\\?\\C:\\dir"},
        {"file in the root directory", u"C:\\config.json", u"\\\\?\\C:\\config.json"},
        {"name case kept", u"z:\\Dir\\Config.JSON", u"\\\\?\\Z:\\Dir\\Config.JSON"},
        {"leading dot in a name", u"C:\\.config", u"\\\\?\\C:\\.config"},
        {"three dots inside a name", u"C:\\a...b", u"\\\\?\\C:\\a...b"},
        {"inner space", u"C:\\my dir\\my file.json", u"\\\\?\\C:\\my dir\\my file.json"},
        {"leading space", u"C:\\ x", u"\\\\?\\C:\\ x"},
        {"non-ASCII names", u"C:\\d\u00E9j\u00E0\\\u65E5\u672C.json", u"\\\\?\\C:\\d\u00E9j\u00E0\\\u65E5\u672C.json"},
        {"U+007F is no control below U+0020", u"C:\\a\u007Fb", u"\\\\?\\C:\\a\u007Fb"},
    };
    for (const ValidationCase& c : cases) expect_validation(c);
}

TEST(WindowsPathValidation, RefusesOtherPrefixes) {
    const ValidationCase cases[] = {
        {"empty", u"", refused},
        {"relative name", u"config.json", refused},
        {"single leading separator", u"\\dir\\config.json", refused},
        {"drive letter and colon only", u"C:", refused},
        {"drive root only", u"C:\\", refused},
        {"drive root with slash", u"C:/", refused},
        {"drive-relative", u"C:config.json", refused},
        {"digit as drive", u"1:\\config.json", refused},
        {"UNC", u"\\\\server\\share\\config.json", refused},
        {"UNC with slashes", u"//server/share/config.json", refused},
        {"verbatim UNC", u"\\\\?\\UNC\\server\\share\\config.json", refused},
        {"device", u"\\\\.\\C:\\config.json", refused},
        {"verbatim volume name", u"\\\\?\\Volume{0b1c}\\config.json", refused},
        {"verbatim drive followed by a slash", u"\\\\?\\C:/x", refused},
        {"verbatim drive followed by a name", u"\\\\?\\C:x", refused},
        {"bare verbatim drive prefix", u"\\\\?\\C:", refused},
        {"verbatim drive root only", u"\\\\?\\C:\\", refused},
        {"verbatim prefix with a slash", u"\\\\?/C:\\x", refused},
        {"verbatim prefix written with slashes", u"//?/C:/x", refused},
        {"verbatim prefix alone", u"\\\\?\\", refused},
    };
    for (const ValidationCase& c : cases) expect_validation(c);
}

TEST(WindowsPathValidation, RefusesNamesThatWouldBeNormalized) {
    // The verbatim prefix switches off Win32 normalization, which would otherwise strip trailing
    // dots and spaces and resolve two-dot names. Keeping such a name would make the verbatim path
    // mean another file than the plain one, so it is refused. A one-dot name is skipped in drive
    // form but refused in verbatim form, where it would be literal. Separators may repeat between
    // names but not end the path, and C:\.\. is refused because no name is left.
    const ValidationCase cases[] = {
        {"two-dot name", u"C:\\dir\\..\\config.json", refused},
        {"two-dot name at the end", u"C:\\dir\\..", refused},
        {"two-dot name in verbatim form", u"\\\\?\\C:\\dir\\..\\config.json", refused},
        {"dot name in verbatim form", u"\\\\?\\C:\\dir\\.\\config.json", refused},
        {"only dot names", u"C:\\.\\.", refused},
        {"repeated separators at the end", u"C:\\x\\\\", refused},
        {"trailing backslash", u"C:\\dir\\config.json\\", refused},
        {"trailing slash", u"C:\\dir\\config.json/", refused},
        {"trailing dot on the file", u"C:\\dir\\config.json.", refused},
        {"trailing space on the file", u"C:\\dir\\config.json ", refused},
        {"trailing dot on a directory", u"C:\\dir.\\config.json", refused},
        {"trailing space on a directory", u"C:\\dir \\config.json", refused},
        {"trailing space in verbatim form", u"\\\\?\\C:\\dir \\config.json", refused},
        {"three-dot name", u"C:\\dir\\...", refused},
        {"alternate data stream", u"C:\\dir\\config.json:backup", refused},
        {"slash inside a verbatim name", u"\\\\?\\C:\\dir/config.json", refused},
        {"tab", u"C:\\dir\\con\tfig.json", refused},
        {"line feed in a directory", u"C:\\d\nir\\config.json", refused},
        {"U+001F", u"C:\\dir\\a\u001Fb", refused},
        {"less-than", u"C:\\dir\\a<b", refused},
        {"greater-than", u"C:\\dir\\a>b", refused},
        {"double quote", u"C:\\dir\\a\"b", refused},
        {"vertical bar", u"C:\\dir\\a|b", refused},
        {"question mark", u"C:\\dir\\a?b", refused},
        {"asterisk", u"C:\\dir\\*.json", refused},
    };
    for (const ValidationCase& c : cases) expect_validation(c);
}

TEST(WindowsPathValidation, RefusesNulCharacter) {
    // The explicit length of 10 keeps the NUL and the b after it. Without it the string would stop
    // at C:\dir\a, which is a valid path, and the test would fail.
    const std::u16string path(u"C:\\dir\\a\0b", 10);
    expect_validation({"NUL inside a name", path, refused});
}

TEST(WindowsPathValidation, RefusesReservedDeviceNames) {
    // The name is cut at its first dot, trailing spaces are removed and the rest is compared
    // without regard to ASCII case. For aux   .x.y the stem is aux; cutting at the last dot would
    // miss it. COM and LPT take the digits 0 to 9 or a superscript one, two or three. Directory
    // names are checked like the final name, and the verbatim form gives no exemption.
    const ValidationCase cases[] = {
        {"nul with extension", u"C:\\dir\\nul.json", refused},
        {"Com1 with extension", u"C:\\dir\\Com1.yaml", refused},
        {"lpt superscript one", u"C:\\dir\\lpt\u00B9", refused},
        {"COM superscript two", u"C:\\dir\\COM\u00B2.txt", refused},
        {"LPT superscript three", u"C:\\dir\\LPT\u00B3", refused},
        {"COM0", u"C:\\dir\\COM0", refused},
        {"lpt9", u"C:\\dir\\lpt9.log", refused},
        {"stem with trailing spaces", u"C:\\dir\\con .txt", refused},
        {"stem with several trailing spaces", u"C:\\dir\\aux   .x.y", refused},
        {"conout$", u"C:\\dir\\conout$", refused},
        {"CONIN$ with extension", u"C:\\dir\\CONIN$.json", refused},
        {"PRN", u"C:\\dir\\PRN", refused},
        {"reserved directory", u"C:\\nul\\config.json", refused},
        {"reserved in verbatim form", u"\\\\?\\C:\\dir\\con", refused},
        {"reserved with empty extension is also a trailing dot", u"C:\\dir\\con.", refused},
    };
    for (const ValidationCase& c : cases) expect_validation(c);
}

TEST(WindowsPathValidation, AcceptsNamesThatOnlyResembleDevices) {
    // The whole stem has to match, so COM10, NULL and CONOUT$1 pass, and an extension such as .nul
    // is not looked at. Superscript four and a full-width digit do not count as device digits, and
    // the Cyrillic letter in the stem is not folded to C. Spaces are trimmed for the comparison
    // alone: abcdefgh   .txt keeps its three spaces in the result.
    const ValidationCase cases[] = {
        {"COM10", u"C:\\dir\\COM10.json", u"\\\\?\\C:\\dir\\COM10.json"},
        {"console", u"C:\\dir\\console.json", u"\\\\?\\C:\\dir\\console.json"},
        {"NULL", u"C:\\dir\\NULL", u"\\\\?\\C:\\dir\\NULL"},
        {"device name as extension", u"C:\\dir\\a.nul", u"\\\\?\\C:\\dir\\a.nul"},
        {"COM alone", u"C:\\dir\\COM", u"\\\\?\\C:\\dir\\COM"},
        {"COM and a letter", u"C:\\dir\\COMx", u"\\\\?\\C:\\dir\\COMx"},
        {"LPT superscript four", u"C:\\dir\\LPT\u2074", u"\\\\?\\C:\\dir\\LPT\u2074"},
        {"COM and a full-width digit", u"C:\\dir\\COM\uFF11", u"\\\\?\\C:\\dir\\COM\uFF11"},
        {"leading space before the stem", u"C:\\dir\\ con", u"\\\\?\\C:\\dir\\ con"},
        {"non-ASCII letter is not upper-cased", u"C:\\dir\\\u0441on", u"\\\\?\\C:\\dir\\\u0441on"},
        {"CONOUT$ with one more character", u"C:\\dir\\CONOUT$1", u"\\\\?\\C:\\dir\\CONOUT$1"},
        {"long stem with trailing spaces", u"C:\\dir\\abcdefgh   .txt", u"\\\\?\\C:\\dir\\abcdefgh   .txt"},
    };
    for (const ValidationCase& c : cases) expect_validation(c);
}

constexpr char16_t high_surrogate = 0xD83D;
constexpr char16_t low_surrogate = 0xDE00;

// Joins the three parts unit by unit without checking that the result is valid UTF-16, which is
// what lets a lone surrogate into a path. Either side may be empty.
std::u16string with_unit(std::u16string_view before, char16_t unit, std::u16string_view after) {
    std::u16string text(before);
    text.push_back(unit);
    text.append(after);
    return text;
}

TEST(WindowsPathValidation, KeepsUnpairedSurrogatesUnchanged) {
    // Windows file names may hold unpaired surrogates, so the validator must pass them through; a
    // round trip through UTF-8 could replace them and name another file. They also must not hide
    // what stands beside them: a trailing dot or a vertical bar still causes refusal. The pair
    // after COM takes two units, which makes a stem of five units and no device name.
    const ValidationCase cases[] = {
        {"lone high surrogate inside a name", with_unit(u"C:\\dir\\a", high_surrogate, u".json"),
         with_unit(u"\\\\?\\C:\\dir\\a", high_surrogate, u".json")},
        {"lone low surrogate as a directory", with_unit(u"c:/", low_surrogate, u"/x"),
         with_unit(u"\\\\?\\C:\\", low_surrogate, u"\\x")},
        {"lone surrogate at the end of a name", with_unit(u"C:\\x", high_surrogate, u""),
         with_unit(u"\\\\?\\C:\\x", high_surrogate, u"")},
        {"COM and a lone surrogate is no device", with_unit(u"C:\\COM", high_surrogate, u".txt"),
         with_unit(u"\\\\?\\C:\\COM", high_surrogate, u".txt")},
        {"lone surrogate before a trailing dot", with_unit(u"C:\\a", high_surrogate, u"."), refused},
        {"lone surrogate beside a forbidden character", with_unit(u"C:\\a", low_surrogate, u"|"), refused},
        {"paired surrogates after COM are one ordinary character", u"C:\\COM\U0001D7E3",
         u"\\\\?\\C:\\COM\U0001D7E3"},
    };
    for (const ValidationCase& c : cases) expect_validation(c);
}

struct SplitCase {
    const char* description;
    std::u16string_view path;
    std::u16string_view directory;
    std::u16string_view name;
};

TEST(WindowsPathValidation, SplitsIntoDirectoryAndName) {
    const SplitCase cases[] = {
        {"nested file", u"C:\\dir\\sub\\config.json", u"\\\\?\\C:\\dir\\sub", u"config.json"},
        {"file in the root", u"d:/config.json", u"\\\\?\\D:\\", u"config.json"},
        {"directory holding a dot", u"C:\\a.b\\c", u"\\\\?\\C:\\a.b", u"c"},
    };
    for (const SplitCase& c : cases) {
        const std::optional<WindowsValidatedPath> validated = validate_windows_path(c.path);
        // In the test body this assertion ends the whole test, so later rows do not run;
        // split_validated_path must not be given an empty result.
        ASSERT_TRUE(validated.has_value()) << c.description;
        const WindowsPathSplit split = split_validated_path(*validated);
        EXPECT_EQ(split.directory, c.directory) << c.description << " gave " << test::shown(split.directory);
        EXPECT_EQ(split.name, c.name) << c.description << " gave " << test::shown(split.name);
    }
}

TEST(WindowsPathValidation, FormsTheDriveRoot) {
    const std::optional<WindowsValidatedPath> validated = validate_windows_path(u"e:\\x");
    ASSERT_TRUE(validated.has_value());
    // The root comes from the upper-cased letter and has the plain form, without the verbatim
    // prefix that full carries.
    EXPECT_EQ(windows_drive_root(validated->drive_letter), u"E:\\");
}

TEST(WindowsPathValidation, HandlesVeryLongPaths) {
    // Not valid by itself; the first pass of the loop adds the separator the drive needs.
    std::u16string path = u"C:";
    std::u16string expected = u"\\\\?\\C:";
    for (int i = 0; i < 100000; ++i) {
        // Each pass adds three separators and a one-letter name, four units that must shrink to
        // the two in expected. The input ends at 400002 units and the result at 200006, far beyond
        // the 32767 units Windows allows, so the validator must not impose a length limit or
        // recurse once per name.
        path.append(u"\\\\/a");
        expected.append(u"\\a");
    }
    const std::optional<WindowsValidatedPath> result = validate_windows_path(path);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->full, expected);
    // The final b is valid, so the refusal has to come from the two-dot name, found after 100000
    // good ones.
    path.append(u"\\..\\b");
    EXPECT_FALSE(validate_windows_path(path).has_value());
}

}  // namespace
}  // namespace vellumtide
