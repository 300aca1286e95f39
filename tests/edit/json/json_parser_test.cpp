// Reading JSON and JSONC: accepted texts with their trees, refused texts with their positions.
#include "edit/json/json_parser.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <string_view>

#include "edit/json/json_test_support.hpp"

namespace vellumtide {
namespace {

using testing::render_json;

// Pins down which texts the whole-text reader accepts, with what tree, and at which line and
// column it refuses the others. Two tables drive parameterized tests, one comparing rendered trees
// and one comparing error positions, and each case reads its own text. The single tests after them
// cover what a table shows badly: bytes that are not UTF-8, the lifetime of decoded strings, large
// trees, and handing the memory of one document to the next reading.
struct AcceptedCase {
    const char* description;
    std::string text;
    CommentsAllowed comments;
    std::string tree;  // empty: no root
    friend void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.description; }
};

class AcceptedTest : public ::testing::TestWithParam<AcceptedCase> {};

// Reading succeeds even when the text holds no value, so success and the presence of a root are
// separate questions here.
TEST_P(AcceptedTest, ReadsTheTree) {
    const AcceptedCase& c = GetParam();
    const Result<JsonDocument> document = parse_json_document(c.text, c.comments);
    // The streamed operands are evaluated only when the assertion fails, so the error is not
    // touched after a successful reading.
    ASSERT_TRUE(document) << c.description << ": refused at " << document.error().line << ":"
                          << document.error().column;
    // The root is tested before it is rendered, because blank or comment-only texts give a
    // document without one; those cases compare as an empty string.
    const std::optional<JsonValue> root = document->root();
    EXPECT_EQ(root ? render_json(*root) : "", c.tree) << c.description;
}

constexpr CommentsAllowed json = CommentsAllowed::no;
constexpr CommentsAllowed jsonc = CommentsAllowed::yes;

// Ranges count bytes from 0 and exclude their end. In {"a" : [true,null] } the member runs from
// the quote at 1 to 18, just past the bracket at 17, which leaves out the space and the closing
// brace. String ranges include both quotes, so "x" after two spaces is 2-5 while its content is
// one byte. The case with an escaped NUL gives its expected text a length of 10, since a plain
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Parser, AcceptedTest,
    ::testing::Values(
        AcceptedCase{"empty text has no root", "", json, ""},
        AcceptedCase{"blank space only has no root", " \t\r\n ", json, ""},
        AcceptedCase{"a line comment only, as jsonc", "// nothing here", jsonc, ""},
        AcceptedCase{"block and line comments only", "/* a */\n// b\n", jsonc, ""},
        AcceptedCase{"empty object", "{}", json, "{0-2}"},
        AcceptedCase{"root range excludes blank space", "  [1, 2] \n", json, "[2-8 n3-4(1) n6-7(2)]"},
        AcceptedCase{"member range runs from the name's quote to the value's end", "{\"a\" : [true,null] }", json,
                     "{0-20 \"a\"1-18:[7-18 true null]}"},
        AcceptedCase{"nested objects", "{\"a\":{\"b\":false}}", json, "{0-17 \"a\"1-16:{5-16 \"b\"6-15:false}}"},
        AcceptedCase{"numbers keep their source text", "[-0, 0.5e+10, 1E5, -12.0e-3]", json,
                     "[0-28 n1-3(-0) n5-12(0.5e+10) n14-17(1E5) n19-27(-12.0e-3)]"},
        AcceptedCase{"lone scalar roots", "  \"x\"  ", json, "s2-5(x)"},
        AcceptedCase{"every simple escape", R"(["\"\\\/\b\f\n\r\t"])", json, "[0-20 s1-19(\"\\/\b\f\n\r\t)]"},
        AcceptedCase{"escaped name decodes", R"({"a\u0041": 1})", json, "{0-14 \"aA\"1-13:n12-13(1)}"},
        AcceptedCase{"surrogate pair decodes to one character", R"("\ud83d\uDE00")", json,
                     "s0-14(\xF0\x9F\x98\x80)"},
        AcceptedCase{"escaped NUL is content", R"("a\u0000b")", json, std::string("s0-10(a\0b)", 10)},
        AcceptedCase{"DEL and non-ASCII are plain content", "\"\x7F\xC3\xA9\xE2\x82\xAC\"", json,
                     "s0-8(\x7F\xC3\xA9\xE2\x82\xAC)"},
        AcceptedCase{"comments between every token, as jsonc", "/*x*/{/*a*/\"a\"/*b*/:/*c*/1/*d*/}//e", jsonc,
                     "{5-32 \"a\"11-26:n25-26(1)}"},
        AcceptedCase{"a line comment ends at a carriage return", "{\"a\": 1 // c\r, \"b\": 2}", jsonc,
                     "{0-22 \"a\"1-7:n6-7(1) \"b\"15-21:n20-21(2)}"},
        AcceptedCase{"a tab inside a comment is fine", "/*\t*/{}//\t", jsonc, "{5-7}"},
        AcceptedCase{"a comment after the root", "[1] /* end */", jsonc, "[0-3 n1-2(1)]"},
        AcceptedCase{"a string that looks like a comment", "[\"// no\", \"/* no */\"]", json,
                     "[0-21 s1-8(// no) s10-20(/* no */)]"},
        AcceptedCase{"duplicate names are kept in order", "{\"a\":1,\"a\":2}", json,
                     "{0-13 \"a\"1-6:n5-6(1) \"a\"7-12:n11-12(2)}"},
        AcceptedCase{"empty name", "{\"\":[]}", json, "{0-7 \"\"1-6:[4-6]}"},
        AcceptedCase{"a line comment without a line end closes the text", "{} // c", jsonc, "{0-2}"},
        AcceptedCase{"a control byte inside a block comment", "/*\x01\x1F*/[]", jsonc, "[6-8]"},
        AcceptedCase{"CR LF line ends", "{\r\n  \"a\": 1\r\n}\r\n", json, "{0-14 \"a\"5-11:n10-11(1)}"}),
    [](const auto& info) { return std::to_string(info.index); });

