// Absoluteness of Windows command-line paths.
#include "windows/windows_absolute_path.hpp"

#include <gtest/gtest.h>

#include "test_text.hpp"

namespace vellumtide {
namespace {

// Runs a table of path spellings through is_windows_absolute_path and compares each verdict with
// the expected one. A mismatch prints the row's description and path and the loop goes on, so one
// run shows every row that a changed rule affects.
struct AbsolutenessCase {
    const char* description;
    std::u16string_view path;
    bool absolute;
};

TEST(WindowsAbsolutePath, JudgesThePrefix) {
    const AbsolutenessCase cases[] = {
        {"drive, backslash", u"C:\\dir\\config.json", true},
        {"drive, slash", u"c:/dir/config.json", true},
        {"drive root only", u"C:\\", true},
        {"drive letter and colon only", u"C:", false},
        {"drive-relative", u"C:config.json", false},
        {"digit is no drive letter", u"1:\\x", false},
        {"non-ASCII letter is no drive letter", u"\u00C4:\\x", false},
        {"single leading backslash", u"\\dir\\config.json", false},
        {"single leading slash", u"/dir/config.json", false},
        {"plain relative name", u"config.json", false},
        {"dot-relative", u".\\config.json", false},
        {"empty", u"", false},
        {"UNC with backslashes", u"\\\\server\\share\\x", true},
        {"UNC with slashes", u"//server/share/x", true},
        {"UNC share only", u"\\\\server\\share", true},
        {"UNC with mixed separators", u"\\/server/share", true},
        {"UNC without share", u"\\\\server\\", false},
        {"UNC server only", u"\\\\server", false},
        {"two separators only", u"\\\\", false},
        {"UNC with empty server", u"\\\\\\share\\x", false},
        {"verbatim drive", u"\\\\?\\C:\\x", true},
        {"verbatim UNC", u"\\\\?\\UNC\\server\\share\\x", true},
        {"verbatim plain name", u"\\\\?\\Volume{1234}\\x", true},
        {"verbatim prefix alone", u"\\\\?\\", true},
        {"device prefix", u"\\\\.\\C:\\x", true},
        {"device prefix alone", u"\\\\.\\", true},
        {"question mark without prefix shape", u"\\\\?", false},
    };
    for (const AbsolutenessCase& c : cases) {
        EXPECT_EQ(is_windows_absolute_path(c.path), c.absolute) << c.description << ": " << test::shown(c.path);
    }
}

}  // namespace
}  // namespace vellumtide
