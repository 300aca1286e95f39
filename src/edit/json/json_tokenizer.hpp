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

    // Passes over blank space and, when allowed, comments. Returns the offset of the next token
    // (or the text's size). A comment where none is allowed fails at its first slash.
    [[nodiscard]] std::size_t skip_gap(std::size_t from) {
        // Most tokens follow the previous one directly or after one space.
        if (from < text_.size() && static_cast<unsigned char>(text_[from]) > ' ' && text_[from] != '/') return from;
        if (from + 1 < text_.size() && text_[from] == ' ' && static_cast<unsigned char>(text_[from + 1]) > ' ' &&
            text_[from + 1] != '/') {
            return from + 1;
        }
        for (;;) {
            from = skip_json_blank(text_, from);
            if (from >= text_.size() || text_[from] != '/') return from;
            from = skip_comment(from);
            if (from == failed) return failed;
        }
    }

    // Scans the string literal whose opening quotation mark is at `start`, checking its escapes
    // without decoding them.
    [[nodiscard]] ScannedString scan_string(std::size_t start) {
        const std::size_t at = find_string_special(text_, start + 1);
        if (at < text_.size() && text_[at] == '"') return {at + 1, StringEscapes::absent};
        return {scan_escaped_string(start, at, nullptr), StringEscapes::present};
    }

    // Appends the decoded text of the string literal at `start`, one that `scan_string` read.
    void decode_string(std::size_t start, std::string& decoded) {
        const std::size_t at = find_string_special(text_, start + 1);
        scan_escaped_string(start, at, &decoded);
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
    // The slow paths, out of line.
    std::size_t skip_comment(std::size_t slash);
    // These append the decoded text to `decoded`, unless it is null.
    std::size_t scan_escaped_string(std::size_t start, std::size_t at, std::string* decoded);
    std::size_t decode_escape(std::size_t at, std::string* decoded);
    std::size_t decode_unicode_escape(std::size_t at, std::string* decoded);
    int hex_unit(std::size_t at) const;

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
