// Command-line arguments and paths of the tests in the platform's own form: bytes and "/..." paths
// on POSIX; UTF-16 and "C:\..." paths on Windows.
#pragma once

#include <string>
#include <string_view>

#include "edit/os_string.hpp"

namespace vellumtide::test {

#ifdef _WIN32
// UTF-8 as UTF-16. A byte that does not start a valid UTF-8 sequence becomes the unpaired
// surrogate U+DC00 + byte, so that text which is not UTF-8 stays text which is not Unicode.
inline OsString os(std::string_view bytes) {
    OsString out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x06 ? 2
                                   : (lead >> 4) == 0x0E ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        char32_t code = lead & lead_bits[length];
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= smallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            out.push_back(static_cast<char16_t>(0xDC00 + lead));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

// "/dir/name" as "C:\dir\name".
inline std::string absolute(std::string_view posix_path) {
    std::string path = "C:";
    for (const char c : posix_path) path.push_back(c == '/' ? '\\' : c);
    return path;
}
#else
inline OsString os(std::string_view bytes) { return OsString(bytes); }

inline std::string absolute(std::string_view posix_path) { return std::string(posix_path); }
#endif

}  // namespace vellumtide::test
