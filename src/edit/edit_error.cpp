// Construction of edit errors and the line/column computation for positioned ones.
#include "edit/edit_error.hpp"

#include <algorithm>

#include "edit/utf8.hpp"

namespace vellumtide {

// Line and column stay 0 and the path stays absent.
EditError EditError::plain(Message message, ErrorInput input) {
    return EditError{.kind = ErrorKind::plain, .message = message, .input = input};
}

EditError EditError::at_offset(Message message, std::string_view text, std::size_t offset) {
    std::size_t position = std::min(offset, text.size());
    // Steps back over continuation bytes, so an offset of 1 inside a two-byte character at the
    // start becomes 0. A position at the end of the text is left alone, as there is no byte to
    // look at.
    while (position > 0 && position < text.size() && is_utf8_continuation(static_cast<unsigned char>(text[position]))) {
        --position;
    }
    const std::string_view before = text.substr(0, position);
    const std::size_t last_line_feed = before.rfind('\n');
    const std::size_t line_start = last_line_feed == std::string_view::npos ? 0 : last_line_feed + 1;
    const auto line_feeds = static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
    return EditError{
        .kind = ErrorKind::positioned,
        .line = 1 + line_feeds,
        .column = 1 + count_scalar_values(before.substr(line_start)),
        .message = message,
        .input = ErrorInput::configuration,
    };
}

}  // namespace vellumtide
