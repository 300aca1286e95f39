// Display form of errors: escaped path prefix, optional position, fixed message.
#include "main/error_display.hpp"

#include <cstdio>

#include "main/os_arguments.hpp"

namespace vellumtide {
namespace {

void append_escape(std::string& out, unsigned code_point) {
    switch (code_point) {
        case 0x09: out += "\\t"; return;
        case 0x0A: out += "\\n"; return;
        case 0x0D: out += "\\r"; return;
        default: {
            // Room for the longest case: three characters, eight hex digits, a brace and the
            // terminator make 13.
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%x}", code_point);
            out += escape;
        }
    }
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Works on UTF-8 bytes. Other bytes from 0x80 up are copied as they are, so ordinary
        // non-ASCII characters survive.
        if (byte < 0x20 || byte == 0x7F) {
            append_escape(out, byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F, the C1 controls.
            append_escape(out, static_cast<unsigned char>(text[++i]));
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string format_error_line(const EditError& error, const std::optional<OsString>& shown_path) {
    std::string line;
    if (shown_path) {
        // Escaping keeps a line feed in a file name from splitting the error line in two.
        line += escape_control_characters(os_path_to_text(*shown_path));
        line += ": ";
    }
    // Other kinds have no position to show, so the message follows the path directly.
    if (error.kind == ErrorKind::positioned) {
        line += std::to_string(error.line) + ":" + std::to_string(error.column) + ": ";
    }
    line += error.message.text();
    line += '\n';
    return line;
}

}  // namespace vellumtide
