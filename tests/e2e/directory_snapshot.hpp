// A temporary directory for one test, and a snapshot of everything in it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace vellumtide::testing_support {

// Every entry below the root by relative path: a file's bytes, "<directory>", or "<link> target".
using DirectorySnapshot = std::map<std::string, std::string>;

[[nodiscard]] DirectorySnapshot take_snapshot(const std::filesystem::path& root);

// Makes the files and "<directory>" entries of `files` below `root`, names read as UTF-8 as
// `take_snapshot` writes them.
void lay_out(const std::filesystem::path& root, const DirectorySnapshot& files);

void write_file(const std::filesystem::path& path, const std::string& bytes);
[[nodiscard]] std::string read_file(const std::filesystem::path& path);

// Creates a fresh directory under the system's temporary directory and removes it at the end.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vellumtide::testing_support
