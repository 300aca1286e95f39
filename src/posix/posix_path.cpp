// Path validation: only plain absolute paths, rebuilt from their names.
#include "posix/posix_path.hpp"
#include "transaction/transaction_messages.hpp"

namespace vellumtide::posix {
namespace {

using messages::file_failure;

std::unexpected<EditError> refuse() { return messages::file_failure(messages::redirection); }

}  // namespace

// The views point into `validated`, which must outlive them. Runs of "/" give no empty names:
// "/a//b" yields "a" and "b".
std::vector<std::string_view> path_names(std::string_view validated) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start < validated.size()) {
        std::size_t end = validated.find('/', start);
        if (end == std::string_view::npos) end = validated.size();
        if (end > start) names.push_back(validated.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

Result<ValidatedPath> validate_posix_path(std::string_view path) {
    // A final "/" would be dropped by the splitting below; a NUL byte would cut the path short.
    if (!path.starts_with('/') || path.ends_with('/') || path.find('\0') != std::string_view::npos) return refuse();
    std::vector<std::string_view> names;
    for (const std::string_view name : path_names(path)) {
        // Unlike ".", a ".." cannot simply be dropped: the path would then mean another directory.
        if (name == "..") return refuse();
        if (name != ".") names.push_back(name);
    }
    // A path such as "/." has no names left, and `names.back()` below needs at least one.
    if (names.empty()) return refuse();

    ValidatedPath result;
    // Stops before the last name, which is the file's: "/a/./b//c" gives directory "/a/b", name
    // "c" and full "/a/b/c".
    for (std::size_t index = 0; index + 1 < names.size(); ++index) {
        result.directory += '/';
        result.directory += names[index];
    }
    if (result.directory.empty()) result.directory = "/";
    result.name = names.back();
    // For "/c" the directory is already "/"; adding another would give "//c".
    result.full = result.directory.size() == 1 ? result.directory : result.directory + '/';
    result.full += result.name;
    return result;
}

}  // namespace vellumtide::posix
