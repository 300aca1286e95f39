// The tokens of JSON and JSONC text, scanned in place: blank space and comments between tokens,
// string literals (checked in place; decoded on request), numbers and the three keywords.
// Every scan either returns the offset one past its token or fails at the offset of the first
// byte that breaks the token, which it keeps in `failure()`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "edit/editor_contract.hpp"
#include "edit/json/json_lexical_rules.hpp"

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

    // The byte at `at`, or 0 at the end of the text. No token may hold a raw 0, so every scan
    // stops there as it would at a stray NUL, at the same offset.
    [[nodiscard]] unsigned char byte(std::size_t at) const {
        return at < text_.size() ? static_cast<unsigned char>(text_[at]) : 0;
    }

    // Passes over blank space and, when allowed, comments. Returns the offset of the next token
    // (or the text's size). A comment where none is allowed fails at its first slash.
    // The common cases are inlined into the reader's loop even where the compiler would not.
    [[nodiscard, gnu::always_inline]] std::size_t skip_gap(std::size_t from) {
        // Most tokens follow the previous one directly or after one space.
        unsigned char c = byte(from);
        if (c == ' ') c = byte(++from);
        if (c > ' ' && c != '/') return from;
        // Or at the start of the next line, after its indentation.
        if (c == '\n') {
            from = skip_spaces(text_, from + 1);
            c = byte(from);
            if (c > ' ' && c != '/') return from;
        }
        return skip_blank_and_comments(from);
    }

    // Scans the string literal whose opening quotation mark is at `start`, checking its escapes
    // without decoding them.
    [[nodiscard, gnu::always_inline]] ScannedString scan_string(std::size_t start) {
        const std::size_t at = find_string_special(text_, start + 1);
        if (byte(at) == '"') return {at + 1, StringEscapes::absent};
        return scan_string_rest(start, at);
    }

    // Appends the decoded text of the string literal at `start`, one that `scan_string` read.
    void decode_string(std::size_t start, std::string& decoded);

    // Scans a number: an optional minus, an integer part without leading zeros, an optional
    // fraction and an optional exponent, each with at least one digit.
    [[nodiscard, gnu::always_inline]] std::size_t scan_number(std::size_t start) {
        std::size_t at = start;
        if (byte(at) == '-') ++at;
        if (byte(at) == '0') {
            ++at;
        } else {
            at = scan_digits(at);
            if (at == failed) return failed;
        }
        if (byte(at) == '.') {
            at = scan_digits(at + 1);
            if (at == failed) return failed;
        }
        if ((byte(at) | 0x20) == 'e') {
            ++at;
            if (byte(at) == '+' || byte(at) == '-') ++at;
            at = scan_digits(at);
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
    // The slow paths, out of line.
    std::size_t skip_blank_and_comments(std::size_t from);
    std::size_t skip_comment(std::size_t slash);
    // Checks the escape whose backslash is at `at`; returns the offset after it.
    std::size_t scan_escape(std::size_t at);

    // The rest of a string literal from `at`, the first byte after its opening quotation mark
    // that is not plain content.
    ScannedString scan_string_rest(std::size_t start, std::size_t at) {
        while (byte(at) == '\\') {
            at = is_single_character_escape(byte(at + 1)) ? at + 2 : scan_escape(at);
            if (at == failed) return {failed, StringEscapes::present};
            at = find_string_special(text_, at);
        }
        if (byte(at) == '"') return {at + 1, StringEscapes::present};
        // The end of the text fails at the opening quotation mark, a control byte where it is.
        return {fail(at < text_.size() ? at : start), StringEscapes::present};
    }

    // The escapes of one character after the backslash (all but "\\u").
    static bool is_single_character_escape(unsigned char c) {
        return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
    }

    static bool is_digit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

    // One or more digits.
    std::size_t scan_digits(std::size_t at) {
        if (!is_digit(byte(at))) return fail(at);
        do {
            ++at;
        } while (is_digit(byte(at)));
        return at;
    }

    std::string_view text_;
    CommentsAllowed comments_;
    std::size_t failure_ = 0;
};

}  // namespace vellumtide
