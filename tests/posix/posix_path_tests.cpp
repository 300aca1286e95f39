// Validation of configuration and value paths by the POSIX layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posix/posix_path.hpp"

namespace vellumtide::posix {
namespace {

// Feeds path strings to validate_posix_path and checks either the three parts it returns or its
// refusal. An accepted path is rebuilt without repeated slashes and "." components, then split at
// its last slash: "//etc///app//config.json" gives "/etc/app" and "config.json". The directory of
// a file in the root stays "/". path_names is checked on directories in that rebuilt form.
TEST(PosixPath, AcceptsPlainAbsolutePathsInTheirRebuiltForm) {
    struct Case {
        std::string input;
        const char* full;
        const char* directory;
        const char* name;
    };
    // Only a component that is exactly "." or ".." is special: "..." and "..x" are ordinary names,
    // and so is "con.json".
    const std::vector<Case> cases = {
        {"/etc/app/config.json", "/etc/app/config.json", "/etc/app", "config.json"},
        {"/config.json", "/config.json", "/", "config.json"},
        {"//etc///app//config.json", "/etc/app/config.json", "/etc/app", "config.json"},
        {"/etc/./app/./config.json", "/etc/app/config.json", "/etc/app", "config.json"},
        {"/./config.json", "/config.json", "/", "config.json"},
        {"/etc/...", "/etc/...", "/etc", "..."},
        {"/etc/..x/.hidden", "/etc/..x/.hidden", "/etc/..x", ".hidden"},
        {"/etc/con.json", "/etc/con.json", "/etc", "con.json"},
    };
    for (const Case& row : cases) {
        const Result<ValidatedPath> validated = validate_posix_path(row.input);
        ASSERT_TRUE(validated) << row.input;
        EXPECT_EQ(validated->full, row.full) << row.input;
        EXPECT_EQ(validated->directory, row.directory) << row.input;
        EXPECT_EQ(validated->name, row.name) << row.input;
    }
}

TEST(PosixPath, RefusesRelativeTrailingParentAndEmptyPaths) {
    // The last row passes its length, 8 + 1 + 12 = 21, to keep what follows the NUL; without it
    // the string would be the acceptable "/etc/app".
    const std::vector<std::string> cases = {
        "",
        "config.json",
        "./config.json",
        "../config.json",
        "/",
        "//",
        "/.",
        "/./.",
        "/etc/app/",
        "/etc/app/config.json/",
        "/etc/../config.json",
        "/etc/app/..",
        "/..",
        std::string("/etc/app\0/config.json", 21),
    };
    for (const std::string& input : cases) {
        const Result<ValidatedPath> validated = validate_posix_path(input);
        ASSERT_FALSE(validated) << input;
        EXPECT_STREQ(validated.error().message.text(),
                     "configuration path uses an unsupported Windows destination or redirection")
            << input;
        EXPECT_FALSE(validated.error().path) << input;
    }
}

// The root yields no names at all, not one empty name.
TEST(PosixPath, NamesOfAValidatedPath) {
    EXPECT_EQ(path_names("/"), std::vector<std::string_view>());
    EXPECT_EQ(path_names("/etc/app"), (std::vector<std::string_view>{"etc", "app"}));
}

}  // namespace
}  // namespace vellumtide::posix
