// UTF-16 decoding and conversion to and from UTF-8.
#include "windows/utf16.hpp"

#include "edit/utf8.hpp"

namespace vellumtide {
namespace {

// Converts between UTF-16 and UTF-8 one character at a time. Towards UTF-8, decode_utf16 reads a
// character and says how many units it took, and a policy decides whether an unpaired surrogate
// ends the conversion or becomes U+FFFD. Towards UTF-16, each sequence is measured first and only
// then decoded, so the decoder does no checking of its own. No state is kept between calls.
constexpr char32_t replacement_character = U'\uFFFD';

[[nodiscard]] constexpr bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
[[nodiscard]] constexpr bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Largest UTF-8 growth per UTF-16 unit: a BMP character takes 3 bytes for 1 unit.
constexpr std::size_t utf8_bytes_per_unit = 3;

enum class SurrogatePolicy { refuse, replace };

// Returns nothing only under refuse; under replace the decoder has already put U+FFFD in
// code_point, so it is appended like any other character.
std::optional<std::string> convert_to_utf8(std::u16string_view text, SurrogatePolicy policy) {
    std::string out;
    // Enough for pairs too: two units reserve 6 bytes and need 4.
    out.reserve(text.size() * utf8_bytes_per_unit);
    std::size_t index = 0;
    while (index < text.size()) {
        const Utf16Character character = decode_utf16(text, index);
        if (character.form == Utf16Form::unpaired_surrogate && policy == SurrogatePolicy::refuse) {
            return std::nullopt;
        }
        append_utf8(out, character.code_point);
        index += character.length;
    }
    return out;
}

// Decodes one well-formed UTF-8 sequence of `length` bytes at the start of `text`.
char32_t decode_utf8_sequence(std::string_view text, std::size_t length) {
    // The step through unsigned char stops sign extension where char is signed; 0xE2 would
    // otherwise become 0xFFFFFFE2.
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    if (length == 1) return byte(0);
    if (length == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    // Example: E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
    if (length == 3) return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
}

void append_utf16(std::u16string& out, char32_t code_point) {
    if (code_point < 0x10000) {
        out.push_back(static_cast<char16_t>(code_point));
        return;
    }
    // Example: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200
    // give DE00.
    const char32_t offset = code_point - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
}

}  // namespace

Utf16Character decode_utf16(std::u16string_view text, std::size_t index) {
    const char16_t unit = text[index];
    // The bounds test comes before the read of the next unit, so a high surrogate at the end of
    // the text counts as unpaired.
    if (is_high_surrogate(unit) && index + 1 < text.size() && is_low_surrogate(text[index + 1])) {
        const char32_t code_point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                    (static_cast<char32_t>(text[index + 1]) - 0xDC00);
        return {code_point, 2, Utf16Form::scalar_value};
    }
    // Length 1 leaves the following unit to be decoded on its own: D800 0041 yields U+FFFD, then
    // A.
    if (is_high_surrogate(unit) || is_low_surrogate(unit)) return {replacement_character, 1, Utf16Form::unpaired_surrogate};
    return {unit, 1, Utf16Form::scalar_value};
}

std::optional<std::string> utf16_to_utf8(std::u16string_view text) {
    return convert_to_utf8(text, SurrogatePolicy::refuse);
}

std::string utf16_to_utf8_lossy(std::u16string_view text) {
    // The optional always holds a value here, since only refuse returns nothing.
    return *convert_to_utf8(text, SurrogatePolicy::replace);
}

std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes; a 4-byte sequence becomes 2 units.
    out.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const std::size_t length = utf8_sequence_length(text.substr(index));
        if (length == 0) return std::nullopt;
        append_utf16(out, decode_utf8_sequence(text.substr(index), length));
        index += length;
    }
    return out;
}

}  // namespace vellumtide
