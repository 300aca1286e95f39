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

struct OneLineStringCase {
    const char* description;
    char quote;
};

// Every byte inside a one-line string of each kind: a quote ends it, a backslash starts an
// escape (basic only), a control character other than tab is refused, anything else is content.
TEST(TomlScanning, OneLineStringsStopAtEveryKindOfByteInEveryPlace) {
    const OneLineStringCase cases[] = {
        {"basic string", '"'},
        {"literal string", '\''},
    };
    constexpr std::size_t length = 27;  // after the quote: a block of sixteen, a word of eight and a tail
    for (const OneLineStringCase& c : cases) {
        for (int value = 0; value < 256; ++value) {
            const char byte = static_cast<char>(value);
            if (c.quote == '"' && byte == '\\') continue;  // escapes have cases of their own
            for (std::size_t position = 0; position < length; ++position) {
                const std::string content = with_byte_at('s', length, position, byte);
                const std::string text = std::string(1, c.quote) + content + c.quote;
                std::string buffer;
                const Scan<StringScan> scanned = scan_toml_string(text, 0, MultiLineStrings::refused, buffer);
                const std::string where =
                    std::string(c.description) + ", byte " + std::to_string(value) + " at " + std::to_string(position);
                if (byte == c.quote) {
                    ASSERT_TRUE(scanned.has_value()) << where;
                    EXPECT_EQ(scanned->end, position + 2) << where;
                    EXPECT_EQ(scanned->source, content.substr(0, position)) << where;
                } else if (is_forbidden_control(byte)) {
                    ASSERT_FALSE(scanned.has_value()) << where;
                    EXPECT_EQ(scanned.error(), position + 1) << where;
                } else {
                    ASSERT_TRUE(scanned.has_value()) << where;
                    EXPECT_EQ(scanned->end, text.size()) << where;
                    const std::string_view decoded = scanned->decoded_in == DecodedIn::source
                                                         ? scanned->source
                                                         : std::string_view(buffer).substr(scanned->buffer_start);
                    EXPECT_EQ(decoded, content) << where;
                }
            }
        }
    }
}

// Every byte inside a multi-line string of each kind: a line end or a lone quote is content, any
// other control character but tab is refused, and a backslash starts an escape (basic only).
TEST(TomlScanning, MultiLineStringsStopAtEveryKindOfByteInEveryPlace) {
    const OneLineStringCase cases[] = {
        {"multi-line basic string", '"'},
        {"multi-line literal string", '\''},
    };
    constexpr std::size_t length = 27;  // after the quotes: a block of sixteen, a word of eight and a tail
    for (const OneLineStringCase& c : cases) {
        const std::string quotes(3, c.quote);
        for (int value = 0; value < 256; ++value) {
            const char byte = static_cast<char>(value);
            if (c.quote == '"' && byte == '\\') continue;
            for (std::size_t position = 0; position < length; ++position) {
                const std::string content = with_byte_at('s', length, position, byte);
                const std::string text = quotes + content + quotes;
                std::string buffer;
                const Scan<StringScan> scanned = scan_toml_string(text, 0, MultiLineStrings::allowed, buffer);
                const std::string where =
                    std::string(c.description) + ", byte " + std::to_string(value) + " at " + std::to_string(position);
                if (is_forbidden_control(byte) && byte != '\n') {
                    ASSERT_FALSE(scanned.has_value()) << where;
                    EXPECT_EQ(scanned.error(), position + 3) << where;
                    continue;
                }
                ASSERT_TRUE(scanned.has_value()) << where;
                EXPECT_EQ(scanned->end, text.size()) << where;
                const std::string_view decoded = scanned->decoded_in == DecodedIn::source
                                                     ? scanned->source
                                                     : std::string_view(buffer).substr(scanned->buffer_start);
                // A line end right after the opening quotes is trimmed.
                const std::string expected = byte == '\n' && position == 0 ? content.substr(1) : content;
                EXPECT_EQ(decoded, expected) << where;
            }
        }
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
