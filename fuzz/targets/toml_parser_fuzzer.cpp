// Fuzz target: reading arbitrary bytes as a TOML document and visiting everything it holds.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "edit/toml/toml_document.hpp"
#include "edit/utf8.hpp"
#include "support/fuzz_input.hpp"

namespace vellumtide::fuzz {
namespace {

void check_range(const std::optional<ByteRange>& range, std::size_t text_size) {
    // A value without a range passes. The end is exclusive and may equal the text size: in a text
    // of 10 bytes, 10 to 10 passes and 4 to 11 is reported.
    if (range && (range->start > range->end || range->end > text_size)) {
        report_broken_invariant("a TOML range leaves the text");
    }
}

// `utf8`: the text is UTF-8, as every text the edit core reads; its strings must decode to UTF-8.
void read_scalar(TomlValue value, bool utf8) {
    // Apart from strings, the accessors are called only so that their decoding runs on the input;
    // the results are dropped. Arrays and inline tables have nothing to decode here, as
    // visit_document queues their contents.
    switch (value.kind()) {
        case TomlValueKind::string:
            if (utf8 && !is_valid_utf8(value.as_string())) report_broken_invariant("a TOML string decodes to non-UTF-8");
            return;
        case TomlValueKind::integer: (void)value.as_integer(); return;
        case TomlValueKind::floating: (void)value.as_float(); return;
        case TomlValueKind::boolean: (void)value.as_boolean(); return;
        case TomlValueKind::datetime: (void)value.as_datetime(); return;
        case TomlValueKind::array:
        case TomlValueKind::inline_table: return;
    }
}

// Visits every table, entry and value without recursion.
void visit_document(const TomlDocument& document) {
    const std::size_t size = document.text().size();
    const bool utf8 = is_valid_utf8(document.text());
    // The work list lives on the heap, so deep nesting in the input makes this vector longer
    // instead of using up the call stack. Items are taken from the back; no check depends on the
    // order of visits.
    std::vector<std::variant<TomlTable, TomlValue>> pending{document.root()};
    while (!pending.empty()) {
        // Taken as a copy, because pop_back destroys the element and the emplace_back calls below
        // may move the vector's storage.
        const auto next = pending.back();
        pending.pop_back();
        if (const TomlTable* table = std::get_if<TomlTable>(&next)) {
            check_range(table->range(), size);
            for (const TomlEntry entry : table->entries()) {
                check_range(entry.key_range(), size);
                if (utf8 && !is_valid_utf8(entry.key())) report_broken_invariant("a TOML key decodes to non-UTF-8");
                const TomlItem item = entry.item();
                switch (item.kind()) {
                    case TomlItemKind::none: break;
                    // An inline table also arrives here as a value and turns into a table only
                    // when it is taken from the list.
                    case TomlItemKind::value: pending.emplace_back(item.value()); break;
                    case TomlItemKind::table: pending.emplace_back(item.table()); break;
                    case TomlItemKind::array_of_tables:
                        for (const TomlTable element : item.array_of_tables().tables()) pending.emplace_back(element);
                        break;
                }
            }
            continue;
        }
        const TomlValue value = std::get<TomlValue>(next);
        check_range(value.range(), size);
        read_scalar(value, utf8);
        if (value.kind() == TomlValueKind::array) {
            // The elements are counted while iterating, so that the iterator and array_size are
            // checked against each other.
            std::size_t count = 0;
            for (const TomlValue element : value.elements()) {
                pending.emplace_back(element);
                ++count;
            }
            if (count != value.array_size()) report_broken_invariant("a TOML array's size is not its count");
        }
        // Queued a second time, now as a table: the first visit checked the range of the value,
        // the next one goes through its entries.
        if (value.kind() == TomlValueKind::inline_table) pending.emplace_back(value.as_table());
    }
}

}  // namespace
}  // namespace vellumtide::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vellumtide;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto document = parse_toml_document(text);
    if (!document) {
        // An offset equal to the size is accepted, since input can be refused at its very end. The
        // offset is optional, and a refusal without one skips this check.
        if (document.error().offset && *document.error().offset > size) {
            fuzz::report_broken_invariant("a TOML refusal's offset lies beyond the text");
        }
        const EditError error = toml_syntax_edit_error(document.error(), text);
        // Lines and columns count from 1 and an EditError starts with both at 0, so a zero shows
        // that the conversion filled in no position.
        if (error.line == 0 || error.column == 0) fuzz::report_broken_invariant("a TOML refusal has no position");
        return 0;
    }
    fuzz::visit_document(*document);
    return 0;
}