// Line and column both start at 1. Columns count characters and not bytes: in the case with a
// two-byte é inside a string, the stray x sits at byte offset 7, yet its column is 7 and not 8. A
// text that ends too early is refused one column past its last character, so the five characters
// of {"a": give column 6.
struct RefusedCase {
    const char* description;
    std::string text;
    CommentsAllowed comments;
    std::uint64_t line;
    std::uint64_t column;
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.description; }
};

class RefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// Every refusal must carry the same message, kind and input, so the position is the only thing
// that tells one syntax problem from another.
TEST_P(RefusedTest, ReportsThePosition) {
    const RefusedCase& c = GetParam();
    const Result<JsonDocument> document = parse_json_document(c.text, c.comments);
    // The error is read only after this assertion, since a successful reading has no error to
    // inspect.
    ASSERT_FALSE(document) << c.description;
    const EditError& error = document.error();
    EXPECT_EQ(error.message, Message("invalid JSON syntax")) << c.description;
    EXPECT_EQ(error.kind, ErrorKind::positioned) << c.description;
    EXPECT_EQ(error.input, ErrorInput::configuration) << c.description;
    EXPECT_EQ(error.line, c.line) << c.description;
    EXPECT_EQ(error.column, c.column) << c.description;
}

// The position depends on the kind of problem. A bad escape is reported at its backslash, an
// unterminated string at its opening quote and an unterminated block comment at its first slash. A
// trailing comma is reported at the closing bracket after it: in {"a": 1,} that is column 9, not
// the comma at 8. A truncated keyword is reported at its first letter, but in [truex] the keyword
// is complete and the extra x at column 6 is refused. Likewise 01 reads a whole number 0 and fails
// at the digit after it.
INSTANTIATE_TEST_SUITE_P(
    Parser, RefusedTest,
    ::testing::Values(
        // Structure.
        RefusedCase{"trailing comma in an object", "{\"a\": 1,}", json, 1, 9},
        RefusedCase{"trailing comma in an object, jsonc too", "{\"a\": 1,}", jsonc, 1, 9},
        RefusedCase{"trailing comma in an array", "[1,]", json, 1, 4},
        RefusedCase{"trailing comma in an array, jsonc too", "[1, /* c */]", jsonc, 1, 12},
        RefusedCase{"leading comma", "[,1]", json, 1, 2},
        RefusedCase{"double comma", "{\"a\":1,,\"b\":2}", json, 1, 8},
        RefusedCase{"missing comma in an array", "[1 2]", json, 1, 4},
        RefusedCase{"missing comma in an object", "{\"a\":1 \"b\":2}", json, 1, 8},
        RefusedCase{"missing colon", "{\"a\" 1}", json, 1, 6},
        RefusedCase{"single-quoted name", "{'a': 1}", json, 1, 2},
        RefusedCase{"unquoted name", "{a: 1}", json, 1, 2},
        RefusedCase{"number as name", "{1: 1}", json, 1, 2},
        RefusedCase{"mismatched close", "[1}", json, 1, 3},
        RefusedCase{"close without open", "]", json, 1, 1},
        RefusedCase{"extra close", "{\"a\":1}}", json, 1, 8},
        RefusedCase{"second root value", "{} {}", json, 1, 4},
        RefusedCase{"stray character after the root", "{\"a\": 1} x", json, 1, 10},
        RefusedCase{"unclosed array ends at the end", "[1,\n[", json, 2, 2},
        RefusedCase{"unclosed object after a colon", "{\"a\":", json, 1, 6},
        RefusedCase{"unclosed object after a name", "{\"a\"", json, 1, 5},
        RefusedCase{"position on a later line", "{\n  \"a\": 1,\n  \"b\": ]\n}", json, 3, 8},
        RefusedCase{"columns count characters", "[\"\xC3\xA9\", x]", json, 1, 7},
        RefusedCase{"CR LF lines count once", "{\r\n\"a\":1,\r\n}", json, 3, 1},
        // Numbers and keywords.
        RefusedCase{"hexadecimal number", "0x1F", json, 1, 2},
        RefusedCase{"leading plus", "+1", json, 1, 1},
        RefusedCase{"leading zero", "01", json, 1, 2},
        RefusedCase{"negative leading zero", "[-01]", json, 1, 4},
        RefusedCase{"fraction without digits", "1.", json, 1, 3},
        RefusedCase{"fraction without integer part", ".5", json, 1, 1},
        RefusedCase{"exponent without digits", "[1e+]", json, 1, 5},
        RefusedCase{"lone minus", "-", json, 1, 2},
        RefusedCase{"Infinity", "Infinity", json, 1, 1},
        RefusedCase{"negative Infinity", "-Infinity", json, 1, 2},
        RefusedCase{"NaN", "[NaN]", json, 1, 2},
        RefusedCase{"truncated keyword", "tru", json, 1, 1},
        RefusedCase{"capitalised keyword", "True", json, 1, 1},
        RefusedCase{"keyword with trailing letters", "[truex]", json, 1, 6},
        // Strings.
        RefusedCase{"unknown escape at its backslash", "[\"a\\x\"]", json, 1, 4},
        RefusedCase{"short unicode escape", "\"\\u12\"", json, 1, 2},
        RefusedCase{"non-hex unicode escape", "\"\\u12G4\"", json, 1, 2},
        RefusedCase{"lone high surrogate", "\"a\\ud800\"", json, 1, 3},
        RefusedCase{"high surrogate then a plain escape", "\"\\ud800\\u0041\"", json, 1, 2},
        RefusedCase{"lone low surrogate", "\"\\uDC00\"", json, 1, 2},
        RefusedCase{"surrogates in the wrong order", "\"\\uDE00\\uD83D\"", json, 1, 2},
        RefusedCase{"unterminated string at its quote", "[\"abc", json, 1, 2},
        RefusedCase{"backslash at the end", "\"abc\\", json, 1, 5},
        RefusedCase{"escaped control byte", "\"\\\t\"", json, 1, 2},
        // The strict byte rules.
        RefusedCase{"raw tab in a string", "[\"a\tb\"]", json, 1, 4},
        RefusedCase{"raw tab in a string, jsonc too", "\"a\tb\"", jsonc, 1, 3},
        RefusedCase{"raw line feed in a string", "\"a\nb\"", json, 1, 3},
        RefusedCase{"raw 0x1F in a name", "{\"\x1F\": 1}", json, 1, 3},
        RefusedCase{"raw control byte after an escape", "\"\\n\x01\"", json, 1, 4},
        RefusedCase{"form feed between members", "{\"a\": 1,\n\f\"b\": 2}", json, 2, 1},
        RefusedCase{"form feed after the root", "{}\f", json, 1, 3},
        RefusedCase{"vertical tab", "[1,\v2]", json, 1, 4},
        RefusedCase{"no-break space", "[\xC2\xA0" "1]", json, 1, 2},
        RefusedCase{"stray byte-order mark", "\xEF\xBB\xBF{}", json, 1, 1},
        RefusedCase{"byte-order mark after the root", "{}\xEF\xBB\xBF", json, 1, 3},
        RefusedCase{"NUL between tokens", std::string("[\0]", 3), json, 1, 2},
        RefusedCase{"an earlier problem wins over a later one", "[1,\f 2, ]", json, 1, 4},
        // Comments.
        RefusedCase{"line comment in json at its first slash", "{\"a\": 1 // c\n}", json, 1, 9},
        RefusedCase{"block comment in json", "/* c */ {}", json, 1, 1},
        RefusedCase{"unterminated block comment at its start", "{} /* c", jsonc, 1, 4},
        RefusedCase{"a lone slash", "{\"a\": 1 / 2}", jsonc, 1, 9},
        RefusedCase{"hash is no comment", "{} # c", jsonc, 1, 4},
        RefusedCase{"a lone slash at the end", "{}/", jsonc, 1, 3},
        RefusedCase{"a block comment is not closed by its own slash", "{} /*/", jsonc, 1, 4},
        RefusedCase{"DEL between tokens", "[\x7F]", json, 1, 2},
        RefusedCase{"a raw control byte in a comment-like string of json", "[\"//\x01\"]", json, 1, 5}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Parser, InvalidUtf8InsideAStringDoesNotBreakTheReader) {
    // The edit entry refuses such text before any editor sees it; reading it must still be safe.
    const std::string text = "[\"\xFF\xC3\", \"\xE2\x82\"]";
    // Success here fixes the division of work: the reader does not check string content for valid
    // UTF-8, so a caller that needs this must check it separately.
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    ASSERT_TRUE(document);
    // The bytes come back unchanged. The first string holds two of them between its quotes, hence
    // 1-5, and the truncated sequence in the second does not swallow its closing quote at offset
    // 10.
    EXPECT_EQ(render_json(*document->root()), "[0-12 s1-5(\xFF\xC3) s7-11(\xE2\x82)]");
    // The same byte outside a string cannot begin a token, so the text is refused.
    EXPECT_FALSE(parse_json_document("[\xFF]", CommentsAllowed::no));
}

TEST(Parser, EscapedStringsDecodeIndependently) {
    // Escaped and plain strings alternate, so decoding one must not leak into the neighbour that
    // needs no decoding.
    const std::string text = R"(["a\n", "plain", "\tb", "c\"d"])";
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    ASSERT_TRUE(document);
    std::vector<std::string> strings;
    // The elements yield views; emplace_back copies each into its own string, so this test does
    // not depend on how long the views last.
    for (const JsonValue element : document->root()->elements()) strings.emplace_back(element.string());
    EXPECT_EQ(strings, (std::vector<std::string>{"a\n", "plain", "\tb", "c\"d"}));
}

