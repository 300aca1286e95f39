// Reading and comparing a file large enough to be done in parts at the same time: every byte
// arrives at its place, and a difference in any part, or in the length, is seen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "posix/system_calls.hpp"
#include "posix/unique_descriptor.hpp"

namespace vellumtide::testing {
namespace {

namespace fs = std::filesystem;

// 40 MiB and a few bytes, so that the parts are not all alike; each byte tells its position.
std::string large_text() {
    std::string text((std::size_t{40} << 20) + 13, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return text;
}

class LargeTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = fs::temp_directory_path() / ("vellumtide-large-" + std::to_string(::getpid()));
        std::ofstream(path_, std::ios::binary) << text_;
    }
    void TearDown() override { fs::remove(path_); }

    posix::UniqueDescriptor open_file() const { return posix::UniqueDescriptor(::open(path_.c_str(), O_RDONLY)); }

    const std::string text_ = large_text();
    fs::path path_;
};

TEST_F(LargeTransfer, ReadsEveryByteInItsPlace) {
    const posix::UniqueDescriptor file = open_file();
    const std::optional<std::string> read = posix::read_from_start(file.get());
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(*read == text_);
}

TEST_F(LargeTransfer, ComparesEveryPartAndTheLength) {
    const posix::UniqueDescriptor file = open_file();
    EXPECT_EQ(posix::holds_exactly(file.get(), text_), true);

    struct Case {
        const char* description;
        std::size_t changed_at;
    };
    const Case cases[] = {
        {"the first byte", 0},
        {"a byte in the second quarter", text_.size() / 4 + 5},
        {"a byte in the third quarter", text_.size() / 2 + 1},
        {"the last byte", text_.size() - 1},
    };
    for (const Case& c : cases) {
        std::string expected = text_;
        expected[c.changed_at] = '#';
        EXPECT_EQ(posix::holds_exactly(file.get(), expected), false) << c.description;
    }
    EXPECT_EQ(posix::holds_exactly(file.get(), text_ + "x"), false) << "one byte more expected";
    EXPECT_EQ(posix::holds_exactly(file.get(), text_.substr(0, text_.size() - 1)), false) << "one byte less expected";
}

}  // namespace
}  // namespace vellumtide::testing
