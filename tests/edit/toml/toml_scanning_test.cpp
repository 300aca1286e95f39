// The many-bytes-at-a-time scans of keys, strings, comments and blank space agree with the
// rules for single bytes, whatever byte stops them and wherever it lies in a block or word.
#include <gtest/gtest.h>

#include <string>

#include "edit/toml/toml_characters.hpp"
#include "edit/toml/toml_document.hpp"
#include "edit/toml/toml_string.hpp"

namespace vellumtide {
namespace {

using namespace toml_detail;

// Texts of `length` copies of `filler` with `byte` at `position`.
std::string with_byte_at(char filler, std::size_t length, std::size_t position, char byte) {
    std::string text(length, filler);
    text[position] = byte;
    return text;
}

TEST(TomlScanning, BareKeysEndAtTheFirstByteThatIsNoKeyCharacter) {
    constexpr std::size_t length = 27;  // a block of sixteen, a word of eight and a tail
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        for (std::size_t position = 0; position < length; ++position) {
            const std::string text = with_byte_at('k', length, position, byte);
            const std::size_t expected = is_bare_key_character(byte) ? length : position;
            ASSERT_EQ(skip_bare_key(text, 0), expected) << "byte " << value << " at " << position;
        }
    }
}

struct StringKindCase {
    const char* description;
    char quote;
};

// One byte placed in the content of a string: its value, where it is, and the content.
struct PlacedByte {
    int value;
    char byte;
    std::size_t position;
    std::string content;
};

// Calls `check` for every byte at every place of a string's content of 27 bytes (a block of
// sixteen, a word of eight and a tail), but a backslash in a basic string: escapes have cases of
// their own.
template <class Check>
void for_every_byte_in_every_place(const StringKindCase& kind, Check check) {
    constexpr std::size_t length = 27;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        if (kind.quote == '"' && byte == '\\') continue;
        for (std::size_t position = 0; position < length; ++position) {
            check(PlacedByte{value, byte, position, with_byte_at('s', length, position, byte)});
        }
    }
}

std::string where(const StringKindCase& kind, const PlacedByte& placed) {
    return std::string(kind.description) + ", byte " + std::to_string(placed.value) + " at " +
           std::to_string(placed.position);
}

std::string_view decoded_text(const StringScan& scanned, const std::string& buffer) {
    return scanned.decoded_in == DecodedIn::source ? scanned.source
                                                   : std::string_view(buffer).substr(scanned.buffer_start);
}

// Every byte inside a one-line string of each kind: a quote ends it, a backslash starts an
// escape (basic only), a control character other than tab is refused, anything else is content.
TEST(TomlScanning, OneLineStringsStopAtEveryKindOfByteInEveryPlace) {
    for (const StringKindCase& kind : {StringKindCase{"basic string", '"'}, StringKindCase{"literal string", '\''}}) {
        for_every_byte_in_every_place(kind, [&kind](const PlacedByte& placed) {
            const std::string text = std::string(1, kind.quote) + placed.content + kind.quote;
            std::string buffer;
            const Scan<StringScan> scanned = scan_toml_string(text, 0, MultiLineStrings::refused, buffer);
            if (placed.byte == kind.quote) {
                ASSERT_TRUE(scanned.has_value()) << where(kind, placed);
                EXPECT_EQ(scanned->end, placed.position + 2) << where(kind, placed);
                EXPECT_EQ(scanned->source, placed.content.substr(0, placed.position)) << where(kind, placed);
            } else if (is_forbidden_control(placed.byte)) {
                ASSERT_FALSE(scanned.has_value()) << where(kind, placed);
                EXPECT_EQ(scanned.error(), placed.position + 1) << where(kind, placed);
            } else {
                ASSERT_TRUE(scanned.has_value()) << where(kind, placed);
                EXPECT_EQ(scanned->end, text.size()) << where(kind, placed);
                EXPECT_EQ(decoded_text(*scanned, buffer), placed.content) << where(kind, placed);
            }
        });
    }
}

// Every byte inside a multi-line string of each kind: a line end or a lone quote is content, any
// other control character but tab is refused, and a backslash starts an escape (basic only).
TEST(TomlScanning, MultiLineStringsStopAtEveryKindOfByteInEveryPlace) {
    for (const StringKindCase& kind :
         {StringKindCase{"multi-line basic string", '"'}, StringKindCase{"multi-line literal string", '\''}}) {
        const std::string quotes(3, kind.quote);
        for_every_byte_in_every_place(kind, [&kind, &quotes](const PlacedByte& placed) {
            const std::string text = quotes + placed.content + quotes;
            std::string buffer;
            const Scan<StringScan> scanned = scan_toml_string(text, 0, MultiLineStrings::allowed, buffer);
            if (is_forbidden_control(placed.byte) && placed.byte != '\n') {
                ASSERT_FALSE(scanned.has_value()) << where(kind, placed);
                EXPECT_EQ(scanned.error(), placed.position + 3) << where(kind, placed);
                return;
            }
            ASSERT_TRUE(scanned.has_value()) << where(kind, placed);
            EXPECT_EQ(scanned->end, text.size()) << where(kind, placed);
            // A line end right after the opening quotes is trimmed.
            const bool trimmed = placed.byte == '\n' && placed.position == 0;
            EXPECT_EQ(decoded_text(*scanned, buffer), trimmed ? placed.content.substr(1) : placed.content)
                << where(kind, placed);
        });
    }
}

// Blank space and comments between the parts of a line, with the byte that ends them in every
// place of a word.
TEST(TomlScanning, BlanksAndCommentsEndAtTheirFirstOtherByte) {
    constexpr std::size_t length = 19;
    for (std::size_t position = 0; position < length; ++position) {
        const std::string blanks = with_byte_at(' ', length, position, '\t');
        EXPECT_EQ(skip_blanks(blanks + "x", 0), length) << "tab at " << position;
        EXPECT_EQ(skip_blanks(with_byte_at(' ', length, position, 'x'), 0), position) << "x at " << position;
        for (const char stop : {'\0', '\x01', '\x1F', '\x7F'}) {
            const std::string text = "a = 1 #" + with_byte_at('c', length, position, stop) + "\n";
            EXPECT_FALSE(parse_toml_document(text).has_value()) << "control " << int(stop) << " at " << position;
        }
        const std::string tabbed = "a = 1 #" + with_byte_at('c', length, position, '\t') + "\n";
        EXPECT_TRUE(parse_toml_document(tabbed).has_value()) << "tab at " << position;
    }
}

}  // namespace
}  // namespace vellumtide
