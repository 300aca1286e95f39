// Chooses the scanner of a scalar by its first characters.
#include "edit/toml/toml_scalar.hpp"

#include "edit/toml/toml_datetime.hpp"
#include "edit/toml/toml_number.hpp"
#include "edit/toml/toml_string.hpp"

namespace vellumtide::toml_detail {
namespace {

// Each kind of scalar is read by a function of its own, kept out of line, so that the dispatch
// by the first character needs no stack frame and jumps straight to it.

[[gnu::noinline]] Scan<std::size_t> scan_string_value(std::string_view text, std::size_t pos, TomlStore& store,
                                                      std::string& scratch, ValueNode& node) {
    // The buffer is shared between calls, so text left by an earlier string is dropped before this
    // one is decoded.
    scratch.clear();
    const Scan<StringScan> scanned = scan_toml_string(text, pos, MultiLineStrings::allowed, scratch);
    if (!scanned) return std::unexpected(scanned.error());
    node.kind = TomlValueKind::string;
    switch (scanned->decoded_in) {
        case DecodedIn::source:
            // The string can be read straight from the document, so the node keeps an offset and a
            // length. For `a = "xy"` scanned at 4, a source view of `xy` gives offset 5 and length
            // 2. The subtraction needs `source` to point into `text`.
            node.string_text = StringText::document;
            node.string = {static_cast<std::uint32_t>(scanned->source.data() - text.data()),
                           static_cast<std::uint32_t>(scanned->source.size())};
            break;
        case DecodedIn::buffer: {
            // `scratch` is cleared for the next string, so the decoded bytes have to be kept in
            // the store for the node to outlive this call.
            const std::string_view decoded = store.strings.store(std::string_view(scratch).substr(scanned->buffer_start));
            node.string_text = StringText::decoded;
            // Here the first number is an index into `decoded_strings`, not a text offset;
            // `string_text` tells the two apart. It is taken before the push, so with three
            // strings already stored the new one gets index 3, the slot it is about to fill.
            node.string = {static_cast<std::uint32_t>(store.decoded_strings.size()),
                           static_cast<std::uint32_t>(decoded.size())};
            store.decoded_strings.push_back(decoded.data());
            break;
        }
    }
    return scanned->end;
}

[[gnu::noinline]] Scan<std::size_t> scan_word(std::string_view text, std::size_t pos, std::string_view word,
                                              bool value, ValueNode& node) {
    // `substr` shortens at the end of the text, so a cut-off `tru` compares unequal and is
    // refused. It needs `pos` within the text, which `scan_toml_scalar` checks first. What follows
    // the word is left to the caller.
    if (text.substr(pos, word.size()) != word) return refuse_at(pos);
    node.kind = TomlValueKind::boolean;
    node.boolean = value;
    return pos + word.size();
}

[[gnu::noinline]] Scan<std::size_t> scan_number_value(std::string_view text, std::size_t pos, std::string& scratch,
                                                      ValueNode& node) {
    const Scan<NumberScan> number = scan_toml_number(text, pos, scratch);
    if (!number) return std::unexpected(number.error());
    // The number scanner decides between integer and floating; the kind set here tells readers
    // which payload field holds the result.
    switch (number->kind) {
        case NumberKind::integer:
            node.kind = TomlValueKind::integer;
            node.integer = number->integer;
            break;
        case NumberKind::floating:
            node.kind = TomlValueKind::floating;
            node.floating = number->floating;
            break;
    }
    return number->end;
}

[[gnu::noinline]] Scan<std::size_t> scan_datetime_value(std::string_view text, std::size_t pos, TomlStore& store,
                                                        ValueNode& node) {
    const Scan<DatetimeScan> datetime = scan_toml_datetime(text, pos);
    if (!datetime) return std::unexpected(datetime.error());
    node.kind = TomlValueKind::datetime;
    // The value itself goes into the store; the node keeps only what `push` returns for it.
    node.datetime = store.datetimes.push(datetime->value);
    return datetime->end;
}

}  // namespace

Scan<std::size_t> scan_toml_scalar(std::string_view text, std::size_t pos, TomlStore& store, std::string& scratch,
                                   ValueNode& node) {
    const char c = char_at(text, pos);
    // An empty rest of the text is refused here, so each scanner below starts on an existing
    // character.
    if (pos >= text.size()) return refuse_at(pos);
    switch (c) {
        case '"':
        case '\'':
            return scan_string_value(text, pos, store, scratch, node);
        case 't':
            return scan_word(text, pos, "true", true, node);
        case 'f':
            return scan_word(text, pos, "false", false, node);
        // `inf` and `nan` are floats in TOML, and a sign can only begin a number, so these four
        // skip the date test below.
        case 'i':
        case 'n':
        case '+':
        case '-':
            return scan_number_value(text, pos, scratch, node);
        default:
            break;
    }
    if (!is_digit(c)) return refuse_at(pos);
    // Dates and numbers both begin with a digit, so the date test comes first; otherwise
    // `1979-05-27` would go to the number scanner.
    if (starts_datetime(text, pos)) return scan_datetime_value(text, pos, store, node);
    return scan_number_value(text, pos, scratch, node);
}

}  // namespace vellumtide::toml_detail
