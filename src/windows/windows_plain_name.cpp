// The character and device-name rules for one name of a Windows path.
#include "windows/windows_plain_name.hpp"

#include <algorithm>
#include <array>

#include "windows/utf16.hpp"

namespace vellumtide {
namespace {

constexpr std::u16string_view forbidden_characters = u"<>:\"|?*/\\";

bool is_forbidden(char32_t code_point) {
    return code_point < 0x20 || (code_point < 0x80 && forbidden_characters.find(static_cast<char16_t>(code_point)) !=
                                                          std::u16string_view::npos);
}

// Longest reserved stem, CONOUT$.
constexpr std::size_t longest_reserved_stem = 7;

// A device stem of at most `longest_reserved_stem` characters, ASCII upper-cased; longer stems
// are never reserved and are not kept.
struct DeviceStem {
    std::array<char32_t, longest_reserved_stem> characters{};
    std::size_t length = 0;
    bool too_long = false;

    [[nodiscard]] bool equals(std::u32string_view text) const {
        return !too_long && std::u32string_view(characters.data(), length) == text;
    }
};

char32_t to_ascii_upper(char32_t code_point) {
    return code_point >= U'a' && code_point <= U'z' ? code_point - (U'a' - U'A') : code_point;
}

DeviceStem read_device_stem(std::u16string_view name) {
    // A dot or space unit is never half of a surrogate pair, so units can be searched directly.
    std::u16string_view stem = name.substr(0, name.find(u'.'));
    while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
    DeviceStem result;
    std::size_t index = 0;
    while (index < stem.size()) {
        if (result.length == longest_reserved_stem) {
            result.too_long = true;
            return result;
        }
        const Utf16Character character = decode_utf16(stem, index);
        result.characters[result.length++] = to_ascii_upper(character.code_point);
        index += character.length;
    }
    return result;
}

bool is_port_number(char32_t code_point) {
    return (code_point >= U'0' && code_point <= U'9') || code_point == U'\u00B9' || code_point == U'\u00B2' ||
           code_point == U'\u00B3';
}

bool is_reserved(const DeviceStem& stem) {
    constexpr std::array<std::u32string_view, 6> devices = {U"CON", U"PRN", U"AUX", U"NUL", U"CONIN$", U"CONOUT$"};
    if (std::ranges::any_of(devices, [&](std::u32string_view device) { return stem.equals(device); })) return true;
    if (stem.too_long || stem.length != 4 || !is_port_number(stem.characters[3])) return false;
    const std::u32string_view family(stem.characters.data(), 3);
    return family == U"COM" || family == U"LPT";
}

}  // namespace

NameJudgement judge_plain_name(std::u16string_view name) {
    char32_t last = 0;
    std::size_t index = 0;
    while (index < name.size()) {
        const Utf16Character character = decode_utf16(name, index);
        if (is_forbidden(character.code_point)) return NameJudgement::refused;
        last = character.code_point;
        index += character.length;
    }
    if (last == U' ' || last == U'.') return NameJudgement::refused;
    if (is_reserved(read_device_stem(name))) return NameJudgement::refused;
    return NameJudgement::plain;
}

}  // namespace vellumtide
