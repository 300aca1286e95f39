// edit_toml: the parent step after a removal and the verification of the edited text.
#include <gtest/gtest.h>

#include "toml_edit_case.hpp"

namespace vellumtide {
namespace {

using namespace test;

// Runs edits on small TOML texts and compares the outcome with an exact new text or with
// nothing_to_change. Each row gives a description, the text before, the key path, then either
// remove or the text of a new value, and last the outcome. The first group removes keys and looks
// at what becomes of the parent, the second holds edits that leave the data as it was, and the
// third holds edits that do change the text.
TEST(TomlEditor, KeepsTheParentMappingOfARemovedKey) {
    // Removing a.b from "a.b = 1" must leave a as an empty table, so "a = {}" is written. A header
    // or braces that stay, or a sibling such as a.c, already keep the parent. Just the direct
    // parent is written: a.b.c gives "a.b = {}", which makes a as well. The added line takes CR LF
    // from the text that is left, and LF when no text is left.
    run_toml_edit_cases({
        {"dotted key at the root", "a.b = 1\n", {"a", "b"}, remove, new_text("a = {}\n")},
        {"two levels of dotted keys", "a.b.c = 1\n", {"a", "b", "c"}, remove, new_text("a.b = {}\n")},
        {"header keeps its table", "[a]\nb = 1\n", {"a", "b"}, remove, new_text("[a]\n")},
        {"sub-table of a header table", "[a]\nb = 1\n\n[a.c]\nd = 2\n", {"a", "c"}, remove, new_text("[a]\nb = 1\n\n")},
        {"braces keep an emptied inline table", "t = { x = 1 }\n", {"t", "x"}, remove, new_text("t = {  }\n")},
        {"table under an implicit one", "[a.b]\nx = 1\n", {"a", "b"}, remove, new_text("a = {}\n")},
        {"dotted entry of an inline table", "t = { x.y = 1 }\n", {"t", "x", "y"}, remove, new_text("t = {x = {}  }\n")},
        {"dotted key under a header", "[s]\nnet.port = 1\n", {"s", "net", "port"}, remove,
         new_text("[s]\nnet = {}\n")},
        {"CR LF text", "x = 1\r\na.b = 1\r\n", {"a", "b"}, remove, new_text("a = {}\r\nx = 1\r\n")},
        {"the emptied text chooses its own newline", "a.b = 1\r\n", {"a", "b"}, remove, new_text("a = {}\n")},
        {"two levels inside an inline table", "t = { x.y.z = 1 }\n", {"t", "x", "y", "z"}, remove,
         new_text("t = {x.y = {}  }\n")},
        {"parent written above a comment that stays", "a.b = 1 # c\nz = 2\n", {"a", "b"}, remove,
         new_text("a = {}\n # c\nz = 2\n")},
        {"one segment: no parent step", "a = 1\n", {"a"}, remove, new_text("")},
        {"sibling keeps the parent", "a.b = 1\na.c = 2\n", {"a", "b"}, remove, new_text("a.c = 2\n")},
    });
}

TEST(TomlEditor, ReturnsNothingWithoutVerifyingWhenNothingChanges) {
    // The order of inline keys and a blank in place of T make no difference to the value, so such
    // edits leave the text alone.
    run_toml_edit_cases({
        {"remove of a missing key", "a = 1\n", {"b"}, remove, nothing_to_change()},
        {"set of an equal value", "a = 1.0\n", {"a"}, "1.0", nothing_to_change()},
        {"set of an equal inline table", "a = { x = 1, y = 2 }\n", {"a"}, "{ y = 2, x = 1 }", nothing_to_change()},
        {"set of an equal datetime", "d = 1979-05-27T07:32:00Z\n", {"d"}, "1979-05-27 07:32:00Z", nothing_to_change()},
    });
}

TEST(TomlEditor, VerifiesTheEditedText) {
    // Z against +00:00 and 0.0 against -0.0 count as different values, so these edits are written
    // and not dropped as equal.
    run_toml_edit_cases({
        {"new file", "", {"a"}, "1", new_text("a = 1\n")},
        {"value differing only in the offset form", "d = 1979-05-27T07:32:00Z\n", {"d"}, "1979-05-27T07:32:00+00:00",
         new_text("d = 1979-05-27T07:32:00+00:00\n")},
        {"negative zero differs", "f = 0.0\n", {"f"}, "-0.0", new_text("f = -0.0\n")},
        {"key of a headed table goes below its header", "[a]\n", {"a", "b"}, "1", new_text("[a]\nb = 1\n")},
    });
}

}  // namespace
}  // namespace vellumtide
