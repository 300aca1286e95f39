// Fuzz target: one TOML edit through the edit entry, checked from outside the editor.
#include <string>

#include "edit/toml/toml_document.hpp"
#include "edit/toml/toml_equality.hpp"
#include "support/edit_invariants.hpp"

namespace vellumtide::fuzz {
namespace {

// The item at the key, walking tables and inline tables by decoded key.
TomlItem item_at(const TomlDocument& document, const KeyPointer& key) {
    // Starts at the root table and carries two things through the loop: the item found last and,
    // if that item is a mapping, the table to search next. An empty key skips the loop and gives
    // back the default item.
    std::optional<TomlTable> table = document.root();
    TomlItem item;
    for (const std::string& segment : key) {
        // The key goes deeper than the document. For `a = 1` and the key a, b, the first step
        // finds a value that is no mapping, so the second step stops here.
        if (!table) return TomlItem{};
        item = table->find(segment);
        table = item.as_mapping();
    }
    return item;
}

class TomlProbe final : public FormatProbe {
public:
    std::optional<KeyLocation> locate(std::string_view text, const KeyPointer& key) const override {
        const auto document = parse_toml_document(text);
        // No result means the text does not parse, which is kept apart from a parsed text without
        // the key, returned below as a default location.
        if (!document) return std::nullopt;
        const TomlItem item = item_at(*document, key);
        if (item.kind() == TomlItemKind::none) return KeyLocation{};
        KeyLocation location{.found = true};
        // A table or array of tables counts as found but gets no value range.
        if (item.kind() == TomlItemKind::value) location.value_range = item.value().range();
        return location;
    }

    bool holds_value(std::string_view text, const KeyPointer& key, std::string_view value,
                     ValueMatch match) const override {
        // The documents borrow their texts.
        const std::string wrapped_value = "value = " + std::string(value);
        const auto document = parse_toml_document(text);
        // A bare value is not a TOML document, so it is parsed as the right side of an assignment
        // and fetched again by that key. The wrapped string is a named local because the document
        // and its ranges refer to it until the return.
        const auto value_document = parse_toml_document(wrapped_value);
        if (!document || !value_document) return false;
        const std::optional<TomlValue> held = item_at(*document, key).as_value();
        const TomlItem wanted = value_document->root().find("value");
        if (!held || wanted.kind() != TomlItemKind::value) return false;
        const std::optional<ByteRange> held_range = held->range();
        const std::optional<ByteRange> wanted_range = wanted.value().range();
        // Each range indexes its own text: for the value `1` the wanted range is 8 to 9 in `value
        // = 1`. Identical bytes satisfy either kind of match; a missing range on either side only
        // skips this shortcut.
        if (held_range && wanted_range &&
            text.substr(held_range->start, held_range->end - held_range->start) ==
                value_document->text().substr(wanted_range->start, wanted_range->end - wanted_range->start)) {
            return true;
        }
        switch (match) {
            case ValueMatch::as_written: return false;
            case ValueMatch::equal: return toml_values_equal(*held, wanted.value());
        }
        return false;
    }
};

}  // namespace
}  // namespace vellumtide::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vellumtide::fuzz::TomlProbe probe;
    vellumtide::fuzz::check_edit(vellumtide::Format::toml, probe, data, size);
    return 0;
}
