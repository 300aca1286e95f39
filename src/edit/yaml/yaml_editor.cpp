// edit_yaml: read the value and the configuration, walk the key, plan the splices, guard the
// aliases, apply, and give the verification that reads the result again.
#include "edit/yaml/yaml_editor.hpp"

#include <memory>

#include "edit/editor_contract.hpp"
#include "edit/yaml/yaml_edit_plan.hpp"
#include "edit/yaml/yaml_equality.hpp"
#include "edit/yaml/yaml_key_lookup.hpp"

namespace vellumtide {
namespace {

EditError cannot_preserve() { return cannot_preserve_configuration(); }

// Where the walk ended: the entry of the last segment, or the mapping missing `first_missing`.
struct WalkEnd {
    std::optional<YamlFoundEntry> found;
    std::optional<YamlNodeIndex> parent;
    std::size_t first_missing = 0;
};

Result<WalkEnd> walk(YamlEditPlan& plan, const KeyPointer& key) {
    std::optional<YamlNodeIndex> current = plan.document.root();
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (!current) return WalkEnd{std::nullopt, std::nullopt, i};
        const YamlNode& node = plan.document.node(*current);
        if (!node.is_mapping()) {
            return std::unexpected(EditError::at_offset("expected a mapping at the parent key", plan.text, node.start));
        }
        if (node.anchored) plan.parent_anchors.insert(plan.document.anchor(*current));
        const Result<std::optional<std::uint32_t>> index = find_mapping_key(plan.document, *current, key[i], plan.text);
        if (!index) return std::unexpected(index.error());
        if (!*index) return WalkEnd{std::nullopt, current, i};
        const YamlEntry entry = plan.document.entry(*current, **index);
        if (i + 1 == key.size()) return WalkEnd{YamlFoundEntry{*current, **index, entry}, current, i};
        current = entry.value;
    }
    return WalkEnd{};
}

void collect_anchors(YamlEditPlan& plan, YamlNodeIndex root) {
    for (YamlNodeIndex i = plan.document.subtree_first(root); i <= root; ++i) {
        if (plan.document.node(i).anchored) plan.removed_anchors.insert(plan.document.anchor(i));
    }
}

Result<void> plan_existing_key(YamlEditPlan& plan, const YamlFoundEntry& found) {
    const YamlNode& key = plan.document.node(found.entry.key);
    const YamlNode& value = plan.document.node(found.entry.value);
    plan.edited_range = {key.start, value.end};
    collect_anchors(plan, found.entry.key);
    collect_anchors(plan, found.entry.value);
    if (key.end >= value.end) {
        return std::unexpected(
            EditError::at_offset("cannot preserve surrounding configuration with this edit", plan.text, key.start));
    }
    if (plan.value == nullptr) return plan_yaml_removal(plan, found);
    return plan_yaml_replacement(plan, found);
}

// Refuses an edit that an alias outside the edited range would notice: one repeating a mapping
// on the key's path, or one using an anchor of the replaced entry. Reports the last such alias.
Result<void> guard_aliases(const YamlEditPlan& plan) {
    if (plan.parent_anchors.empty() && plan.removed_anchors.empty()) return {};
    std::optional<std::uint64_t> offending;
    for (const YamlAliasUse alias : plan.document.aliases()) {
        const bool outside = alias.start < plan.edited_range.start || alias.start >= plan.edited_range.end;
        if (outside && (plan.parent_anchors.contains(alias.target) || plan.removed_anchors.contains(alias.target))) {
            offending = alias.start;
        }
    }
    if (!offending) return {};
    return std::unexpected(
        EditError::at_offset("cannot preserve surrounding configuration with this edit", plan.text, *offending));
}

// The new text must hold the value at the key ("set") or lack the key ("remove").
Result<void> verify(std::string_view new_text, const KeyPointer& key, const YamlValue* value) {
    Result<YamlDocument> document = parse_yaml_document_for_key(new_text, key);
    if (!document) return std::unexpected(document.error());
    std::optional<YamlNodeIndex> current = document->root();
    for (const std::string& segment : key) {
        if (!current || !document->node(*current).is_mapping()) return std::unexpected(cannot_preserve());
        const Result<std::optional<std::uint32_t>> index = find_mapping_key(*document, *current, segment, new_text);
        if (!index) return std::unexpected(index.error());
        if (!*index) {
            if (value == nullptr) return {};
            return std::unexpected(cannot_preserve());
        }
        current = document->entry(*current, **index).value;
    }
    if (value == nullptr || !yaml_nodes_equal(*document, *current, value->document, value->node)) {
        return std::unexpected(cannot_preserve());
    }
    return {};
}

std::string_view line_break_of(std::string_view text) {
    return text.find("\r\n") != std::string_view::npos ? std::string_view("\r\n") : std::string_view("\n");
}

// Reads the configuration (storing only what the walk of the key reads), walks the key and
// applies the splices of the edit: the new text, or nothing when the edit changes nothing. The
// configuration's tree ends here, before the new text is read, so the two trees are never held
// at once.
EditorResult splice_configuration(std::string_view configuration, const KeyPointer& key, const YamlValue* value) {
    Result<YamlDocument> document = parse_yaml_document_for_key(configuration, key);
    if (!document) return forward_error(document);

    YamlEditPlan plan{configuration, *document, value, line_break_of(configuration), {}, {}, {}, {}};
    Result<WalkEnd> end = walk(plan, key);
    if (!end) return forward_error(end);
    if (end->found) {
        if (value != nullptr && yaml_nodes_equal(*document, end->found->entry.value, value->document, value->node)) {
            return std::nullopt;
        }
        Result<void> planned = plan_existing_key(plan, *end->found);
        if (!planned) return std::unexpected(planned.error());
    } else {
        if (value == nullptr) return std::nullopt;
        Result<void> planned = plan_yaml_insertion(plan, end->parent, key, end->first_missing);
        if (!planned) return std::unexpected(planned.error());
    }
    if (document->root()) {
        Result<void> guarded = guard_aliases(plan);
        if (!guarded) return std::unexpected(guarded.error());
    }
    Result<std::string> new_text = apply_splices(configuration, std::move(plan.splices));
    if (!new_text) return forward_error(new_text);
    return std::optional<std::string>(std::move(*new_text));
}

}  // namespace

EditorOutcome edit_yaml(std::string_view configuration, const KeyPointer& key, std::optional<std::string_view> value) {
    // The new value stays at one place on the heap: the verification compares with it later.
    std::unique_ptr<YamlValue> new_value;
    if (value) {
        Result<YamlValue> read = read_yaml_value(*value);
        if (!read) return forward_error(read);
        new_value = std::make_unique<YamlValue>(std::move(*read));
    }
    EditorResult new_text = splice_configuration(configuration, key, new_value.get());
    if (!new_text) return forward_error(new_text);
    if (!new_text->has_value()) return std::optional<EditedText>{};
    EditVerification verification = [&key, new_value = std::move(new_value)](std::string_view text) {
        return verify(text, key, new_value.get());
    };
    return std::optional<EditedText>{EditedText{std::move(**new_text), std::move(verification)}};
}

}  // namespace vellumtide
