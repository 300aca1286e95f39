// JSON string literals for new member names.
#include "edit/json/json_quote.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "edit/json/json_parser.hpp"

namespace vellumtide {
namespace {

struct QuoteCase {
    const char* description;
    std::string text;
    std::string quoted;
    friend void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.description; }
};

class QuoteTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, QuotesAndReadsBack) {
    const QuoteCase& c = GetParam();
    const std::string quoted = quote_json_string(c.text);
    EXPECT_EQ(quoted, c.quoted) << c.description;
    // What we write must read back as the same text.
    const Result<JsonDocument> document = parse_json_document(quoted, CommentsAllowed::no);
    // Must hold before the root is dereferenced below.
    ASSERT_TRUE(document) << c.description;
    EXPECT_EQ(document->root()->string(), c.text) << c.description;
}

INSTANTIATE_TEST_SUITE_P(
    Quote, QuoteTest,
    ::testing::Values(QuoteCase{"plain text", "name", "\"name\""},
                      QuoteCase{"empty text", "", "\"\""},
                      QuoteCase{"quotation mark and backslash", "a\"b\\c", R"("a\"b\\c")"},
                      QuoteCase{"the short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
                      QuoteCase{"other control characters in lower-case hex", std::string("\0\x01\x1F\x0B", 4),
                                R"("\u0000\u0001\u001f\u000b")"},
                      QuoteCase{"solidus and DEL unchanged", "a/b\x7F", "\"a/b\x7F\""},
                      QuoteCase{"non-ASCII unchanged", "\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vellumtide
