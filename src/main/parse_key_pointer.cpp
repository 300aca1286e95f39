// Key pointer decoding in one pass, so that a "~" produced by decoding is never read again.
#include "main/parse_key_pointer.hpp"

namespace vellumtide {

std::optional<KeyPointer> parse_key_pointer(std::string_view text) {
    if (!text.starts_with('/')) return std::nullopt;
    KeyPointer segments(1);
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/') {
            segments.emplace_back();
        } else if (c != '~') {
            segments.back().push_back(c);
        } else if (i + 1 < text.size() && (text[i + 1] == '0' || text[i + 1] == '1')) {
            segments.back().push_back(text[++i] == '0' ? '~' : '/');
        } else {
            return std::nullopt;
        }
    }
    return segments;
}

}  // namespace vellumtide
