// The four string forms: basic and literal, on one line or several.
#include "edit/toml/toml_string.hpp"

#include <array>
#include <utility>

#include "edit/utf8.hpp"

namespace vellumtide::toml_detail {
namespace {

enum class Quoting { basic, literal };
enum class Lines { single, multiple };

// Bytes that end a run of ordinary string characters: the delimiter, a backslash (basic
// strings only) and the control characters, line ends included.
constexpr std::array<bool, 256> make_stops(Quoting quoting) {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 256; ++c) stops[c] = is_forbidden_control(static_cast<char>(c));
    stops[quoting == Quoting::basic ? '"' : '\''] = true;
    if (quoting == Quoting::basic) stops['\\'] = true;
    return stops;
}

constexpr std::array<bool, 256> basic_stops = make_stops(Quoting::basic);
constexpr std::array<bool, 256> literal_stops = make_stops(Quoting::literal);

class StringScanner {
public:
    StringScanner(std::string_view text, std::size_t pos, Quoting quoting, Lines lines, std::string& buffer)
        : text_(text), start_(pos), quoting_(quoting), lines_(lines), buffer_(buffer), buffer_start_(buffer.size()) {}

    Scan<StringScan> scan() {
        const std::size_t delimiter_length = lines_ == Lines::multiple ? 3 : 1;
        pos_ = start_ + delimiter_length;
        if (lines_ == Lines::multiple) skip_first_line_end();
        run_start_ = pos_;
        const std::array<bool, 256>& stops = quoting_ == Quoting::basic ? basic_stops : literal_stops;
        const char delimiter = quoting_ == Quoting::basic ? '"' : '\'';
        while (true) {
            skip_plain_run(delimiter);
            if (pos_ + 8 <= text_.size() && !stops[static_cast<unsigned char>(text_[pos_])]) {
                // A tab stopped the step: read on eight bytes at a time after it.
                ++pos_;
                continue;
            }
            while (pos_ < text_.size() && !stops[static_cast<unsigned char>(text_[pos_])]) ++pos_;
            if (pos_ >= text_.size()) return refuse_at(text_.size());
            const char c = text_[pos_];
            if (c == delimiter) {
                if (lines_ == Lines::single) return finish(pos_, pos_ + 1);
                const std::size_t quotes = count_delimiters(delimiter);
                if (quotes >= 3) {
                    // Up to two quotes just before the closing three belong to the content.
                    const std::size_t taken = quotes > 5 ? 5 : quotes;
                    return finish(pos_ + taken - 3, pos_ + taken);
                }
                pos_ += quotes;
            } else if (c == '\\') {
                const Scan<void> escape = decode_escape();
                if (!escape) return std::unexpected(escape.error());
            } else if (c == '\n' && lines_ == Lines::multiple) {
                ++pos_;
            } else if (c == '\r' && lines_ == Lines::multiple && char_at(text_, pos_ + 1) == '\n') {
                // CR LF is read as LF.
                flush_run(pos_);
                buffer_.push_back('\n');
                pos_ += 2;
                run_start_ = pos_;
            } else {
                return refuse_at(pos_);
            }
        }
    }

private:
    // Many bytes at a time up to the first byte that may end the run (a tab stops this step
    // too, and the caller steps over it).
    void skip_plain_run(char delimiter) {
        pos_ = skip_to_string_stop(text_, pos_, delimiter, quoting_ == Quoting::basic);
    }

    void skip_first_line_end() {
        if (char_at(text_, pos_) == '\n') {
            ++pos_;
        } else if (char_at(text_, pos_) == '\r' && char_at(text_, pos_ + 1) == '\n') {
            pos_ += 2;
        }
    }

