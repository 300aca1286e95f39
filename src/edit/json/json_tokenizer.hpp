// The tokens of JSON and JSONC text, scanned in place: blank space and comments between tokens,
// string literals (decoded only when they hold escapes), numbers and the three keywords.
// Every scan either returns the offset one past its token or fails at the offset of the first
// byte that breaks the token, which it keeps in `failure()`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "edit/json/json_editor.hpp"
#include "edit/json/json_lexical_rules.hpp"
#include "edit/utf8.hpp"

namespace vellumtide {

enum class StringEscapes { absent, present };

struct ScannedString {
    std::size_t end = 0;
    StringEscapes escapes = StringEscapes::absent;
};

class JsonTokenizer {
public:
    // Returned by a scan that failed.
    static constexpr std::size_t failed = static_cast<std::size_t>(-1);

    JsonTokenizer(std::string_view text, CommentsAllowed comments) : text_(text), comments_(comments) {}

    [[nodiscard]] std::size_t failure() const { return failure_; }

    // Passes over blank space and, when allowed, comments. Returns the offset of the next token
    // (or the text's size). A comment where none is allowed fails at its first slash.
    [[nodiscard]] std::size_t skip_gap(std::size_t from) {
        for (;;) {
            from = skip_json_blank(text_, from);
            if (from >= text_.size() || text_[from] != '/') return from;
            from = skip_comment(from);
            if (from == failed) return failed;
        }
    }

    // Scans the string literal whose opening quotation mark is at `start`. When it holds
    // escapes, its decoded text is appended to `decoded`.
    [[nodiscard]] ScannedString scan_string(std::size_t start, std::string& decoded) {
        std::size_t at = find_string_special(text_, start + 1);
        if (at < text_.size() && text_[at] == '"') return {at + 1, StringEscapes::absent};
        decoded.append(text_.substr(start + 1, at - (start + 1)));
        for (;;) {
            if (at >= text_.size()) return {fail(start), StringEscapes::present};
            const char c = text_[at];
            if (c == '"') return {at + 1, StringEscapes::present};
            if (c != '\\') return {fail(at), StringEscapes::present};  // a control byte
            at = decode_escape(at, decoded);
            if (at == failed) return {failed, StringEscapes::present};
            const std::size_t run_end = find_string_special(text_, at);
            decoded.append(text_.substr(at, run_end - at));
            at = run_end;
        }
    }

    // Scans a number: an optional minus, an integer part without leading zeros, an optional
    // fraction and an optional exponent, each with at least one digit.
    [[nodiscard]] std::size_t scan_number(std::size_t start) {
        std::size_t at = start;
        if (at < text_.size() && text_[at] == '-') ++at;
        if (at < text_.size() && text_[at] == '0') {
            ++at;
        } else {
            if (!is_digit_at(at)) return fail(at);
            at = skip_digits(at);
        }
        if (at < text_.size() && text_[at] == '.') {
            if (!is_digit_at(++at)) return fail(at);
            at = skip_digits(at);
        }
        if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
            ++at;
            if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
            if (!is_digit_at(at)) return fail(at);
            at = skip_digits(at);
        }
        return at;
    }

    // Scans `word` ("true", "false" or "null") at `start`.
    [[nodiscard]] std::size_t scan_keyword(std::size_t start, std::string_view word) {
        if (text_.substr(start, word.size()) != word) return fail(start);
        return start + word.size();
    }

    // Records a failure at `offset` and returns `failed`.
    std::size_t fail(std::size_t offset) {
        failure_ = offset;
        return failed;
    }

private:
    std::size_t skip_comment(std::size_t slash) {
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

    // Decodes the escape at the backslash `at`; returns the offset after it.
    std::size_t decode_escape(std::size_t at, std::string& decoded) {
        if (at + 1 >= text_.size()) return fail(at);
        switch (text_[at + 1]) {
            case '"': decoded.push_back('"'); return at + 2;
            case '\\': decoded.push_back('\\'); return at + 2;
            case '/': decoded.push_back('/'); return at + 2;
            case 'b': decoded.push_back('\b'); return at + 2;
            case 'f': decoded.push_back('\f'); return at + 2;
            case 'n': decoded.push_back('\n'); return at + 2;
            case 'r': decoded.push_back('\r'); return at + 2;
            case 't': decoded.push_back('\t'); return at + 2;
            case 'u': return decode_unicode_escape(at, decoded);
            default: return fail(at);
        }
    }

    // A \u escape; a high surrogate must be followed at once by an escaped low surrogate.
    std::size_t decode_unicode_escape(std::size_t at, std::string& decoded) {
        const int unit = hex_unit(at + 2);
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return fail(at);
        if (unit < 0xD800 || unit > 0xDBFF) {
            append_utf8(decoded, static_cast<char32_t>(unit));
            return at + 6;
        }
        const std::size_t low_at = at + 6;
        if (text_.substr(low_at, 2) != "\\u") return fail(at);
        const int low = hex_unit(low_at + 2);
        if (low < 0xDC00 || low > 0xDFFF) return fail(at);
        append_utf8(decoded, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                       (static_cast<char32_t>(low) - 0xDC00));
        return low_at + 6;
    }

    // The four hexadecimal digits at `at` as a number, or -1.
    int hex_unit(std::size_t at) const {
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

    bool is_digit_at(std::size_t at) const { return at < text_.size() && text_[at] >= '0' && text_[at] <= '9'; }

    std::size_t skip_digits(std::size_t at) const {
        while (is_digit_at(at)) ++at;
        return at;
    }

    std::string_view text_;
    CommentsAllowed comments_;
    std::size_t failure_ = 0;
};

}  // namespace vellumtide
