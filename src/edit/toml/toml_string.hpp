// Scanning and decoding of the four TOML string forms.
#pragma once

#include <string>
#include <string_view>

#include "edit/toml/toml_characters.hpp"

namespace vellumtide::toml_detail {

enum class MultiLineStrings { allowed, refused };

// Where the decoded text of a scanned string lies.
enum class DecodedIn { source, buffer };

struct StringScan {
    std::size_t end = 0;  // just past the closing delimiter
    DecodedIn decoded_in = DecodedIn::source;
    std::string_view source;       // the decoded text, when it is a slice of the input
    std::size_t buffer_start = 0;  // else it was appended to the buffer from here on
};

// Scans the string that starts at `pos` (a quote or an apostrophe). Escapes, the trimmed first
// line end, line-ending backslashes and CR LF line ends (read as LF) are decoded into `buffer`
// only when the string holds any; otherwise the decoded text is a slice of `text`. Keys pass
// MultiLineStrings::refused, so that """ reads as an empty string followed by a quote.
[[nodiscard]] inline Scan<StringScan> scan_toml_string(std::string_view text, std::size_t pos,
                                                      MultiLineStrings multi_line, std::string& buffer);

// The scan of a string that is not a one-line string without escapes or tabs.
[[nodiscard]] Scan<StringScan> scan_decoded_toml_string(std::string_view text, std::size_t pos,
                                                        MultiLineStrings multi_line, std::string& buffer);

// Inline for the common case, a one-line string without escapes or tabs: every byte before the
// stop that ends the fast scan was checked, so a delimiter there closes the string, whose text
// is then the slice up to it.
inline Scan<StringScan> scan_toml_string(std::string_view text, std::size_t pos, MultiLineStrings multi_line,
                                         std::string& buffer) {
    const char quote = text[pos];
    const bool tripled = multi_line == MultiLineStrings::allowed && char_at(text, pos + 1) == quote &&
                         char_at(text, pos + 2) == quote;
    if (!tripled) {
        const std::size_t stop = skip_to_string_stop(text, pos + 1, quote, quote == '"');
        if (stop < text.size() && text[stop] == quote) {
            return Scan<StringScan>(std::in_place, stop + 1, DecodedIn::source, slice(text, pos + 1, stop),
                                    std::size_t{0});
        }
    }
    return scan_decoded_toml_string(text, pos, multi_line, buffer);
}

}  // namespace vellumtide::toml_detail
