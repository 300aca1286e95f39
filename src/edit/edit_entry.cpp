// Size and UTF-8 checks, byte-order marks, dispatch to the editor of the format, and the "unchanged" decision.
#include "edit/edit_entry.hpp"

#include "edit/editor_contract.hpp"
#include "edit/json/json_editor.hpp"
#include "edit/parallel_parts.hpp"
#include "edit/toml/toml_editor.hpp"
#include "edit/utf8.hpp"
#include "edit/yaml/yaml_editor.hpp"

namespace vellumtide {
namespace {

// The three bytes that encode U+FEFF in UTF-8.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

enum class MarkPresence { absent, present };

struct Text {
    std::string_view bytes;
    MarkPresence mark = MarkPresence::absent;
};

// Removes one mark at most: a second one directly behind it stays in the text. The result is a
// view into the caller's bytes, not a copy.
Text strip_byte_order_mark(std::string_view bytes) {
    if (bytes.starts_with(byte_order_mark)) return {bytes.substr(byte_order_mark.size()), MarkPresence::present};
    return {bytes, MarkPresence::absent};
}

EditorOutcome run_editor(Format format, std::string_view configuration, ConfigurationPresence presence,
                         const KeyPointer& key, std::optional<std::string_view> value) {
    // Only the JSON editor is told whether the configuration existed; for TOML and YAML an absent
    // file and an empty one look the same. The switch has no default, so compiler warnings can
    // point out a format that is added but not handled.
    switch (format) {
        case Format::json:
            return run_json_editor(configuration, key, value, CommentsAllowed::no, presence);
        case Format::jsonc:
            return run_json_editor(configuration, key, value, CommentsAllowed::yes, presence);
        case Format::toml:
            return edit_toml(configuration, key, value);
        case Format::yaml:
            return edit_yaml(configuration, key, value);
    }
    // Reached only if `format` holds a number that is none of the enumerators.
    return std::unexpected(EditError::plain("unsupported format", ErrorInput::configuration));
}

// Both results outlive the call, the mark being a view of a constant literal, so a PreparedEdit
// can keep it without owning it.
std::string_view mark_text(MarkPresence mark) {
    return mark == MarkPresence::present ? byte_order_mark : std::string_view{};
}

// Whether the edited text is the old one; a large pair is compared in parts at the same time.
bool same_text(std::string_view edited, std::string_view old) {
    // Different lengths settle the question without reading any bytes, and equal lengths make each
    // part's offset valid in both texts.
    if (edited.size() != old.size()) return false;
    const PartOutcome outcome = run_in_parts(old.size(), [edited, old](std::size_t offset, std::size_t length) {
        return edited.substr(offset, length) == old.substr(offset, length) ? PartOutcome::complete
                                                                            : PartOutcome::incomplete;
    });
    return outcome == PartOutcome::complete;
}

EditError configuration_too_large() {
    return EditError::plain("configuration is too large", ErrorInput::configuration);
}

}  // namespace

Result<std::optional<PreparedEdit>> prepare_edit(Format format, std::optional<std::string_view> configuration,
                                                 const KeyPointer& key, std::optional<std::string_view> value,
                                                 std::size_t size_limit) {
    // Recorded before value_or below turns an absent configuration into an empty text, after which
    // the two can no longer be told apart.
    const ConfigurationPresence presence =
        configuration ? ConfigurationPresence::existed : ConfigurationPresence::absent;
    // The mark is set aside first, so the size limit does not count it and the editor does not see
    // it. With a limit of 10, a file of 13 bytes that begins with a mark still passes.
    const Text old_text = strip_byte_order_mark(configuration.value_or(std::string_view{}));
    // The size first, so that a huge text is refused before it is read.
    if (old_text.bytes.size() > size_limit) return std::unexpected(configuration_too_large());
    if (!is_valid_utf8(old_text.bytes)) {
        return std::unexpected(EditError::plain("configuration is not UTF-8", ErrorInput::configuration));
    }
    std::optional<std::string_view> value_text;
    if (value) {
        // The mark of a value is dropped for good; only the configuration's own mark is restored.
        // Without a value, `value_text` stays absent, which tells the editor that this is not a
        // set.
        value_text = strip_byte_order_mark(*value).bytes;
        if (value_text->size() > size_limit) {
            return std::unexpected(EditError::plain("value is too large", ErrorInput::value));
        }
        if (!is_valid_utf8(*value_text)) {
            return std::unexpected(EditError::plain("value is not UTF-8", ErrorInput::value));
        }
    }

    EditorOutcome edited = run_editor(format, old_text.bytes, presence, key, value_text);
    if (!edited) return forward_error(edited);
    // The editor has three answers: an error, success with nothing to write, or a new text. This
    // is the second, passed on as an empty optional.
    if (!edited->has_value()) return std::optional<PreparedEdit>{};
    EditedText& new_text = **edited;
    // An unchanged text or one too large to write ends here, after the verification it would have
    // had, so that its refusal still comes first.
    const bool unchanged = same_text(new_text.text, old_text.bytes);
    // The old text has already passed the limit, so an unchanged one cannot be too large. Take a
    // limit of 100 and an edit that grows the text to 120 bytes: a failed verification returns its
    // own error, and a successful one leads to the size refusal.
    if (unchanged || new_text.text.size() > size_limit) {
        Result<void> verified = new_text.verification(new_text.text);
        if (!verified) return forward_error(verified);
        // A file this program would refuse to edit again is not written.
        if (!unchanged) return std::unexpected(configuration_too_large());
        return std::optional<PreparedEdit>{};
    }
    // On this path the verification has not run yet; it travels with the text, and the caller must
    // run it before writing.
    return PreparedEdit{mark_text(old_text.mark), std::move(new_text.text), std::move(new_text.verification)};
}

Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                   const KeyPointer& key, std::optional<std::string_view> value) {
    return run_edit_entry(format, configuration, key, value, max_text_size);
}

Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                   const KeyPointer& key, std::optional<std::string_view> value,
                                   std::size_t size_limit) {
    Result<std::optional<PreparedEdit>> prepared = prepare_edit(format, configuration, key, value, size_limit);
    if (!prepared) return forward_error(prepared);
    // Nothing to write: `changed` stays absent.
    if (!prepared->has_value()) return EditOutcome{};
    PreparedEdit& edit = **prepared;
    // Must come before the mark is inserted, because the verification expects the text as the
    // editor made it, without the three extra bytes.
    Result<void> verified = edit.verification(edit.text);
    if (!verified) return forward_error(verified);
    // The limit was applied without the mark, so the finished bytes may exceed `size_limit` by
    // three.
    if (!edit.mark.empty()) edit.text.insert(0, edit.mark);
    return EditOutcome{std::move(edit.text)};
}

}  // namespace vellumtide
