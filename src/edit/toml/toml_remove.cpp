// plan_toml_removal: the three shapes of a removal.
#include "edit/toml/toml_remove.hpp"

#include "edit/editor_contract.hpp"
#include "edit/toml/toml_inline_entry_removal.hpp"
#include "edit/toml/toml_line_range.hpp"
#include "edit/toml/toml_table_removal.hpp"

namespace vellumtide {

Result<SpliceList> plan_toml_removal(std::string_view text, const TomlKeyLocation& location) {
    SpliceList splices;
    const TomlItem item = location.found;
    if (item.kind() != TomlItemKind::value) {
        // The removal ranges are appended to `splices`, so on failure the partly filled list is
        // dropped and only the error is returned.
        Result<void> collected = collect_table_removals(text, item, splices);
        if (!collected) return forward_error(collected);
        return splices;
    }
    const std::optional<ByteRange> value = item.value().range();
    // Without a recorded range there are no bytes to cut, so the edit is refused.
    if (!value) return std::unexpected(cannot_preserve_configuration());
    if (!location.inline_table) {
        const ByteRange lines = toml_line_range(text, value->start, value->end);
        splices.push_back(Splice{lines.start, lines.end, {}});
        return splices;
    }
    // Other entries can share the line of an inline table, so cutting whole lines here would take
    // them too.
    Result<void> removed = remove_inline_entry(text, *location.inline_table, *value, splices);
    if (!removed) return forward_error(removed);
    return splices;
}

}  // namespace vellumtide
