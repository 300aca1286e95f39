// Validation of a drive path into its verbatim form.
#include "windows/windows_path_validation.hpp"

#include "windows/windows_path_characters.hpp"
#include "windows/windows_plain_name.hpp"

namespace vellumtide {
namespace {

// The form decides which units separate names and what a single dot means.
enum class PrefixForm { drive, verbatim_drive };

struct DrivePrefix {
    PrefixForm form;
    char16_t letter;
    std::size_t names_start;  // just after the root separator
};

constexpr std::u16string_view verbatim_prefix = u"\\\\?\\";

// "X:" then a backslash or slash, or "\\?\X:" then a backslash; everything else is refused.
std::optional<DrivePrefix> read_drive_prefix(std::u16string_view path) {
    if (path.starts_with(verbatim_prefix)) {
        const std::u16string_view drive = path.substr(verbatim_prefix.size());
        // The length is tested first, which keeps the three index reads in range.
        if (drive.size() < 3 || !is_ascii_letter(drive[0]) || drive[1] != u':' || drive[2] != u'\\') {
            return std::nullopt;
        }
        // For \\?\C:\x this is 4 + 3 = 7, the index of x.
        return DrivePrefix{PrefixForm::verbatim_drive, drive[0], verbatim_prefix.size() + 3};
    }
    if (path.size() < 3 || !is_ascii_letter(path[0]) || path[1] != u':' || !is_windows_separator(path[2])) {
        return std::nullopt;
    }
    return DrivePrefix{PrefixForm::drive, path[0], 3};
}

// In the verbatim form a slash does not separate; it stays inside the name and goes to judge_name
// with it.
bool separates(char16_t unit, PrefixForm form) {
    switch (form) {
        case PrefixForm::drive: return is_windows_separator(unit);
        case PrefixForm::verbatim_drive: return unit == u'\\';
    }
    return false;
}

enum class NameStep { skip, append, refuse };

// Empty names come from repeated separators and are dropped. A single dot means the current
// directory only in the drive form; a verbatim path takes it literally, so dropping it would
// change the path. Two dots are refused in both forms and never resolved.
NameStep judge_name(std::u16string_view name, PrefixForm form) {
    if (name.empty()) return NameStep::skip;
    if (name == u".") {
        switch (form) {
            case PrefixForm::drive: return NameStep::skip;
            case PrefixForm::verbatim_drive: return NameStep::refuse;
        }
    }
    if (name == u"..") return NameStep::refuse;
    switch (judge_plain_name(name)) {
        case NameJudgement::plain: return NameStep::append;
        case NameJudgement::refused: return NameStep::refuse;
    }
    return NameStep::refuse;
}

}  // namespace

std::optional<WindowsValidatedPath> validate_windows_path(std::u16string_view path) {
    // A trailing separator would be dropped silently by the split below.
    if (!path.empty() && is_windows_separator(path.back())) return std::nullopt;
    const std::optional<DrivePrefix> prefix = read_drive_prefix(path);
    if (!prefix) return std::nullopt;

    // Different spellings end in one string: c:/a//b and \\?\C:\a\b both become \\?\C:\a\b.
    WindowsValidatedPath result{.full = std::u16string(verbatim_prefix), .drive_letter = to_ascii_upper(prefix->letter)};
    result.full.reserve(path.size() + verbatim_prefix.size() + 3);
    result.full.push_back(result.drive_letter);
    result.full.append(u":\\");
    // The root, such as \\?\C:\, is 7 units long. A longer result means a name was appended; C:\.
    // passes the loop, stays at 7 and is refused at the end.
    const std::size_t root_length = result.full.size();

    std::size_t start = prefix->names_start;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !separates(path[end], prefix->form)) ++end;
        const std::u16string_view name = path.substr(start, end - start);
        switch (judge_name(name, prefix->form)) {
            case NameStep::skip: break;
            case NameStep::refuse: return std::nullopt;
            case NameStep::append:
                // The root already ends in a backslash, so the first name gets none before it.
                if (result.full.size() > root_length) result.full.push_back(u'\\');
                result.full.append(name);
                break;
        }
        // Steps over the separator. After the last name, end equals the path's size, so start
        // passes it and the loop stops.
        start = end + 1;
    }
    // The root of a drive alone is no file.
    if (result.full.size() == root_length) return std::nullopt;
    return result;
}

}  // namespace vellumtide
