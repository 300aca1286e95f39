// UTF-8 validation, boundaries and counting.
#include "edit/utf8.hpp"

#include <algorithm>
#include <optional>

#include "edit/byte_words.hpp"
#include "edit/parallel_parts.hpp"

namespace vellumtide {
namespace {

// Length of the valid prefix of a sequence that starts at `text[0]`: the whole sequence when it
// is well-formed, else the maximal subpart that could still have begun a valid sequence (at least 1).
struct SequenceCheck {
    std::size_t length;
    bool valid;
};

SequenceCheck check_sequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, true};
    std::size_t expected = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false};
    }
    for (std::size_t i = 1; i < expected; ++i) {
        if (i >= text.size()) return {i, false};
        const unsigned char next = byte(i);
        const unsigned char min = i == 1 ? low : 0x80;
        const unsigned char max = i == 1 ? high : 0xBF;
        if (next < min || next > max) return {i, false};
    }
    return {expected, true};
}

// True when none of the eight bytes at `at` has its high bit set.
bool eight_ascii_bytes(std::string_view text, std::size_t at) {
    return byte_words::all_ascii(byte_words::load(text.data() + at));
}

// The same for the 32 bytes at `at`, tested together.
bool thirty_two_ascii_bytes(std::string_view text, std::size_t at) {
    const char* bytes = text.data() + at;
    return byte_words::all_ascii(byte_words::load(bytes) | byte_words::load(bytes + 8) |
                                 byte_words::load(bytes + 16) | byte_words::load(bytes + 24));
}

// The check of a text that starts and ends at character starts (or at its own ends).
bool is_valid_utf8_run(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        // Fast paths over ASCII runs, 32 and eight bytes at a time.
        if (i + 32 <= text.size() && thirty_two_ascii_bytes(text, i)) {
            i += 32;
            continue;
        }
        if (i + 8 <= text.size() && eight_ascii_bytes(text, i)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const SequenceCheck check = check_sequence(text.substr(i));
        if (!check.valid) return false;
        i += check.length;
    }
    return true;
}

// The first character start at or after `offset`, or none when four continuation bytes follow
// each other there, which no well-formed text holds.
std::optional<std::size_t> character_start_from(std::string_view text, std::size_t offset) {
    for (std::size_t at = offset; at < offset + 4; ++at) {
        if (at == 0 || at >= text.size() || !is_utf8_continuation(static_cast<unsigned char>(text[at]))) {
            return std::min(at, text.size());
        }
    }
    return std::nullopt;
}

}  // namespace

// A large text is checked in parts at the same time, each from the first character start of
// its range to the first one of the next: the parts then hold whole sequences. A small text is
// one part, the whole of it.
bool is_valid_utf8(std::string_view text) {
    const PartOutcome outcome = run_in_parts(text.size(), [text](std::size_t offset, std::size_t length) {
        const std::optional<std::size_t> begin = character_start_from(text, offset);
        const std::optional<std::size_t> end = character_start_from(text, offset + length);
        if (!begin || !end) return PartOutcome::failed;
        return is_valid_utf8_run(text.substr(*begin, *end - *begin)) ? PartOutcome::complete : PartOutcome::failed;
    });
    return outcome == PartOutcome::complete;
}

std::size_t utf8_sequence_length(std::string_view text) {
    if (text.empty()) return 0;
    const SequenceCheck check = check_sequence(text);
    return check.valid ? check.length : 0;
}

bool is_character_boundary(std::string_view text, std::size_t offset) {
    if (offset == 0 || offset == text.size()) return true;
    if (offset > text.size()) return false;
    return !is_utf8_continuation(static_cast<unsigned char>(text[offset]));
}

std::uint64_t count_scalar_values(std::string_view text) {
    return static_cast<std::uint64_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return !is_utf8_continuation(static_cast<unsigned char>(c));
    }));
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

std::string replace_invalid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const SequenceCheck check = check_sequence(text.substr(i));
        if (check.valid) {
            out.append(text.substr(i, check.length));
        } else {
            append_utf8(out, U'\uFFFD');
        }
        i += check.length;
    }
    return out;
}

}  // namespace vellumtide
