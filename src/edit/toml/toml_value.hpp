// The value text of "set": one TOML value, kept as written and as parsed.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "edit/edit_error.hpp"
#include "edit/toml/toml_document.hpp"

namespace vellumtide {

// A value together with the text and the document it was parsed in, so that it can outlive
// the value file's text.
class TomlParsedValue {
public:
    TomlParsedValue(std::unique_ptr<const std::string> text, TomlDocument document, TomlValue value)
        : text_(std::move(text)), document_(std::move(document)), value_(value) {}
    [[nodiscard]] TomlValue value() const { return value_; }

private:
    std::unique_ptr<const std::string> text_;  // borrowed by document_; never moves
    TomlDocument document_;
    TomlValue value_;  // points into document_'s storage, which moves with it
};

struct TomlNewValue {
    std::string raw_text;  // the value's own text, exactly as written
    TomlParsedValue parsed;
};

// Reads a value text (UTF-8, no byte-order mark) as "value = " followed by the text; errors
// have `input` = value, and positions are those of the value text.
[[nodiscard]] Result<TomlNewValue> parse_toml_value(std::string_view value_text);

}  // namespace vellumtide
