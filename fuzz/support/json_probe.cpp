// Walking a key through a JSON document member by member, first match wins.
#include "support/json_probe.hpp"

#include "edit/json/json_equality.hpp"
#include "edit/json/json_parser.hpp"

namespace vellumtide::fuzz {
namespace {

// Answers the edit checks for JSON by parsing the given text afresh on each call and descending
// from the root one key segment at a time. One question yields the byte ranges an edit may touch,
// the other compares the value at the key with a separately parsed one. Both use the same member
// lookup, so they agree on which of two equal names counts.
ByteRange range_of(JsonValue value) { return ByteRange{value.start(), value.end()}; }

std::optional<JsonValue> first_member(JsonValue object, std::string_view name) {
    for (const JsonMember& member : object.members()) {
        if (member.name == name) return member.value;
    }
    return std::nullopt;
}

// The key's place in a parsed document.
KeyLocation locate_in(const JsonDocument& document, const KeyPointer& key) {
    std::optional<JsonValue> node = document.root();
    // Without a root there is no range to report, and absent regions make the region check pass.
    if (!node) return KeyLocation{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (node->kind() != JsonKind::object) {
            // Nothing can be set under a value that is not an object, and nothing removed.
            return KeyLocation{.set_region = ByteRange{}, .remove_region = ByteRange{}};
        }
        const std::optional<JsonValue> member = first_member(*node, key[i]);
        // A missing key is inserted into the deepest object reached. For /a/b/c in {"a":{}}, the
        // search stops at b with the inner object as node, so the region is 5..7.
        if (!member) return KeyLocation{.set_region = range_of(*node), .remove_region = ByteRange{}};
        if (i + 1 == key.size()) {
            // A set is held to the value's own bytes, while a remove gets the whole parent object,
            // since the name and a neighbouring comma go too.
            return KeyLocation{.found = true,
                               .value_range = range_of(*member),
                               .set_region = range_of(*member),
                               .remove_region = range_of(*node)};
        }
        node = member;
    }
    // Reached only with an empty key: for any other, the last segment returns inside the loop.
    return KeyLocation{};
}

std::optional<JsonValue> value_at(const JsonDocument& document, const KeyPointer& key) {
    std::optional<JsonValue> node = document.root();
    for (const std::string& segment : key) {
        if (!node || node->kind() != JsonKind::object) return std::nullopt;
        // A missing member leaves node empty, which the next turn or the final return passes on as
        // nothing.
        node = first_member(*node, segment);
    }
    return node;
}

}  // namespace

std::optional<KeyLocation> JsonProbe::locate(std::string_view text, const KeyPointer& key) const {
    const Result<JsonDocument> document = parse_json_document(text, comments_);
    if (!document) return std::nullopt;
    return locate_in(*document, key);
}

bool JsonProbe::holds_value(std::string_view text, const KeyPointer& key, std::string_view value,
                            ValueMatch match) const {
    const Result<JsonDocument> document = parse_json_document(text, comments_);
    const Result<JsonDocument> value_document = parse_json_document(value, comments_);
    if (!document || !value_document || !value_document->root()) return false;
    const std::optional<JsonValue> held = value_at(*document, key);
    if (!held) return false;
    const JsonValue wanted = *value_document->root();
    // Identical source text settles both modes. Only a different spelling reaches the switch,
    // where as_written fails and equal compares the values.
    if (held->source() == wanted.source()) return true;
    switch (match) {
        case ValueMatch::as_written: return false;
        case ValueMatch::equal: return json_values_equal(*held, wanted);
    }
    return false;
}

}  // namespace vellumtide::fuzz