TEST(Parser, DecodedTextsStayValidWhileMoreAreDecoded) {
    // Escaped strings are decoded when first asked for; earlier views must survive later ones,
    // and asking again gives the same text.
    std::string text = "[";
    for (int i = 0; i < 2000; ++i) text += (i == 0 ? "\"\\u00e9" : ",\"\\t") + std::to_string(i) + "\"";
    text += "]";
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    ASSERT_TRUE(document);
    std::vector<std::string_view> views;
    // Only views are kept, without copies, so storage that moved while later strings were decoded
    // would leave the earlier ones dangling.
    for (const JsonValue element : document->root()->elements()) views.push_back(element.string());
    // The count is asserted first because views[0] below needs at least one element.
    ASSERT_EQ(views.size(), 2000U);
    EXPECT_EQ(views[0], "\xC3\xA9" "0");
    for (std::size_t i = 1; i < views.size(); ++i) {
        EXPECT_EQ(views[i], "\t" + std::to_string(i)) << "element " << i;
    }
    // Comparing addresses and not contents shows that a second request returns the stored text
    // instead of decoding it again into a new place.
    EXPECT_EQ((*document->root()->elements().begin()).string().data(), views[0].data());
}

TEST(Parser, ManyNodesSpanSeveralArenaBlocks) {
    std::string text = "[";
    // Each element is its own index in decimal, so a lost, repeated or reordered node shows up as
    // a wrong number.
    for (int i = 0; i < 20000; ++i) text += (i == 0 ? "" : ",") + std::to_string(i);
    text += "]";
    const Result<JsonDocument> document = parse_json_document(text, CommentsAllowed::no);
    ASSERT_TRUE(document);
    int expected = 0;
    for (const JsonValue element : document->root()->elements()) {
        // The assertion ends the test at the first mismatch; otherwise one lost node could report
        // a failure for every element after it.
        ASSERT_EQ(element.source(), std::to_string(expected)) << "element " << expected;
        ++expected;
    }
    // The loop alone would pass on a list that was cut short, so the final count is checked as
    // well.
    EXPECT_EQ(expected, 20000);
}

