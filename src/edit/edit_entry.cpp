// Size and UTF-8 checks, byte-order marks, dispatch to the editor of the format, and the "unchanged" decision.
#include "edit/edit_entry.hpp"

#include "edit/editor_contract.hpp"
#include "edit/json/json_editor.hpp"
#include "edit/toml/toml_editor.hpp"
#include "edit/utf8.hpp"
#include "edit/yaml/yaml_editor.hpp"

namespace vellumtide {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

enum class MarkPresence { absent, present };

struct Text {
    std::string_view bytes;
    MarkPresence mark = MarkPresence::absent;
};

Text strip_byte_order_mark(std::string_view bytes) {
    if (bytes.starts_with(byte_order_mark)) return {bytes.substr(byte_order_mark.size()), MarkPresence::present};
    return {bytes, MarkPresence::absent};
}

EditorResult run_editor(Format format, std::string_view configuration, ConfigurationPresence presence,
                        const KeyPointer& key, std::optional<std::string_view> value) {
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
    return std::unexpected(EditError::plain("unsupported format", ErrorInput::configuration));
}

EditError configuration_too_large() {
    return EditError::plain("configuration is too large", ErrorInput::configuration);
}

}  // namespace

Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                   const KeyPointer& key, std::optional<std::string_view> value) {
    return run_edit_entry(format, configuration, key, value, max_text_size);
}

Result<EditOutcome> run_edit_entry(Format format, std::optional<std::string_view> configuration,
                                   const KeyPointer& key, std::optional<std::string_view> value,
                                   std::size_t size_limit) {
    const ConfigurationPresence presence =
        configuration ? ConfigurationPresence::existed : ConfigurationPresence::absent;
    const Text old_text = strip_byte_order_mark(configuration.value_or(std::string_view{}));
    // The size first, so that a huge text is refused before it is read.
    if (old_text.bytes.size() > size_limit) return std::unexpected(configuration_too_large());
    if (!is_valid_utf8(old_text.bytes)) {
        return std::unexpected(EditError::plain("configuration is not UTF-8", ErrorInput::configuration));
    }
    std::optional<std::string_view> value_text;
    if (value) {
        value_text = strip_byte_order_mark(*value).bytes;
        if (value_text->size() > size_limit) {
            return std::unexpected(EditError::plain("value is too large", ErrorInput::value));
        }
        if (!is_valid_utf8(*value_text)) {
            return std::unexpected(EditError::plain("value is not UTF-8", ErrorInput::value));
        }
    }

    EditorResult edited = run_editor(format, old_text.bytes, presence, key, value_text);
    if (!edited) return forward_error(edited);
    if (!edited->has_value() || **edited == old_text.bytes) return EditOutcome{};
    // A file this program would refuse to edit again is not written.
    if ((*edited)->size() > size_limit) return std::unexpected(configuration_too_large());
    if (old_text.mark == MarkPresence::present) edited->value().insert(0, byte_order_mark);
    return EditOutcome{std::move(*edited)};
}

}  // namespace vellumtide
