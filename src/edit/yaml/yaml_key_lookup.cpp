// The key lookup walks every entry, also after a match, so an unsuitable or repeated key
// anywhere in the mapping is found.
#include "edit/yaml/yaml_key_lookup.hpp"

namespace vellumtide {

Result<std::optional<std::uint32_t>> find_mapping_key(const YamlDocument& document, YamlNodeIndex mapping,
                                                    std::string_view key, std::string_view text) {
    std::optional<std::uint32_t> found;
    std::uint32_t i = 0;
    for (const YamlEntry entry : document.entries(mapping)) {
        const YamlNodeIndex key_index = entry.key;
        const std::uint32_t index = i++;
        const YamlNode& candidate = document.node(key_index);
        const bool merge_key = candidate.is_scalar() && candidate.plain && document.scalar_text(key_index) == "<<";
        if (!candidate.is_scalar() || candidate.tagged || merge_key) {
            return std::unexpected(EditError::at_offset("cannot preserve surrounding configuration with this edit",
                                                        text, candidate.start));
        }
        if (document.scalar_text(key_index) != key) continue;
        if (found) return std::unexpected(EditError::at_offset("ambiguous mapping key", text, candidate.start));
        found = index;
    }
    return found;
}

}  // namespace vellumtide
