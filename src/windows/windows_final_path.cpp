// Component-wise comparison of two final paths.
#include "windows/windows_final_path.hpp"

#include <optional>

#include "windows/windows_path_characters.hpp"

namespace vellumtide {
namespace {

enum class PrefixKind { none, drive, unc, device, verbatim_drive, verbatim_unc, verbatim };

enum class Root { absent, present };

// A path cut into its prefix (up to two texts: a drive letter, a server and share, or a device or
// volume name), whether a root separator follows it, and the rest holding the names.
struct PathParts {
    PrefixKind kind = PrefixKind::none;
    std::u16string_view first;
    std::u16string_view second;
    Root root = Root::absent;
    std::u16string_view names;
};

bool is_verbatim(PrefixKind kind) {
    switch (kind) {
        case PrefixKind::verbatim_drive:
        case PrefixKind::verbatim_unc:
        case PrefixKind::verbatim: return true;
        case PrefixKind::none:
        case PrefixKind::drive:
        case PrefixKind::unc:
        case PrefixKind::device: return false;
    }
    return false;
}

// Only backslashes separate in verbatim paths; both separators do elsewhere.
bool separates(char16_t unit, PrefixKind kind) { return unit == u'\\' || (unit == u'/' && !is_verbatim(kind)); }

// Takes the leading component of `text`, up to the next separator, which stays in `text`.
std::u16string_view take_component(std::u16string_view& text, PrefixKind kind) {
    std::size_t length = 0;
    while (length < text.size() && !separates(text[length], kind)) ++length;
    const std::u16string_view component = text.substr(0, length);
    text.remove_prefix(length);
    return component;
}

// Takes a server and a share name joined by one separator.
void take_server_and_share(std::u16string_view& text, PathParts& parts) {
    parts.first = take_component(text, parts.kind);
    if (text.empty()) return;
    text.remove_prefix(1);
    parts.second = take_component(text, parts.kind);
}

bool starts_with_drive(std::u16string_view text) {
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == u':';
}

// Reads the prefix and leaves `rest` just after it.
PathParts read_prefix(std::u16string_view path, std::u16string_view& rest) {
    PathParts parts;
    rest = path;
    if (rest.starts_with(u"\\\\?\\")) {
        rest.remove_prefix(4);
        if (rest.starts_with(u"UNC\\")) {
            rest.remove_prefix(4);
            parts.kind = PrefixKind::verbatim_unc;
            take_server_and_share(rest, parts);
        } else if (starts_with_drive(rest) && (rest.size() == 2 || rest[2] == u'\\')) {
            parts.kind = PrefixKind::verbatim_drive;
            parts.first = rest.substr(0, 1);
            rest.remove_prefix(2);
        } else {
            parts.kind = PrefixKind::verbatim;
            parts.first = take_component(rest, parts.kind);
        }
    } else if (rest.starts_with(u"\\\\.\\")) {
        rest.remove_prefix(4);
        parts.kind = PrefixKind::device;
        parts.first = take_component(rest, parts.kind);
    } else if (rest.size() >= 2 && is_windows_separator(rest[0]) && is_windows_separator(rest[1])) {
        rest.remove_prefix(2);
        parts.kind = PrefixKind::unc;
        take_server_and_share(rest, parts);
    } else if (starts_with_drive(rest)) {
        parts.kind = PrefixKind::drive;
        parts.first = rest.substr(0, 1);
        rest.remove_prefix(2);
    }
    return parts;
}

// A root is a separator right after the prefix (or at the start of a path without one).
PathParts split_path(std::u16string_view path) {
    std::u16string_view rest;
    PathParts parts = read_prefix(path, rest);
    if (!rest.empty() && separates(rest.front(), parts.kind)) parts.root = Root::present;
    parts.names = rest;
    return parts;
}

// The path without its last name, or nothing when it holds no name.
std::optional<PathParts> parent_of(PathParts parts) {
    std::u16string_view& names = parts.names;
    while (!names.empty() && separates(names.back(), parts.kind)) names.remove_suffix(1);
    if (names.empty()) return std::nullopt;
    while (!names.empty() && !separates(names.back(), parts.kind)) names.remove_suffix(1);
    return parts;
}

bool same_prefix(const PathParts& a, const PathParts& b) {
    return a.kind == b.kind && a.first == b.first && a.second == b.second && a.root == b.root;
}

// Compares the names of two paths of the same prefix kind, skipping empty components.
bool same_names(PathParts a, PathParts b) {
    const auto next_name = [](PathParts& parts) {
        std::u16string_view name;
        while (name.empty() && !parts.names.empty()) {
            if (separates(parts.names.front(), parts.kind)) parts.names.remove_prefix(1);
            name = take_component(parts.names, parts.kind);
        }
        return name;
    };
    while (true) {
        const std::u16string_view name_a = next_name(a);
        const std::u16string_view name_b = next_name(b);
        if (name_a != name_b) return false;
        if (name_a.empty()) return true;
    }
}

}  // namespace

FinalLocation compare_final_location(std::u16string_view file_path, std::u16string_view directory_path) {
    const std::optional<PathParts> parent = parent_of(split_path(file_path));
    if (!parent) return FinalLocation::elsewhere;
    const PathParts directory = split_path(directory_path);
    if (!same_prefix(*parent, directory) || !same_names(*parent, directory)) return FinalLocation::elsewhere;
    return FinalLocation::inside_directory;
}

}  // namespace vellumtide