    std::size_t count_delimiters(char delimiter) const {
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] == delimiter) ++end;
        return end - pos_;
    }

    // Moves the ordinary characters since the last decoded piece into the buffer.
    void flush_run(std::size_t end) {
        decoded_ = true;
        buffer_.append(text_.substr(run_start_, end - run_start_));
    }

    Scan<StringScan> finish(std::size_t content_end, std::size_t end) {
        StringScan result{.end = end};
        if (!decoded_) {
            result.decoded_in = DecodedIn::source;
            result.source = slice(text_, run_start_, content_end);
        } else {
            flush_run(content_end);
            result.decoded_in = DecodedIn::buffer;
            result.buffer_start = buffer_start_;
        }
        return result;
    }

    Scan<void> decode_escape() {
        const std::size_t backslash = pos_;
        flush_run(backslash);
        const char code = char_at(text_, backslash + 1);
        char simple = 0;
        switch (code) {
            case 'b': simple = '\b'; break;
            case 't': simple = '\t'; break;
            case 'n': simple = '\n'; break;
            case 'f': simple = '\f'; break;
            case 'r': simple = '\r'; break;
            case 'e': simple = '\x1B'; break;
            case '"': simple = '"'; break;
            case '\\': simple = '\\'; break;
            case 'x': return decode_code_point(backslash, 2);
            case 'u': return decode_code_point(backslash, 4);
            case 'U': return decode_code_point(backslash, 8);
            default:
                if (lines_ == Lines::multiple) return skip_escaped_line_end(backslash);
                return refuse_at(backslash);
        }
        buffer_.push_back(simple);
        pos_ = backslash + 2;
        run_start_ = pos_;
        return {};
    }

    Scan<void> decode_code_point(std::size_t backslash, std::size_t digits) {
        char32_t code_point = 0;
        for (std::size_t i = 0; i < digits; ++i) {
            const int digit = hex_digit_value(char_at(text_, backslash + 2 + i));
            if (digit < 0) return refuse_at(backslash);
            code_point = code_point * 16 + static_cast<char32_t>(digit);
        }
        if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return refuse_at(backslash);
        append_utf8(buffer_, code_point);
        pos_ = backslash + 2 + digits;
        run_start_ = pos_;
        return {};
    }

    // A backslash that ends a line drops itself, the line end and all blank space and line
    // ends after it.
    Scan<void> skip_escaped_line_end(std::size_t backslash) {
        std::size_t i = backslash + 1;
        while (is_blank(char_at(text_, i))) ++i;
        if (!at_line_end(i)) return refuse_at(backslash);
        while (i < text_.size()) {
            if (is_blank(text_[i]) || text_[i] == '\n') {
                ++i;
            } else if (text_[i] == '\r' && char_at(text_, i + 1) == '\n') {
                i += 2;
            } else {
                break;
            }
        }
        pos_ = i;
        run_start_ = i;
        return {};
    }

    bool at_line_end(std::size_t i) const {
        return char_at(text_, i) == '\n' || (char_at(text_, i) == '\r' && char_at(text_, i + 1) == '\n');
    }

    std::string_view text_;
    std::size_t start_;
    Quoting quoting_;
    Lines lines_;
    std::string& buffer_;
    std::size_t buffer_start_;
    std::size_t pos_ = 0;
    std::size_t run_start_ = 0;
    bool decoded_ = false;
};

// The end of the run of ordinary characters of a one-line string from `pos`: the first byte
// that is a stop of `quoting`, or the end of the text.
std::size_t skip_one_line_run(std::string_view text, std::size_t pos, Quoting quoting) {
    const char delimiter = quoting == Quoting::basic ? '"' : '\'';
    pos = skip_to_string_stop(text, pos, delimiter, quoting == Quoting::basic);
    const std::array<bool, 256>& stops = quoting == Quoting::basic ? basic_stops : literal_stops;
    while (pos < text.size() && !stops[static_cast<unsigned char>(text[pos])]) ++pos;
    return pos;
}

// Whether the one-line string at `pos` holds no escapes or tabs, the common case: its text is
// then the slice up to `stop`, the closing quote. Else the full scanner reads the string.
bool is_plain_one_line(std::string_view text, std::size_t pos, Quoting quoting, std::size_t& stop) {
    stop = skip_one_line_run(text, pos + 1, quoting);
    const char delimiter = quoting == Quoting::basic ? '"' : '\'';
    return stop < text.size() && text[stop] == delimiter;
}

}  // namespace

Scan<StringScan> scan_decoded_toml_string(std::string_view text, std::size_t pos, MultiLineStrings multi_line,
                                          std::string& buffer) {
    const char quote = text[pos];
    const Quoting quoting = quote == '"' ? Quoting::basic : Quoting::literal;
    const bool tripled = multi_line == MultiLineStrings::allowed && char_at(text, pos + 1) == quote &&
                         char_at(text, pos + 2) == quote;
    std::size_t stop = 0;
    if (!tripled && is_plain_one_line(text, pos, quoting, stop)) {
        // A tab, or the last bytes of the text, ended the fast scan early.
        return Scan<StringScan>(std::in_place, stop + 1, DecodedIn::source, slice(text, pos + 1, stop),
                                std::size_t{0});
    }
    StringScanner scanner(text, pos, quoting, tripled ? Lines::multiple : Lines::single, buffer);
    return scanner.scan();
}

}  // namespace vellumtide::toml_detail
