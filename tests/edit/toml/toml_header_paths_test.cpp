// Headers that repeat the first parts of the header before them reach the same tables as if
// they were walked from the root (tagged JSON keeps the order of the text): arrays of tables
// stand for their newest table, and the lines between the headers are seen.
#include <gtest/gtest.h>

#include <string>

#include "edit/toml/toml_document.hpp"
#include "toml_tagged_json.hpp"
#include "toml_test_support.hpp"

namespace vellumtide {
namespace {

using test::parse_or_fail;
using test::refuses;

struct HeaderPathCase {
    const char* description;
    const char* document;
    const char* tagged_json;  // nullptr when the document is refused
};

TEST(TomlHeaderPaths, SharedFirstPartsLeadWhereAWalkFromTheRootLeads) {
    const HeaderPathCase cases[] = {
        {"sibling tables under one parent", "[a.x]\nv = 1\n[a.y]\nv = 2\n",
         R"({"a":{"x":{"v":{"type":"integer","value":"1"}},"y":{"v":{"type":"integer","value":"2"}}}})"},
        {"a sub-table goes into the newest table of an array", "[[a]]\n[a.b]\nv = 1\n[[a]]\n[a.b]\nv = 2\n",
         R"({"a":[{"b":{"v":{"type":"integer","value":"1"}}},{"b":{"v":{"type":"integer","value":"2"}}}]})"},
        {"an array nested in the newest table of an array", "[[a]]\n[[a.b]]\n[[a]]\n[[a.b]]\n[[a.b]]\n",
         R"({"a":[{"b":[{}]},{"b":[{},{}]}]})"},
        {"a table defined after its sub-table", "[a.b.c]\n[a.b]\nv = 1\n[a.b.d]\n",
         R"({"a":{"b":{"c":{},"v":{"type":"integer","value":"1"},"d":{}}}})"},
        {"a dotted table of the header before, extended by a header", "[a]\nb.c = 1\n[a.b.d]\n",
         R"({"a":{"b":{"c":{"type":"integer","value":"1"},"d":{}}}})"},
        {"the same part written quoted and escaped", "[a.x]\n[\"a\".y]\n['\\u0061'.z]\n[\"\\u0061\".w]\n",
         R"({"a":{"x":{},"y":{},"w":{}},"\\u0061":{"z":{}}})"},
        {"a value of the header before is no table", "[a]\nb = 1\n[a.b.c]\n", nullptr},
        {"a table of the header before is not defined twice", "[a.b]\n[a.b]\n", nullptr},
        {"an inline table of the header before is closed", "[a]\nb = {}\n[a.b.c]\n", nullptr},
        // Whole keys that repeat the first parts of the header before.
        {"an array of tables grows under its repeated header", "[[a.b]]\nv = 1\n[[a.b]]\n",
         R"({"a":{"b":[{"v":{"type":"integer","value":"1"}},{}]}})"},
        {"the parent of the header before, defined once", "[a.b.c]\n[a.b]\n[a.b]\n", nullptr},
        {"an implicit table of the header before is no array", "[a.b.c]\n[[a.b]]\n", nullptr},
        {"an array of tables of the header before is no table", "[[a.b]]\n[a.b]\n", nullptr},
        {"a table of the header before is no array", "[a.b]\n[[a.b]]\n", nullptr},
    };
    for (const HeaderPathCase& c : cases) {
        if (c.tagged_json == nullptr) {
            EXPECT_TRUE(refuses(c.document)) << c.description;
            continue;
        }
        EXPECT_EQ(toml_tagged_json(parse_or_fail(c.document)), c.tagged_json) << c.description;
    }
}

}  // namespace
}  // namespace vellumtide
