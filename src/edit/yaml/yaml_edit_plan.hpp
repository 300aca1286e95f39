// The working data shared by the steps of one YAML edit: the texts, the trees, the splices and
// the anchors that the alias guard protects.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "edit/edit_error.hpp"
#include "edit/key_pointer.hpp"
#include "edit/splice.hpp"
#include "edit/yaml/yaml_document.hpp"
#include "edit/yaml/yaml_value.hpp"

namespace vellumtide {

struct YamlEditPlan {
    std::string_view text;
    const YamlDocument& document;
    const YamlValue* value;  // nothing for "remove"
    std::string_view line_break;
    std::unordered_set<std::uint64_t> parent_anchors;
    std::unordered_set<std::uint64_t> removed_anchors;
    ByteRange edited_range;
    SpliceList splices;
};

// A found entry and the mapping that holds it.
struct YamlFoundEntry {
    YamlNodeIndex parent;
    std::uint32_t index;
    YamlEntry entry;
};

[[nodiscard]] inline bool ends_with_line_feed(std::string_view text, std::uint64_t offset) {
    return offset > 0 && text[offset - 1] == '\n';
}

// The start of the line holding `offset`: the byte after the last line feed before it, or 0.
[[nodiscard]] std::uint64_t yaml_line_start(std::string_view text, std::uint64_t offset);

// Refuses a block key preceded on its line by anything but spaces.
[[nodiscard]] Result<std::string_view> yaml_key_indentation(std::string_view text, std::uint64_t key_start);

// The splices that replace the value of an existing key.
[[nodiscard]] Result<void> plan_yaml_replacement(YamlEditPlan& plan, const YamlFoundEntry& found);

// The splice that adds the missing segments [first_missing, end) under `parent` (nothing: a
// text without a document).
[[nodiscard]] Result<void> plan_yaml_insertion(YamlEditPlan& plan, std::optional<YamlNodeIndex> parent,
                                               const KeyPointer& key, std::size_t first_missing);

// The splices that delete an existing entry.
[[nodiscard]] Result<void> plan_yaml_removal(YamlEditPlan& plan, const YamlFoundEntry& found);

}  // namespace vellumtide
