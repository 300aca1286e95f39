// The JSON and JSONC editor: reads the value and the configuration, walks the key through
// objects, expresses the edit as splices of the text as read, applies them and verifies.
#include "edit/json/json_editor.hpp"

#include <cstdlib>
#include <memory>

#include "edit/json/json_document.hpp"
#include "edit/json/json_edit_verification.hpp"
#include "edit/json/json_equality.hpp"
#include "edit/json/json_member_lookup.hpp"
#include "edit/json/json_parser.hpp"
#include "edit/json/json_quote.hpp"
#include "edit/splice.hpp"

namespace vellumtide {
namespace {

// The value of a "set": the root of its document and its bytes as written.
JsonNewValue new_json_value(const JsonDocument& value_document) {
    const JsonValue root = *value_document.root();
    return JsonNewValue{root, root.source()};
}

// The splices of an edit, or none when the text already says what was asked.
using EditPlan = Result<std::optional<SpliceList>>;

SlashComments slash_comments(CommentsAllowed comments) {
    switch (comments) {
        case CommentsAllowed::yes: return SlashComments::skipped;
        case CommentsAllowed::no: return SlashComments::ordinary;
    }
    return SlashComments::ordinary;
}

// Where the walk of the key ended: at an existing member, or at the first missing segment.
struct WalkEnd {
    std::optional<JsonValue> parent;  // the object that holds or would hold the member; none for an absent file
    std::size_t segment = 0;          // index of the segment found last, or of the first missing one
    MemberLookup lookup;
};

enum class WalkOutcome { found, missing };
enum class RootPresence { absent, present };

struct Walk {
    WalkOutcome outcome = WalkOutcome::missing;
    WalkEnd end;
};

Result<Walk> walk_key(const JsonDocument& document, std::string_view text, const KeyPointer& key) {
    std::optional<JsonValue> node = document.root();
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (!node) return Walk{WalkOutcome::missing, WalkEnd{std::nullopt, i, {}}};
        if (node->kind() != JsonKind::object) {
            return std::unexpected(EditError::at_offset("expected a mapping at the parent key", text, node->start()));
        }
        MemberLookup lookup = look_up_member(*node, key[i]);
        if (lookup.duplicate) {
            return std::unexpected(EditError::at_offset("ambiguous mapping key", text, lookup.duplicate->start));
        }
        if (!lookup.match) return Walk{WalkOutcome::missing, WalkEnd{node, i, std::move(lookup)}};
        if (i + 1 == key.size()) return Walk{WalkOutcome::found, WalkEnd{node, i, std::move(lookup)}};
        node = lookup.match->value;
    }
    std::abort();  // not reached: the key is never empty, and its last segment returns above

}

EditPlan plan_set_existing(const JsonMember& member, const JsonNewValue& value) {
    if (json_values_equal(member.value, value.root) || member.value.source() == value.text) {
        return std::optional<SpliceList>{};
    }
    SpliceList splices;
    splices.push_back(Splice{member.value.start(), member.value.end(), std::string(value.text)});
    return std::optional<SpliceList>{std::move(splices)};
}

EditPlan plan_remove(std::string_view text, const MemberLookup& lookup, CommentsAllowed comments) {
    const JsonMember& member = *lookup.match;
    SpliceList splices;
    splices.push_back(Splice{member.start, member.end, {}});
    Result<ByteRange> comma{ByteRange{}};
    if (lookup.next) {
        comma = find_separator_comma(text, member.end, lookup.next->start, slash_comments(comments));
    } else if (lookup.previous) {
        comma = find_separator_comma(text, lookup.previous->end, member.start, slash_comments(comments));
    }
    if (!comma) return forward_error(comma);
    if (lookup.next || lookup.previous) splices.push_back(Splice{comma->start, comma->end, {}});
    return std::optional<SpliceList>{std::move(splices)};
}

// The text of the missing members: inside out, each segment's name, ": " and the text so far,
// wrapped in braces unless it is the first missing member of an existing object. Written here
// from the outside in, which gives the same text in one pass over the value.
std::string missing_members_text(const KeyPointer& key, std::size_t first_missing, std::string_view value_text,
                                 RootPresence root) {
    const auto wrapped = [&](std::size_t i) { return i != first_missing || root == RootPresence::absent; };
    std::string text;
    for (std::size_t i = first_missing; i < key.size(); ++i) {
        if (wrapped(i)) text += '{';
        text += quote_json_string(key[i]);
        text += ": ";
    }
    text += value_text;
    for (std::size_t i = key.size(); i-- > first_missing;) {
        if (wrapped(i)) text += '}';
    }
    return text;
}

EditPlan plan_insert(std::string_view text, const KeyPointer& key, const WalkEnd& end, const JsonNewValue& value) {
    const RootPresence root = end.parent ? RootPresence::present : RootPresence::absent;
    std::string member = missing_members_text(key, end.segment, value.text, root);
    SpliceList splices;
    if (root == RootPresence::absent) {
        member += "\n";
        splices.push_back(Splice{text.size(), text.size(), std::move(member)});
    } else if (end.lookup.last) {
        splices.push_back(Splice{end.lookup.last->end, end.lookup.last->end, ", " + member});
    } else {
        const std::uint64_t after_brace = end.parent->start() + 1;
        splices.push_back(Splice{after_brace, after_brace, std::move(member)});
    }
    return std::optional<SpliceList>{std::move(splices)};
}

EditPlan plan_from_document(const JsonDocument& document, std::string_view configuration, const KeyPointer& key,
                            const std::optional<JsonNewValue>& value, CommentsAllowed comments,
                            ConfigurationPresence presence) {
    if (!document.root() && presence == ConfigurationPresence::existed) {
        return std::unexpected(EditError::plain("expected a JSON object", ErrorInput::configuration));
    }
    Result<Walk> walk = walk_key(document, configuration, key);
    if (!walk) return forward_error(walk);
    switch (walk->outcome) {
        case WalkOutcome::found:
            if (value) return plan_set_existing(*walk->end.lookup.match, *value);
            return plan_remove(configuration, walk->end.lookup, comments);
        case WalkOutcome::missing:
            if (value) return plan_insert(configuration, key, walk->end, *value);
            return std::optional<SpliceList>{};
    }
    return std::optional<SpliceList>{};
}

// Reads the configuration and works out the splices. The configuration's tree ends here; its
// memory goes to `storage`, for reading the edited text.
EditPlan plan_edit(std::string_view configuration, const KeyPointer& key, const std::optional<JsonNewValue>& value,
                   CommentsAllowed comments, ConfigurationPresence presence, JsonTreeStorage& storage) {
    Result<JsonDocument> document = parse_json_document_along_key(configuration, comments, key);
    if (!document) return forward_error(document);
    EditPlan plan = plan_from_document(*document, configuration, key, value, comments, presence);
    storage = std::move(*document).release_storage();
    return plan;
}

}  // namespace

