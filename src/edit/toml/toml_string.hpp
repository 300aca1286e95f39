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
[[nodiscard]] Scan<StringScan> scan_toml_string(std::string_view text, std::size_t pos, MultiLineStrings multi_line,
                                               std::string& buffer);

}  // namespace vellumtide::toml_detail
