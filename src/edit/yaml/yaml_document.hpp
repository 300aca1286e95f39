// The YAML document model: a tree of nodes with byte spans, flow form, anchors and tags, built
// from the events of the YAML parser.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "edit/edit_error.hpp"

namespace vellumtide {

enum class YamlNodeKind : std::uint8_t { scalar, alias, mapping, sequence };

using YamlNodeIndex = std::uint32_t;

class YamlDocument;

// One node of a parsed text. Offsets are bytes of the text that was parsed.
struct YamlNode {
    std::uint64_t start = 0;         // first byte of the node's source text
    std::uint64_t end = 0;           // one past its last byte
    std::uint64_t open_bracket = 0;  // the "{" or "[" of a flow collection; see `flow`
    std::uint64_t anchor = 0;        // 0, or the identifier of the anchor defined on this node
    std::uint64_t alias_target = 0;  // for an alias: the identifier of the anchor it names
    std::uint64_t first = 0;         // scalar: offset of its text in the document; collection: first child slot
    std::uint64_t size = 0;          // scalar: length of its text; collection: number of children
    YamlNodeKind kind = YamlNodeKind::scalar;
    bool tagged = false;  // carries an explicit tag
    bool plain = false;   // a scalar written in plain style
    bool flow = false;    // a collection written with brackets

    [[nodiscard]] bool is_mapping() const { return kind == YamlNodeKind::mapping; }
    [[nodiscard]] bool is_scalar() const { return kind == YamlNodeKind::scalar; }
    [[nodiscard]] bool is_collection() const {
        return kind == YamlNodeKind::mapping || kind == YamlNodeKind::sequence;
    }
};

// A key and its value in a mapping.
struct YamlEntry {
    YamlNodeIndex key;
    YamlNodeIndex value;
};

// The nodes of one text. Children are finished, and so stored, before their parent, so a
// subtree's nodes lie before its root; the tree is freed without walking it.
class YamlDocument {
public:
    [[nodiscard]] std::optional<YamlNodeIndex> root() const { return root_; }
    [[nodiscard]] const YamlNode& node(YamlNodeIndex index) const { return nodes_[index]; }
    [[nodiscard]] std::size_t node_count() const { return nodes_.size(); }

    // A scalar's decoded text (quotes removed, escapes and folding applied).
    [[nodiscard]] std::string_view scalar_text(YamlNodeIndex index) const {
        const YamlNode& scalar = nodes_[index];
        return std::string_view(texts_).substr(scalar.first, scalar.size);
    }
    // The children of a collection in document order: a mapping's alternate key, value.
    [[nodiscard]] std::span<const YamlNodeIndex> children(YamlNodeIndex index) const {
        const YamlNode& collection = nodes_[index];
        return std::span<const YamlNodeIndex>(children_).subspan(collection.first, collection.size);
    }
    [[nodiscard]] std::size_t entry_count(YamlNodeIndex mapping) const { return nodes_[mapping].size / 2; }
    [[nodiscard]] YamlEntry entry(YamlNodeIndex mapping, std::size_t i) const {
        const std::uint64_t slot = nodes_[mapping].first + 2 * i;
        return {children_[slot], children_[slot + 1]};
    }

private:
    friend class YamlDocumentBuilder;

    std::vector<YamlNode> nodes_;
    std::vector<YamlNodeIndex> children_;
    std::string texts_;
    std::optional<YamlNodeIndex> root_;
};

// Flow collections nested deeper than this are refused: the parser's cost grows with the square
// of the flow depth.
inline constexpr std::size_t yaml_max_flow_depth = 10000;

// Reads one YAML document. No root when the text holds none (empty, or only comments). Errors
// carry `input` = configuration.
[[nodiscard]] Result<YamlDocument> parse_yaml_document(std::string_view text);

}  // namespace vellumtide
