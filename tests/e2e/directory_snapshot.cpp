// Directory snapshots and temporary directories for end-to-end tests.
#include "e2e/directory_snapshot.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace vellumtide::testing_support {

namespace fs = std::filesystem;

DirectorySnapshot take_snapshot(const fs::path& root) {
    DirectorySnapshot snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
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

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (fs::temp_directory_path() / "vellumtide-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    // The canonical form, so that no symbolic link on the way (say /tmp itself) hides the guard's checks.
    path_ = fs::canonical(pattern);
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Read-only files and directories are made writable again so that everything can go.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_, ignored)) {
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

}  // namespace vellumtide::testing_support
