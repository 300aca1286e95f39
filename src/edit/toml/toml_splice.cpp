// splice_toml. The document of a text lives only while its splices are worked out, so it is
// gone before the splices are applied and before any further text is parsed.
#include "edit/toml/toml_splice.hpp"

#include "edit/editor_contract.hpp"
#include "edit/toml/toml_equality.hpp"
#include "edit/toml/toml_key_location.hpp"
#include "edit/toml/toml_remove.hpp"
#include "edit/toml/toml_set.hpp"
#include "edit/toml/toml_table_removal.hpp"

namespace vellumtide {
namespace {

// What the parsed text asks for: nothing, the splices of the edit, or the deletion of a table
// that a value replaces, after which the key is written anew in the shortened text.
struct SplicePlan {
    enum class Kind : std::uint8_t { nothing, edit, table_deletion } kind = Kind::nothing;
    SpliceList splices;
    RemovedKeyParent parent = RemovedKeyParent::may_vanish;
};

// A table replaced by a value is deleted once; the key is then missing, and written.
enum class TableReplacement : std::uint8_t { allowed, done };

Result<SplicePlan> plan_from_splices(Result<SpliceList> splices, SplicePlan::Kind kind) {
    if (!splices) return forward_error(splices);
    return SplicePlan{kind, std::move(*splices)};
}

// The line at which the second run of a table replacement writes the key, as the first document
// tells it when no inline table is on the path. The second run places the key below the
// innermost mapping on the path with a header of its own, or at the top: the deletion cuts only
// lines of the table and its sub-tables, so that header and its line end stay, and any mapping
// between it and the key that the deletion takes has no header to count.
std::optional<TomlLineSite> line_after_deletion(const TomlKeyLocation& location, const SpliceList& deletions) {
    if (location.inline_table) return std::nullopt;
    if (location.header_depth == 0) return TomlLineSite{};
    const std::optional<ByteRange> header = location.header_table.range();
    if (!header) return std::nullopt;
    for (const Splice& deletion : deletions) {
        // A cut across the header would move it: the second run parses instead.
        if (deletion.start < header->start && header->start < deletion.end) return std::nullopt;
    }
    return TomlLineSite{location.header_depth, header->start};
}

// A table replaced by a value: its deletion, and the key written anew by the second run. Where
// the first document tells the line the key goes to, the insertion joins the deletion in one
// list, as the second run would place it in the shortened text.
Result<SplicePlan> plan_table_replacement(std::string_view text, const KeyPointer& key,
                                          const TomlKeyLocation& location, const TomlNewValue& value) {
    SplicePlan plan{.kind = SplicePlan::Kind::table_deletion};
    Result<void> collected = collect_table_removals(text, location.found, plan.splices);
    if (!collected) return forward_error(collected);
    const std::optional<TomlLineSite> site = line_after_deletion(location, plan.splices);
    if (!site) return plan;
    const std::string_view newline = toml_document_newline(text, plan.splices);
    plan.splices.push_back(toml_line_insertion(text, key, *site, value, newline));
    plan.kind = SplicePlan::Kind::edit;
    return plan;
}

Result<SplicePlan> plan_set_existing(std::string_view text, const KeyPointer& key, const TomlKeyLocation& location,
                                     const TomlNewValue& value, TableReplacement replacement) {
    const TomlItem found = location.found;
    const std::optional<TomlValue> current = found.as_value();
    if (current && toml_values_equal(*current, value.parsed.value())) return SplicePlan{};
    if (found.kind() == TomlItemKind::value) {
        return plan_from_splices(plan_toml_value_replacement(found.value(), value), SplicePlan::Kind::edit);
    }
    if (replacement == TableReplacement::done) return std::unexpected(cannot_preserve_configuration());
    return plan_table_replacement(text, key, location, value);
}

// The parent of the key is the innermost mapping with a header of its own, or the innermost
// inline table with braces, when either is the last mapping on the path.
RemovedKeyParent parent_of_removal(const KeyPointer& key, const TomlKeyLocation& location) {
    const std::size_t parent_depth = key.size() - 1;
    if (parent_depth == 0) return RemovedKeyParent::may_vanish;  // the root is no entry
    const bool headed = location.header_depth == parent_depth;
    const bool braced = location.inline_table && location.inline_depth == parent_depth;
    return headed || braced ? RemovedKeyParent::stays : RemovedKeyParent::may_vanish;
}

Result<SplicePlan> plan_removal(std::string_view text, const KeyPointer& key, const TomlKeyLocation& location) {
    Result<SplicePlan> plan = plan_from_splices(plan_toml_removal(text, location), SplicePlan::Kind::edit);
    if (plan) plan->parent = parent_of_removal(key, location);
    return plan;
}

Result<SplicePlan> plan_with_document(const TomlDocument& document, std::string_view text, const KeyPointer& key,
                                      TomlChange change, TableReplacement replacement) {
    Result<TomlKeyLocation> location = locate_toml_key(document, text, key);
    if (!location) return forward_error(location);
    const TomlNewValue* value = change.new_value();
    switch (location->outcome) {
        case TomlKeyOutcome::missing:
            if (!value) return SplicePlan{};
            return plan_from_splices(plan_toml_insertion(text, key, *location, *value), SplicePlan::Kind::edit);
        case TomlKeyOutcome::found:
            if (!value) return plan_removal(text, key, *location);
            return plan_set_existing(text, key, *location, *value, replacement);
    }
    return SplicePlan{};
}

// Parses the text and works out the splices; the document ends here, its memory goes back to
// `storage`.
Result<SplicePlan> plan_edit(std::string_view text, const KeyPointer& key, TomlChange change,
                             TableReplacement replacement, TomlStorage& storage) {
    std::expected<TomlDocument, TomlSyntaxError> document = parse_toml_document(text, std::move(storage));
    if (!document) return std::unexpected(toml_syntax_edit_error(document.error(), text));
    Result<SplicePlan> plan = plan_with_document(*document, text, key, change, replacement);
    storage = std::move(*document).release_storage();
    return plan;
}

EditorResult splice_with(std::string_view text, const KeyPointer& key, TomlChange change,
                         TableReplacement replacement, TomlStorage& storage, RemovedKeyParent& parent) {
    Result<SplicePlan> plan = plan_edit(text, key, change, replacement, storage);
    if (!plan) return forward_error(plan);
    parent = plan->parent;
    if (plan->kind == SplicePlan::Kind::nothing) return std::optional<std::string>{};
    Result<std::string> edited = apply_splices(text, std::move(plan->splices));
    if (!edited) return forward_error(edited);
    if (plan->kind == SplicePlan::Kind::edit) return std::optional<std::string>{std::move(*edited)};

    // The table is gone; the second run writes the key into the shortened text.
    EditorResult written = splice_with(*edited, key, change, TableReplacement::done, storage, parent);
    if (written && !written->has_value()) return std::optional<std::string>{std::move(*edited)};
    return written;
}

}  // namespace

EditorResult splice_toml(std::string_view text, const KeyPointer& key, TomlChange change) {
    TomlStorage storage;
    return splice_toml(text, key, change, storage);
}

EditorResult splice_toml(std::string_view text, const KeyPointer& key, TomlChange change, TomlStorage& storage) {
    RemovedKeyParent parent = RemovedKeyParent::may_vanish;
    return splice_with(text, key, change, TableReplacement::allowed, storage, parent);
}

EditorResult splice_toml(std::string_view text, const KeyPointer& key, TomlChange change, TomlStorage& storage,
                         RemovedKeyParent& parent) {
    return splice_with(text, key, change, TableReplacement::allowed, storage, parent);
}

}  // namespace vellumtide
