// edit_toml: the edit, the parent step after a removal, and the verification. Each step
// parses at most once, the verification reuses the parent step's document when that step
// writes nothing, and every parse fills the memory the document before it left. A removal whose
// parent certainly stays skips the parent step's parse.
#include "edit/toml/toml_editor.hpp"

#include <cstdlib>
#include <memory>
#include <span>

#include "edit/editor_contract.hpp"
#include "edit/toml/toml_equality.hpp"
#include "edit/toml/toml_key_location.hpp"
#include "edit/toml/toml_splice.hpp"

namespace vellumtide {
namespace {

using ParsedText = std::expected<TomlDocument, TomlSyntaxError>;

// The edited text holds exactly the change at the key: a "set" value equal to the new one,
// or no key after a "remove".
// A parent that the removal was known to leave in place must still be there.
Result<void> verify(const TomlDocument& document, const KeyPointer& key, TomlChange change,
                    RemovedKeyParent parent = RemovedKeyParent::may_vanish) {
    const TomlItem item = look_up_toml_pointer(document, key);
    const TomlNewValue* value = change.new_value();
    if (!value) {
        const std::span<const std::string> parent_key(key.data(), key.size() - 1);
        const bool parent_gone = parent == RemovedKeyParent::stays &&
                                 look_up_toml_pointer(document, parent_key).kind() == TomlItemKind::none;
        if (item.kind() == TomlItemKind::none && !parent_gone) return {};
        return std::unexpected(cannot_preserve_configuration());
    }
    if (item.kind() == TomlItemKind::value && toml_values_equal(item.value(), value->parsed.value())) return {};
    return std::unexpected(cannot_preserve_configuration());
}

Result<void> parse_and_verify(std::string_view text, const KeyPointer& key, TomlChange change,
                              RemovedKeyParent parent, TomlStorage& storage) {
    const ParsedText document = parse_toml_document(text, std::move(storage));
    if (!document) return std::unexpected(toml_syntax_edit_error(document.error(), text));
    return verify(*document, key, change, parent);
}

// Writes an empty inline table at `parent`, placed as any new key is.
Result<std::string> write_empty_parent(std::string_view text, std::span<const std::string> parent,
                                       TomlStorage& storage) {
    Result<TomlNewValue> empty_mapping = parse_toml_value("{}");
    if (!empty_mapping) std::abort();  // "{}" is always a TOML value
    const KeyPointer parent_key(parent.begin(), parent.end());
    EditorResult restored = splice_toml(text, parent_key, TomlChange::set(*empty_mapping), storage);
    if (!restored) return forward_error(restored);
    if (!restored->has_value()) return std::unexpected(cannot_preserve_configuration());
    return std::move(**restored);
}

// The verification of a text still to be read: the key holds the new value of a "set", or is
// gone after a "remove". The new value and the parser's memory go with it.
EditVerification deferred_verification(const KeyPointer& key, std::unique_ptr<TomlNewValue> new_value,
                                       RemovedKeyParent parent, TomlStorage storage) {
    return [&key, new_value = std::move(new_value), parent,
            storage = std::move(storage)](std::string_view text) mutable {
        const TomlChange change = new_value ? TomlChange::set(*new_value) : TomlChange::remove();
        return parse_and_verify(text, key, change, parent, storage);
    };
}

// The text of a removal below the top level: when the removal took the parent mapping with it,
// an empty inline table is written in its place first. When the parent is still there, the
// document that found it is the one verified, and nothing is left to check.
Result<EditedText> keep_parent(std::string text, const KeyPointer& key, TomlStorage storage) {
    const std::span<const std::string> parent(key.data(), key.size() - 1);
    bool parent_kept = false;
    {
        ParsedText document = parse_toml_document(text, std::move(storage));
        if (!document) return std::unexpected(toml_syntax_edit_error(document.error(), text));
        parent_kept = look_up_toml_pointer(*document, parent).kind() != TomlItemKind::none;
        Result<void> verified = parent_kept ? verify(*document, key, TomlChange::remove()) : Result<void>{};
        storage = std::move(*document).release_storage();
        if (!verified) return forward_error(verified);
    }
    if (parent_kept) return EditedText{std::move(text), already_verified()};

    Result<std::string> with_parent = write_empty_parent(text, parent, storage);
    if (!with_parent) return forward_error(with_parent);
    text = std::string();  // only one edited text stays alive while the result is parsed
    return EditedText{std::move(*with_parent),
                      deferred_verification(key, nullptr, RemovedKeyParent::may_vanish, std::move(storage))};
}

}  // namespace

EditorOutcome edit_toml(std::string_view configuration, const KeyPointer& key, std::optional<std::string_view> value) {
    if (key.empty()) std::abort();  // a key pointer always has a segment
    // The new value stays at one place on the heap: the verification compares with it later.
    std::unique_ptr<TomlNewValue> new_value;
    if (value) {
        Result<TomlNewValue> parsed = parse_toml_value(*value);
        if (!parsed) return forward_error(parsed);
        new_value = std::make_unique<TomlNewValue>(std::move(*parsed));
    }
    const TomlChange change = new_value ? TomlChange::set(*new_value) : TomlChange::remove();

    TomlStorage storage;
    RemovedKeyParent parent = RemovedKeyParent::may_vanish;
    EditorResult edited = splice_toml(configuration, key, change, storage, parent);
    if (!edited) return forward_error(edited);
    if (!edited->has_value()) return std::optional<EditedText>{};
    std::string text = std::move(**edited);

    // A parent known to stay needs no parse of its own: the verification, which runs while the
    // text is written, checks that it is there.
    if (!new_value && key.size() >= 2 && parent == RemovedKeyParent::may_vanish) {
        Result<EditedText> kept = keep_parent(std::move(text), key, std::move(storage));
        if (!kept) return forward_error(kept);
        return std::optional<EditedText>{std::move(*kept)};
    }
    return std::optional<EditedText>{
        EditedText{std::move(text), deferred_verification(key, std::move(new_value), parent, std::move(storage))}};
}

}  // namespace vellumtide
