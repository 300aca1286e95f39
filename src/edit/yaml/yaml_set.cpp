// The splices of a "set": the replacement of an existing key's value, and the insertion of a new
// key with its missing parents as one flow value.
#include <string>

#include "edit/editor_contract.hpp"
#include "edit/json/json_quote.hpp"
#include "edit/yaml/yaml_edit_plan.hpp"

namespace vellumtide {
namespace {

// `"s(j)": {"s(j+1)": {… "s(m)": rendered}}`, every new key double-quoted.
std::string new_entry_text(const KeyPointer& key, std::size_t first_missing, std::string_view rendered) {
    // Built from the inside out, so the last segment carries the value and each earlier one wraps
    // what is there. For segments a, b, c with first_missing 1 and value 5, the entry starts as
    // `"c": 5` and becomes `"b": {"c": 5}`; a already exists and is left out. The key must have at
    // least one segment.
    std::string entry = quote_json_string(key.back()) + ": " + std::string(rendered);
    // The test compares before it decrements, so the body also runs for first_missing itself, even
    // when that is 0.
    for (std::size_t k = key.size() - 1; k-- > first_missing;) {
        entry = quote_json_string(key[k]) + ": {" + entry + "}";
    }
    return entry;
}

// Adds the entry as a line of its own below the mapping's last entry, indented like that entry's
// key so that it belongs to the same mapping.
Result<void> insert_into_block(YamlEditPlan& plan, YamlNodeIndex parent, std::string_view entry) {
    const std::string_view text = plan.text;
    // Without an entry there is no indentation to copy, and the count minus one below would wrap
    // around.
    if (plan.document.entry_count(parent) == 0) {
        return std::unexpected(cannot_preserve_configuration());
    }
    const YamlEntry last = plan.document.entry(parent, plan.document.entry_count(parent) - 1);
    const YamlNode& last_key = plan.document.node(last.key);
    const Result<std::string_view> indentation = yaml_key_indentation(text, last_key.start);
    if (!indentation) return std::unexpected(indentation.error());

    // The later of the two ends, so that a value recorded as ending before its key does cannot
    // pull the insertion point back into the key.
    const std::uint64_t p = std::max(last_key.end, plan.document.node(last.value).end);
    const std::string line = std::string(*indentation) + std::string(entry) + std::string(plan.line_break);
    if (ends_with_line_feed(text, p)) {
        // The last entry already took its line feed with it, so p is the start of a line.
        plan.splices.push_back({p, p, line});
    } else if (const std::size_t q = text.find('\n', p); q != std::string_view::npos) {
        // What remains of the line, such as a trailing comment, stays with its entry. In `a: 1 #
        // x` plus a line feed, p is 4, the line feed is at 8 and the new line goes in at 9.
        plan.splices.push_back({q + 1, q + 1, line});
    } else {
        // The last line is unterminated, so a line break has to come first or the entry would join
        // it.
        plan.splices.push_back({text.size(), text.size(), std::string(plan.line_break) + line});
    }
    return {};
}

}  // namespace

std::uint64_t yaml_line_start(std::string_view text, std::uint64_t offset) {
    // The search begins one before the offset, so an offset that is itself on a line feed counts
    // as part of the line it ends. Offset 0 is handled apart because the subtraction would wrap
    // and search the whole text.
    const std::size_t line_feed = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    return line_feed == std::string_view::npos ? 0 : line_feed + 1;
}

Result<std::string_view> yaml_key_indentation(std::string_view text, std::uint64_t key_start) {
    const std::uint64_t line_start = yaml_line_start(text, key_start);
    const std::string_view indentation = text.substr(line_start, key_start - line_start);
    // Only spaces may stand before the key. In `- a: 1` the key starts at 2 behind `- `, which
    // cannot be repeated as indentation, so the edit is refused. The view returned points into the
    // text.
    if (indentation.find_first_not_of(' ') != std::string_view::npos) {
        return std::unexpected(
            EditError::at_offset("cannot preserve surrounding configuration with this edit", text, key_start));
    }
    return indentation;
}

Result<void> plan_yaml_replacement(YamlEditPlan& plan, const YamlFoundEntry& found) {
    const YamlNode& key = plan.document.node(found.entry.key);
    const YamlNode& value = plan.document.node(found.entry.value);
    // The key keeps its spelling from the source, quotes included. The splice runs from the key's
    // start to the value's end, so whatever separated the two becomes a plain `: `.
    std::string replacement(plan.text.substr(key.start, key.end - key.start));
    replacement += ": ";
    replacement += plan.value->rendered;
    // In a flow mapping several keys may share a line, so the indentation check applies to block
    // mappings only.
    if (!plan.document.node(found.parent).flow) {
        const Result<std::string_view> indentation = yaml_key_indentation(plan.text, key.start);
        if (!indentation) return std::unexpected(indentation.error());
        // A block value can include its final line feed in its span. That is put back here, or the
        // next entry would land on the same line.
        if (ends_with_line_feed(plan.text, value.end)) replacement += plan.line_break;
    }
    plan.splices.push_back({key.start, value.end, std::move(replacement)});
    return {};
}

Result<void> plan_yaml_insertion(YamlEditPlan& plan, std::optional<YamlNodeIndex> parent, const KeyPointer& key,
                                 std::size_t first_missing) {
    const std::string entry = new_entry_text(key, first_missing, plan.value->rendered);
    const std::string_view text = plan.text;
    // With no parent mapping to extend, the entry goes at the end of the text as a top-level line.
    if (!parent) {
        std::string addition;
        if (!text.empty() && text.back() != '\n') addition += plan.line_break;
        addition += entry;
        addition += plan.line_break;
        plan.splices.push_back({text.size(), text.size(), std::move(addition)});
        return {};
    }
    const YamlNode& mapping = plan.document.node(*parent);
    if (!mapping.flow) return insert_into_block(plan, *parent, entry);
    const std::uint32_t count = plan.document.entry_count(*parent);
    if (count == 0) {
        // An empty `{}` takes the entry directly behind its opening bracket, with no comma.
        const std::uint64_t inside = plan.document.open_bracket(*parent) + 1;
        plan.splices.push_back({inside, inside, entry});
    } else {
        // Inserting right behind the last value leaves a trailing comma or comment after the new
        // entry: `{a: 1,}` becomes `{a: 1, "b": 2,}`.
        const std::uint64_t after = plan.document.node(plan.document.entry(*parent, count - 1).value).end;
        plan.splices.push_back({after, after, ", " + entry});
    }
    return {};
}

}  // namespace vellumtide
