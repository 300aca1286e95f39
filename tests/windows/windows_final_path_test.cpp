// The location comparison between a created file's final path and its directory's final path.
#include "windows/windows_final_path.hpp"

#include <gtest/gtest.h>

#include "test_text.hpp"

namespace vellumtide {
namespace {

// Feeds pairs of path texts to compare_final_location and checks whether the file's immediate
// parent is the given directory. The comparison takes off the file's last name and matches the
// rest against the directory, prefix and names alike. The table covers prefixes, separators and
// roots; a separate test covers text that is not valid UTF-16.
struct LocationCase {
    const char* description;
    std::u16string_view file;
    std::u16string_view directory;
    FinalLocation expected;
};

constexpr FinalLocation inside = FinalLocation::inside_directory;
constexpr FinalLocation elsewhere = FinalLocation::elsewhere;

TEST(WindowsFinalPath, ComparesTheFileParentWithTheDirectory) {
    const LocationCase cases[] = {
        {"same directory", u"\\\\?\\C:\\dir\\x.tmp", u"\\\\?\\C:\\dir", inside},
        {"same nested directory", u"\\\\?\\C:\\a\\b\\c\\x.tmp", u"\\\\?\\C:\\a\\b\\c", inside},
        {"file in the drive root", u"\\\\?\\C:\\x.tmp", u"\\\\?\\C:\\", inside},
        {"different directory", u"\\\\?\\C:\\other\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"directory is a deeper one", u"\\\\?\\C:\\dir\\x.tmp", u"\\\\?\\C:\\dir\\sub", elsewhere},
        {"directory is an ancestor", u"\\\\?\\C:\\dir\\sub\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"directory name is a prefix", u"\\\\?\\C:\\dirx\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"name case differs", u"\\\\?\\C:\\Dir\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"drive letter case differs", u"\\\\?\\c:\\dir\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"repeated separators in the file path", u"\\\\?\\C:\\\\dir\\\\\\x.tmp", u"\\\\?\\C:\\dir", inside},
        {"trailing separator on the directory", u"\\\\?\\C:\\dir\\x.tmp", u"\\\\?\\C:\\dir\\\\", inside},
        {"different drive", u"\\\\?\\D:\\dir\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"UNC file, drive directory", u"\\\\?\\UNC\\server\\share\\dir\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"drive file, UNC directory", u"\\\\?\\C:\\dir\\x.tmp", u"\\\\?\\UNC\\server\\share\\dir", elsewhere},
        {"same UNC share", u"\\\\?\\UNC\\server\\share\\dir\\x.tmp", u"\\\\?\\UNC\\server\\share\\dir", inside},
        {"file in a UNC share root", u"\\\\?\\UNC\\server\\share\\x.tmp", u"\\\\?\\UNC\\server\\share\\", inside},
        {"other UNC server", u"\\\\?\\UNC\\server2\\share\\dir\\x.tmp", u"\\\\?\\UNC\\server\\share\\dir", elsewhere},
        {"other UNC share", u"\\\\?\\UNC\\server\\other\\dir\\x.tmp", u"\\\\?\\UNC\\server\\share\\dir", elsewhere},
        {"server and share shifted", u"\\\\?\\UNC\\server\\share\\dir\\x.tmp", u"\\\\?\\UNC\\server\\sharedir", elsewhere},
        {"verbatim and plain drive forms", u"\\\\?\\C:\\dir\\x.tmp", u"C:\\dir", elsewhere},
        {"same volume name", u"\\\\?\\Volume{42}\\dir\\x.tmp", u"\\\\?\\Volume{42}\\dir", inside},
        {"other volume name", u"\\\\?\\Volume{42}\\dir\\x.tmp", u"\\\\?\\Volume{43}\\dir", elsewhere},
        {"device and verbatim prefixes", u"\\\\.\\C:\\dir\\x.tmp", u"\\\\?\\C:\\dir", elsewhere},
        {"a slash is part of a verbatim name", u"\\\\?\\C:\\a/b\\x.tmp", u"\\\\?\\C:\\a\\b", elsewhere},
        {"slashes separate in a plain drive path", u"C:/a//b/x.tmp", u"C:\\a\\b", inside},
        {"root against no root", u"\\\\?\\C:\\x.tmp", u"\\\\?\\C:", elsewhere},
        {"file path is a drive root", u"\\\\?\\C:\\", u"\\\\?\\C:\\", elsewhere},
        {"file path is a bare verbatim drive", u"\\\\?\\C:", u"\\\\?\\C:", elsewhere},
        {"file path is a UNC share root", u"\\\\?\\UNC\\server\\share", u"\\\\?\\UNC\\server", elsewhere},
        {"file path is empty", u"", u"", elsewhere},
        {"directory path is empty", u"\\\\?\\C:\\dir\\x.tmp", u"", elsewhere},
    };
    for (const LocationCase& c : cases) {
        EXPECT_EQ(compare_final_location(c.file, c.directory), c.expected)
            << c.description << ": " << test::shown(c.file) << " in " << test::shown(c.directory);
    }
}

TEST(WindowsFinalPath, ComparesUnpairedSurrogatesUnitForUnit) {
    std::u16string directory = u"\\\\?\\C:\\d";
    directory.push_back(char16_t{0xD800});
    // This copies the directory text, so changing the directory below leaves the file path with
    // 0xD800.
    std::u16string file = directory + u"\\x.tmp";
    EXPECT_EQ(compare_final_location(file, directory), inside);
    // Now the two paths differ in one unpaired surrogate. A comparison that first converted to
    // UTF-8 with replacement characters would turn 0xD800 and 0xD801 into the same text and
    // wrongly answer inside.
    directory.back() = char16_t{0xD801};
    EXPECT_EQ(compare_final_location(file, directory), elsewhere);
}

}  // namespace
}  // namespace vellumtide
