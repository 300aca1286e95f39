// Walks the key once more through the edited text.
#include "edit/json/json_edit_verification.hpp"

#include "edit/json/json_equality.hpp"
#include "edit/json/json_member_lookup.hpp"
#include "edit/json/json_parser.hpp"

namespace vellumtide {
namespace {

// Returns the unexpected wrapper itself, so each refusal below converts straight to Result<void>.
std::unexpected<EditError> cannot_preserve() { return std::unexpected(cannot_preserve_configuration()); }

// The byte comparison accepts what the structural one refuses: a value such as {"a":1,"a":1} is
// unequal even to itself, yet it passes when its exact bytes stand at the key.
bool holds_value(JsonValue found, const JsonNewValue& value) {
    return json_values_equal(found, value.root) || found.source() == value.text;
}

}  // namespace

Result<void> verify_json_edit(std::string_view new_text, const KeyPointer& key, std::optional<JsonNewValue> value,
                              CommentsAllowed comments, JsonTreeStorage storage) {
    Result<JsonDocument> document = parse_json_document_along_key(new_text, comments, key, std::move(storage));
    if (!document) return forward_error(document);
    std::optional<JsonValue> node = document->root();
    for (std::size_t i = 0; i < key.size(); ++i) {
        // A text without a root, or a segment whose parent is not an object, refuses a remove as
        // well as a set.
        if (!node || node->kind() != JsonKind::object) return cannot_preserve();
        const MemberLookup lookup = look_up_member(*node, key[i]);
        if (lookup.duplicate) {
            return std::unexpected(EditError::at_offset("ambiguous mapping key", new_text, lookup.duplicate->start));
        }
        if (!lookup.match) {
            // A segment missing at any depth means the whole key is gone, which is what a remove
            // wants and a set must not find.
            if (value) return cannot_preserve();
            return {};
        }
        node = lookup.match->value;
    }
    // Here every segment was found, so a remove has failed.
    if (!value || !holds_value(*node, *value)) return cannot_preserve();
    return {};
}

}  // namespace vellumtide
