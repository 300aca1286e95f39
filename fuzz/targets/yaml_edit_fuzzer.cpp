// Fuzz target: one YAML edit through the edit entry, checked from outside the editor. The editor
// writes values anew as flow YAML, so a set is checked by meaning, not by bytes.
#include <string>

#include "edit/yaml/yaml_document.hpp"
#include "edit/yaml/yaml_equality.hpp"
#include "support/edit_invariants.hpp"

namespace vellumtide::fuzz {
namespace {

// The value node at the key: mappings walked by the decoded text of scalar keys, first match.
std::optional<YamlNodeIndex> node_at(const YamlDocument& document, const KeyPointer& key) {
    std::optional<YamlNodeIndex> node = document.root();
    for (const std::string& segment : key) {
        if (!node || !document.node(*node).is_mapping()) return std::nullopt;
        const YamlNodeIndex mapping = *node;
        node.reset();
        for (const YamlEntry entry : document.entries(mapping)) {
            if (document.node(entry.key).is_scalar() && document.scalar_text(entry.key) == segment) {
                node = entry.value;
                break;
            }
        }
    }
    return node;
}

class YamlProbe final : public FormatProbe {
public:
    std::optional<KeyLocation> locate(std::string_view text, const KeyPointer& key) const override {
        const Result<YamlDocument> document = parse_yaml_document(text);
        if (!document) return std::nullopt;
        return KeyLocation{.found = node_at(*document, key).has_value()};
    }

    bool holds_value(std::string_view text, const KeyPointer& key, std::string_view value, ValueMatch) const override {
        const Result<YamlDocument> document = parse_yaml_document(text);
        const Result<YamlDocument> value_document = parse_yaml_document(value);
        if (!document || !value_document || !value_document->root()) return false;
        const std::optional<YamlNodeIndex> held = node_at(*document, key);
        return held && yaml_nodes_equal(*document, *held, *value_document, *value_document->root());
    }
};

}  // namespace
}  // namespace vellumtide::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const vellumtide::fuzz::YamlProbe probe;
    vellumtide::fuzz::check_edit(vellumtide::Format::yaml, probe, data, size);
    return 0;
}