TEST(Parser, ReusedStorageHoldsOnlyTheNewTree) {
    // The editor reads the edited text into the memory of the first tree.
    std::string first = "[";
    for (int i = 0; i < 30000; ++i) first += (i == 0 ? "\"a\\n" : ",\"b\\t") + std::to_string(i) + "\"";
    first += "]";
    const std::string second = "{\"x\\u0041\": [true, \"\\/\"], \"y\": {}}";
    // Not const, because the document gives up its storage by move below.
    Result<JsonDocument> one = parse_json_document(first, CommentsAllowed::no);
    ASSERT_TRUE(one);
    // Once its storage is released, the first document is spent, and the test does not use it
    // again.
    Result<JsonDocument> two = parse_json_document(second, CommentsAllowed::no, std::move(*one).release_storage());
    ASSERT_TRUE(two);
    // Ranges refer to the second text, as if it had been read into fresh memory. The name takes
    // nine bytes with its quotes, 1 to 10, but decodes to the two characters xA. The string at
    // 19-23 is four bytes of source for a single slash.
    EXPECT_EQ(render_json(*two->root()), "{0-34 \"xA\"1-24:[12-24 true s19-23(/)] \"y\"26-33:{31-33}}");
    // Seven is the root, two for each of the two members, and the two array elements. Nodes left
    // over from the first tree would push the count far higher.
    EXPECT_EQ(two->node_count(), 7U);

    // And a larger text after a smaller one grows the kept memory.
    Result<JsonDocument> three = parse_json_document(first, CommentsAllowed::no, std::move(*two).release_storage());
    ASSERT_TRUE(three);
    // The array itself plus its 30000 elements.
    EXPECT_EQ(three->node_count(), 30001U);
    // Decoding must work in the reused memory too, with the text of this reading and not that of
    // an earlier one.
    EXPECT_EQ((*three->root()->elements().begin()).string(), "a\n0");
}

}  // namespace
}  // namespace vellumtide
