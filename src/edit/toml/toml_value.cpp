// parse_toml_value: the value text wrapped as the only key of a document.
#include "edit/toml/toml_value.hpp"

#include "edit/editor_contract.hpp"

namespace vellumtide {
namespace {

constexpr std::string_view wrapper = "value = ";

// Positions on the first line move back by the length of the wrapper, so they are those of
// the value text.
EditError invalid_value_at(std::string_view wrapped, std::size_t offset) {
    EditError error = EditError::at_offset("invalid TOML value", wrapped, offset);
    if (error.line == 1) error.column = error.column > wrapper.size() ? error.column - wrapper.size() : 1;
    error.input = ErrorInput::value;
    return error;
}

}  // namespace

Result<TomlNewValue> parse_toml_value(std::string_view value_text) {
    auto owned = std::make_unique<std::string>();
    owned->reserve(wrapper.size() + value_text.size());
    owned->append(wrapper);
    owned->append(value_text);
    const std::string& wrapped = *owned;

    std::expected<TomlDocument, TomlSyntaxError> document = parse_toml_document(wrapped);
    if (!document) return std::unexpected(invalid_value_at(wrapped, document.error().offset.value_or(0)));
    const TomlItem item = document->root().find("value");
    if (item.kind() != TomlItemKind::value) {
        return std::unexpected(EditError::plain("expected a TOML value", ErrorInput::value));
    }
    if (document->root().size() != 1) {
        return std::unexpected(EditError::plain("expected a single TOML value", ErrorInput::value));
    }
    const TomlValue value = item.value();
    const std::optional<ByteRange> range = value.range();
    if (!range) {
        return std::unexpected(cannot_preserve_configuration(ErrorInput::value));
    }
    std::string raw_text(document->text().substr(range->start, range->end - range->start));
    return TomlNewValue{std::move(raw_text), TomlParsedValue(std::move(owned), std::move(*document), value)};
}

}  // namespace vellumtide
