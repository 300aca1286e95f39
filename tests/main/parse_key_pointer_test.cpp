// Key pointer decoding: segments, escapes and refusals.
#include "main/parse_key_pointer.hpp"

#include <gtest/gtest.h>

namespace vellumtide {
namespace {

// Checks parse_key_pointer against a table of texts, each with its decoded segments or with
// nullopt for a refusal. A pointer must begin with a slash, each slash opens a segment that may be
// empty, and a tilde must be followed by 0 or 1.
struct PointerCase {
    const char* text;
    std::optional<KeyPointer> expected;
};

TEST(ParseKeyPointer, DecodesSegmentsAndRefusesBadEscapes) {
    // Escapes are decoded in one pass: "/~01" gives "~1", because the tilde made from "~0" does
    // not join the 1 after it.
    const PointerCase cases[] = {
        {"/", KeyPointer{""}},
        {"//", KeyPointer{"", ""}},
        {"/a/", KeyPointer{"a", ""}},
        {"/a//b", KeyPointer{"a", "", "b"}},
        {"/a/b", KeyPointer{"a", "b"}},
        {"/a~1b", KeyPointer{"a/b"}},
        {"/~0", KeyPointer{"~"}},
        {"/~01", KeyPointer{"~1"}},
        {"/~10", KeyPointer{"/0"}},
        {"/0", KeyPointer{"0"}},
        {"/-", KeyPointer{"-"}},
        {"/~0~1", KeyPointer{"~/"}},
        {"/~1~0/~00", KeyPointer{"/~", "~0"}},
        {"/a b/\t", KeyPointer{"a b", "\t"}},
        {"/caf\xC3\xA9/\xE2\x82\xAC", KeyPointer{"caf\xC3\xA9", "\xE2\x82\xAC"}},
        {"", std::nullopt},
        {"a", std::nullopt},
        {"a/b", std::nullopt},
        {"/~", std::nullopt},
        {"/a~", std::nullopt},
        {"/~2", std::nullopt},
        {"/~a", std::nullopt},
        {"/ok/~", std::nullopt},
        {"/~~0", std::nullopt},
        {"/~/a", std::nullopt},
    };
    for (const PointerCase& c : cases) {
        EXPECT_EQ(parse_key_pointer(c.text), c.expected) << "pointer: " << c.text;
    }
}

}  // namespace
}  // namespace vellumtide
