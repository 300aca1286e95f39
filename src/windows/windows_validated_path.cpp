// Pieces of a validated verbatim path.
#include "windows/windows_validated_path.hpp"

namespace vellumtide {
namespace {

// "\\?\X:\" is 7 units; its last backslash is the drive root's.
constexpr std::size_t drive_root_length = 7;

}  // namespace

std::u16string windows_drive_root(char16_t drive_letter) {
    std::u16string root;
    root.push_back(drive_letter);
    root.append(u":\\");
    return root;
}

WindowsPathSplit split_validated_path(const WindowsValidatedPath& path) {
    const std::u16string_view full = path.full;
    const std::size_t last_separator = full.rfind(u'\\');
    const std::size_t directory_length = last_separator + 1 == drive_root_length ? drive_root_length : last_separator;
    return WindowsPathSplit{
        .directory = std::u16string(full.substr(0, directory_length)),
        .name = std::u16string(full.substr(last_separator + 1)),
    };
}

}  // namespace vellumtide
