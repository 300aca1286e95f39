// The slow paths of the tokenizer: comments, and the escapes of string literals, checked by one
// set of rules whether the literal is only scanned or also decoded.
#include "edit/json/json_tokenizer.hpp"

#include "edit/utf8.hpp"

namespace vellumtide {

std::size_t JsonTokenizer::skip_blank_and_comments(std::size_t from) {
    for (;;) {
        from = skip_json_blank(text_, from);
        if (byte(from) != '/') return from;
        from = skip_comment(from);
        if (from == failed) return failed;
    }
}

std::size_t JsonTokenizer::skip_comment(std::size_t slash) {
    if (comments_ == CommentsAllowed::no) return fail(slash);
    const std::string_view rest = text_.substr(slash);
    if (rest.starts_with("//")) return find_line_end(text_, slash + 2);
    if (rest.starts_with("/*")) {
        const std::size_t close = find_block_comment_end(text_, slash + 2);
        if (close == text_.size()) return fail(slash);
        return close + 2;
    }
    return fail(slash);
}

namespace {

// Where the decoded text of an escape goes: nowhere while scanning, or into a string.
struct DiscardDecoded {
    void byte(char) {}
    void code_point(char32_t) {}
};

struct AppendDecoded {
    std::string& out;
    void byte(char c) { out.push_back(c); }
    void code_point(char32_t code_point) { append_utf8(out, code_point); }
};

// The value of the hexadecimal digit `c`, or -1.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hexadecimal digits at `at` as a number, or -1.
int hex_unit(std::string_view text, std::size_t at) {
    if (at + 4 > text.size()) return -1;
    int unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

constexpr bool is_high_surrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// A \u escape at `at`; a high surrogate must be followed at once by an escaped low surrogate.
// Returns the offset after it, or `JsonTokenizer::failed`.
template <class Sink>
std::size_t read_unicode_escape(std::string_view text, std::size_t at, Sink& sink) {
    const int unit = hex_unit(text, at + 2);
    if (unit < 0 || is_low_surrogate(unit)) return JsonTokenizer::failed;
    if (!is_high_surrogate(unit)) {
        sink.code_point(static_cast<char32_t>(unit));
        return at + 6;
    }
    const std::size_t low_at = at + 6;
    if (text.substr(low_at, 2) != "\\u") return JsonTokenizer::failed;
    const int low = hex_unit(text, low_at + 2);
    if (!is_low_surrogate(low)) return JsonTokenizer::failed;
    const char32_t high_bits = (static_cast<char32_t>(unit) - 0xD800) << 10;
    sink.code_point(0x10000 + high_bits + (static_cast<char32_t>(low) - 0xDC00));
    return low_at + 6;
}

// The escape whose backslash is at `at`. Returns the offset after it, or `JsonTokenizer::failed`
// (the failure is then at the backslash).
template <class Sink>
std::size_t read_escape(std::string_view text, std::size_t at, Sink& sink) {
    if (at + 1 >= text.size()) return JsonTokenizer::failed;
    switch (text[at + 1]) {
        case '"': sink.byte('"'); return at + 2;
        case '\\': sink.byte('\\'); return at + 2;
        case '/': sink.byte('/'); return at + 2;
        case 'b': sink.byte('\b'); return at + 2;
        case 'f': sink.byte('\f'); return at + 2;
        case 'n': sink.byte('\n'); return at + 2;
        case 'r': sink.byte('\r'); return at + 2;
        case 't': sink.byte('\t'); return at + 2;
        case 'u': return read_unicode_escape(text, at, sink);
        default: return JsonTokenizer::failed;
    }
}

}  // namespace

std::size_t JsonTokenizer::scan_escape(std::size_t at) {
    DiscardDecoded sink;
    const std::size_t next = read_escape(text_, at, sink);
    return next == failed ? fail(at) : next;
}

void JsonTokenizer::decode_string(std::size_t start, std::string& decoded) {
    AppendDecoded sink{decoded};
    std::size_t at = start + 1;
    for (;;) {
        const std::size_t run_end = find_string_special(text_, at);
        decoded.append(text_.substr(at, run_end - at));
        if (byte(run_end) != '\\') return;
        at = read_escape(text_, run_end, sink);
        if (at == failed) return;  // not reached: the literal was scanned before
    }
}

}  // namespace vellumtide
