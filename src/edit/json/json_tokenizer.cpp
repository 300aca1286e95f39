// The slow paths of the tokenizer: comments, and string literals that hold escapes.
#include "edit/json/json_tokenizer.hpp"

#include "edit/utf8.hpp"

namespace vellumtide {

std::size_t JsonTokenizer::skip_comment(std::size_t slash) {
    if (comments_ == CommentsAllowed::no) return fail(slash);
    const std::string_view rest = text_.substr(slash);
    if (rest.starts_with("//")) {
        const std::size_t line_end = text_.find_first_of("\n\r", slash + 2);
        return line_end == std::string_view::npos ? text_.size() : line_end;
    }
    if (rest.starts_with("/*")) {
        const std::size_t close = text_.find("*/", slash + 2);
        if (close == std::string_view::npos) return fail(slash);
        return close + 2;
    }
    return fail(slash);
}

namespace {

void append_text(std::string* decoded, std::string_view text) {
    if (decoded != nullptr) decoded->append(text);
}

void append_byte(std::string* decoded, char c) {
    if (decoded != nullptr) decoded->push_back(c);
}

void append_code_point(std::string* decoded, char32_t code_point) {
    if (decoded != nullptr) append_utf8(*decoded, code_point);
}

}  // namespace

// `at` is the first byte after the opening quotation mark that is not plain content.
std::size_t JsonTokenizer::scan_escaped_string(std::size_t start, std::size_t at, std::string* decoded) {
    append_text(decoded, text_.substr(start + 1, at - (start + 1)));
    for (;;) {
        if (at >= text_.size()) return fail(start);
        const char c = text_[at];
        if (c == '"') return at + 1;
        if (c != '\\') return fail(at);  // a control byte
        at = decode_escape(at, decoded);
        if (at == failed) return failed;
        const std::size_t run_end = find_string_special(text_, at);
        append_text(decoded, text_.substr(at, run_end - at));
        at = run_end;
    }
}

std::size_t JsonTokenizer::decode_escape(std::size_t at, std::string* decoded) {
    if (at + 1 >= text_.size()) return fail(at);
    switch (text_[at + 1]) {
        case '"': append_byte(decoded, '"'); return at + 2;
        case '\\': append_byte(decoded, '\\'); return at + 2;
        case '/': append_byte(decoded, '/'); return at + 2;
        case 'b': append_byte(decoded, '\b'); return at + 2;
        case 'f': append_byte(decoded, '\f'); return at + 2;
        case 'n': append_byte(decoded, '\n'); return at + 2;
        case 'r': append_byte(decoded, '\r'); return at + 2;
        case 't': append_byte(decoded, '\t'); return at + 2;
        case 'u': return decode_unicode_escape(at, decoded);
        default: return fail(at);
    }
}

// A \u escape; a high surrogate must be followed at once by an escaped low surrogate.
std::size_t JsonTokenizer::decode_unicode_escape(std::size_t at, std::string* decoded) {
    const int unit = hex_unit(at + 2);
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return fail(at);
    if (unit < 0xD800 || unit > 0xDBFF) {
        append_code_point(decoded, static_cast<char32_t>(unit));
        return at + 6;
    }
    const std::size_t low_at = at + 6;
    if (text_.substr(low_at, 2) != "\\u") return fail(at);
    const int low = hex_unit(low_at + 2);
    if (low < 0xDC00 || low > 0xDFFF) return fail(at);
    const char32_t high_bits = (static_cast<char32_t>(unit) - 0xD800) << 10;
    append_code_point(decoded, 0x10000 + high_bits + (static_cast<char32_t>(low) - 0xDC00));
    return low_at + 6;
}

// The four hexadecimal digits at `at` as a number, or -1.
int JsonTokenizer::hex_unit(std::size_t at) const {
    if (at + 4 > text_.size()) return -1;
    int unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text_[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace vellumtide
