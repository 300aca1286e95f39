// The display form of errors: path prefix, control-character escapes, position prefix.
#include "main/error_display.hpp"

#include <gtest/gtest.h>

namespace vellumtide {
namespace {

TEST(ErrorDisplay, EscapesControlCharactersOfThePath) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"/plain/path.json", "/plain/path.json"},
        {"/a\tb", "/a\\tb"},
        {"/a\nb\rc", "/a\\nb\\rc"},
        {std::string("/a\0b", 4), "/a\\u{0}b"},
        {"/a\x1b" "b", "/a\\u{1b}b"},
        {"/a\x7f", "/a\\u{7f}"},
        {"/a\xC2\x85", "/a\\u{85}"},
        {"/a\xC2\xA0", "/a\xC2\xA0"},
        {"/a\xC2\x80\xC2\x9F", "/a\\u{80}\\u{9f}"},
        {"/a\x1F\x20", "/a\\u{1f} "},
        {"/a\x0B\x0C", "/a\\u{b}\\u{c}"},
        {"C:\\dir\\x", "C:\\dir\\x"},
        {"/bad\xFF", "/bad\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const EditError error = EditError::plain("could not open configuration file", ErrorInput::configuration);
        EXPECT_EQ(format_error_line(error, c.path), c.shown + ": could not open configuration file\n") << c.path;
    }
}

TEST(ErrorDisplay, PositionedErrorsShowLineAndColumn) {
    const EditError error = EditError::at_offset("invalid JSON syntax", "{\n  x", 4);
    EXPECT_EQ(format_error_line(error, OsString("/c.json")), "/c.json: 2:3: invalid JSON syntax\n");
    EXPECT_EQ(format_error_line(error, std::nullopt), "2:3: invalid JSON syntax\n");
}

}  // namespace
}  // namespace vellumtide
