// Structural equality of JSON values.
#include "edit/json/json_equality.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "edit/json/json_parser.hpp"

namespace vellumtide {
namespace {

// Checks when two JSON values count as equal in structure, whatever their formatting. A table of
// text pairs is parsed with comments allowed and compared in both directions, so an answer that
// depends on argument order fails. Separate tests cover what the table cannot: a value compared
// with itself, values inside one document, and objects of 50,000 members. Throughout, an object
// that repeats a name is equal to nothing, not even to itself.
enum class Expected { equal, unequal };

struct EqualityCase {
    const char* description;
    std::string a;
    std::string b;
    Expected expected;
    // Makes googletest name the failing pair by its description.
    friend void PrintTo(const EqualityCase& c, std::ostream* out) { *out << c.description; }
};

class EqualityTest : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(EqualityTest, ComparesBothWays) {
    const EqualityCase& c = GetParam();
    const Result<JsonDocument> a = parse_json_document(c.a, CommentsAllowed::yes);
    const Result<JsonDocument> b = parse_json_document(c.b, CommentsAllowed::yes);
    // Both texts must parse before their roots are dereferenced; a typing error in a row stops
    // here and is not taken for inequality.
    ASSERT_TRUE(a && b) << c.description;
    const bool expected = c.expected == Expected::equal;
    EXPECT_EQ(json_values_equal(*a->root(), *b->root()), expected) << c.description;
    // The swap matters for {"a":1,"a":1} against {"a":1,"b":1}: both have two members, and looking
    // up the left names on the right finds a match each time. Only from the other side is b
    // missing.
    EXPECT_EQ(json_values_equal(*b->root(), *a->root()), expected) << c.description << " (swapped)";
}

// Strings and names compare in decoded form, numbers by their source text, so 1 and 1.0 differ.
// Arrays keep their order, objects do not. [[1],2] and [[1,2]] both hold four values, so a
// matching count alone proves nothing. A duplicate name makes the whole comparison unequal, even
// when it is nested and both texts are the same.
INSTANTIATE_TEST_SUITE_P(
    Equality, EqualityTest,
    ::testing::Values(
        EqualityCase{"an escape equals the plain letter", R"("\u0041")", R"("A")", Expected::equal},
        EqualityCase{"escaped solidus equals the plain one", R"("a\/b")", R"("a/b")", Expected::equal},
        EqualityCase{"strings differ by case", R"("a")", R"("A")", Expected::unequal},
        EqualityCase{"an escaped NUL is content", R"("a\u0000")", R"("a")", Expected::unequal},
        EqualityCase{"numbers compare by source: 10 and 1e1", "10", "1e1", Expected::unequal},
        EqualityCase{"numbers compare by source: 1 and 1.0", "1", "1.0", Expected::unequal},
        EqualityCase{"the same number", "-0.5", "-0.5", Expected::equal},
        EqualityCase{"true and true", "true", "true", Expected::equal},
        EqualityCase{"true and false", "true", "false", Expected::unequal},
        EqualityCase{"null and null", "null", "null", Expected::equal},
        EqualityCase{"null and false", "null", "false", Expected::unequal},
        EqualityCase{"string and number", R"("1")", "1", Expected::unequal},
        EqualityCase{"empty array and empty object", "[]", "{}", Expected::unequal},
        EqualityCase{"arrays ignore formatting and comments", "[1,2,[3]]", "[ 1 , 2 /* c */, [ 3 ] ]",
                     Expected::equal},
        EqualityCase{"arrays keep their order", "[1,2]", "[2,1]", Expected::unequal},
        EqualityCase{"arrays of different length", "[1,2]", "[1,2,3]", Expected::unequal},
        EqualityCase{"same node count, other shape", "[[1],2]", "[[1,2]]", Expected::unequal},
        EqualityCase{"objects ignore member order", R"({"a":1,"b":{"c":[true]}})", R"({"b":{"c":[true]},"a":1})",
                     Expected::equal},
        EqualityCase{"names match in decoded form", R"({"\u0061":1})", R"({"a":1})", Expected::equal},
        EqualityCase{"objects with different values", R"({"a":1})", R"({"a":2})", Expected::unequal},
        EqualityCase{"objects with different names", R"({"a":1})", R"({"b":1})", Expected::unequal},
        EqualityCase{"object with an extra member", R"({"a":1})", R"({"a":1,"b":2})", Expected::unequal},
        EqualityCase{"a duplicate name is unequal to the same text", R"({"a":1,"a":1})", R"({"a":1,"a":1})",
                     Expected::unequal},
        EqualityCase{"a duplicate on one side only", R"({"a":1,"a":1})", R"({"a":1,"b":1})", Expected::unequal},
        EqualityCase{"a nested duplicate", R"([{"x":{"k":0,"k":0}}])", R"([{"x":{"k":0,"k":0}}])",
                     Expected::unequal},
        EqualityCase{"a deep difference", R"({"a":[{"b":[1,2,{"c":"x"}]}]})", R"({"a":[{"b":[1,2,{"c":"y"}]}]})",
                     Expected::unequal}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(Equality, AnObjectWithADuplicateNameIsUnequalToItself) {
    const Result<JsonDocument> document = parse_json_document(R"({"a":1,"b":2,"a":1})", CommentsAllowed::no);
    ASSERT_TRUE(document);
    // The same node on both sides must still give false, so a shortcut that answers true for
    // identical nodes would break the rule on duplicates.
    EXPECT_FALSE(json_values_equal(*document->root(), *document->root()));
}

TEST(Equality, ValuesOfOneDocumentCompare) {
    const Result<JsonDocument> document = parse_json_document(R"([{"x":[1]}, {"x":[1]}, {"x":[2]}])",
                                                              CommentsAllowed::no);
    ASSERT_TRUE(document);
    std::vector<JsonValue> elements;
    // Collected into a vector so that the elements can be compared by index.
    for (const JsonValue element : document->root()->elements()) elements.push_back(element);
    EXPECT_TRUE(json_values_equal(elements[0], elements[1]));
    EXPECT_FALSE(json_values_equal(elements[0], elements[2]));
}

// Large objects: members are matched by name, not by position, and duplicates are still found.
TEST(Equality, LargeObjectsInReverseOrder) {
    // Large enough that a search through all members for each name would take up to 2.5 billion
    // steps.
    constexpr int members = 50000;
    std::string forward = "{";
    std::string backward = "{";
    for (int i = 0; i < members; ++i) {
        forward += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":" + std::to_string(i);
        // Counts down as i counts up: at i = 0 the forward text gets k0 and the backward text
        // k49999. The comma still depends on i, since it marks the first member written.
        const int j = members - 1 - i;
        backward += (i ? "," : "") + std::string("\"k") + std::to_string(j) + "\":" + std::to_string(j);
    }
    // Must be built before the closing brace is added to forward. The second k7 comes after all
    // 50,000 members, far from the first and with the same value, so only the repeated name can
    // make the object unequal.
    std::string duplicated = forward + ",\"k7\":7}";
    forward += "}";
    backward += "}";
    const Result<JsonDocument> a = parse_json_document(forward, CommentsAllowed::no);
    const Result<JsonDocument> b = parse_json_document(backward, CommentsAllowed::no);
    const Result<JsonDocument> c = parse_json_document(duplicated, CommentsAllowed::no);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(json_values_equal(*a->root(), *b->root()));
    // Compared with itself, so names, values and counts agree on both sides and the duplicate is
    // the only reason for false.
    EXPECT_FALSE(json_values_equal(*c->root(), *c->root()));
}

}  // namespace
}  // namespace vellumtide