EditorOutcome run_json_editor(std::string_view configuration, const KeyPointer& key,
                              std::optional<std::string_view> value, CommentsAllowed comments,
                              ConfigurationPresence presence) {
    if (key.empty()) std::abort();  // a key pointer always has a segment
    // The value is read first, so a request with both texts broken reports the value. Its document
    // stays at one place on the heap: the verification compares with it later.
    std::unique_ptr<JsonDocument> value_document;
    std::optional<JsonNewValue> new_value;
    if (value) {
        Result<JsonDocument> parsed = parse_json_document(*value, comments);
        if (!parsed) {
            parsed.error().input = ErrorInput::value;
            return forward_error(parsed);
        }
        if (!parsed->root()) return std::unexpected(EditError::plain("expected a JSON value", ErrorInput::value));
        value_document = std::make_unique<JsonDocument>(std::move(*parsed));
        new_value = new_json_value(*value_document);
    }

    JsonTreeStorage storage;
    EditPlan plan = plan_edit(configuration, key, new_value, comments, presence, storage);
    if (!plan) return forward_error(plan);
    if (!*plan) return std::optional<EditedText>{};

    Result<std::string> edited = apply_splices(configuration, std::move(**plan));
    if (!edited) return forward_error(edited);
    EditVerification verification = [&key, comments, value_document = std::move(value_document),
                                      storage = std::move(storage)](std::string_view new_text) mutable {
        std::optional<JsonNewValue> expected;
        if (value_document) expected = new_json_value(*value_document);
        return verify_json_edit(new_text, key, expected, comments, std::move(storage));
    };
    return std::optional<EditedText>{EditedText{std::move(*edited), std::move(verification)}};
}

}  // namespace vellumtide
