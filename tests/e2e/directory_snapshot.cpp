// Directory snapshots and temporary directories for end-to-end tests.
#include "e2e/directory_snapshot.hpp"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#ifndef _WIN32
#include <stdlib.h>
#endif

namespace vellumtide::testing_support {

namespace fs = std::filesystem;

// Turns a directory tree into a map from relative path to content and back, so that a test can set
// up a tree, run something and compare the result with one equality check. The marker
// "<directory>" is shared by take_snapshot and lay_out, while link and special markers go one way:
// lay_out would write them as the bytes of a plain file. TemporaryDirectory supplies the root and
// deletes it with its content when it goes out of scope.
DirectorySnapshot take_snapshot(const fs::path& root) {
    DirectorySnapshot snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::u8string relative = fs::relative(entry.path(), root).generic_u8string();
        const std::string name(relative.begin(), relative.end());  // UTF-8 on every platform
        // Links are asked for first because is_directory and is_regular_file follow them; a link
        // to a file would otherwise be recorded as that file's bytes.
        if (entry.is_symlink()) {
            snapshot[name] = "<link> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            snapshot[name] = "<directory>";
        } else if (entry.is_regular_file()) {
            snapshot[name] = read_file(entry.path());
        } else {
            snapshot[name] = "<special>";
        }
    }
    return snapshot;
}

void lay_out(const fs::path& root, const DirectorySnapshot& files) {
    for (const auto& [name, content] : files) {
        const fs::path path = root / fs::path(std::u8string(name.begin(), name.end()));
        if (content == "<directory>") {
            fs::create_directories(path);
        } else {
            // A stream makes no directories, so "real/c.json" alone is enough to get "real" as
            // well.
            fs::create_directories(path.parent_path());
            write_file(path, content);
        }
    }
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so that a failure to flush the last buffered bytes is noticed too.
    if (!out) throw std::runtime_error("could not write " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("could not open " + path.string());
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw std::runtime_error("could not read " + path.string());
    return bytes;
}

namespace {

// A new directory of a name nobody has, below the system's temporary directory.
fs::path make_unique_directory() {
#ifdef _WIN32
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("vellumtide-e2e-" + std::to_string(random()));
        // False means that the name is already taken, and another random number is tried; other
        // failures throw.
        if (fs::create_directory(candidate)) return candidate;
    }
    throw std::runtime_error("could not make a temporary directory");
#else
    std::string pattern = (fs::temp_directory_path() / "vellumtide-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("could not make a temporary directory");
    return pattern;
#endif
}

}  // namespace

TemporaryDirectory::TemporaryDirectory() {
    // The canonical form, so that no symbolic link on the way (say /tmp itself) hides the guard's checks.
    path_ = fs::canonical(make_unique_directory());
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Read-only files and directories are made writable again so that everything can go.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_, ignored)) {
        // Links are left out because permissions follows them and would change the target, which
        // may lie outside this directory.
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

}  // namespace vellumtide::testing_support
